// The sale bill's state: its making, what it tells its screen, and the start-up with the loads
// of the bill series, the grid setting and the lists. The party and charge rows and the masters
// in place are in sale_bill_entry.cpp, the figures in sale_bill_figures.cpp, the letterhead and
// number in sale_bill_letterhead.cpp, the e-way part in sale_bill_eway.cpp, the scan in
// sale_bill_scan.cpp, the view in sale_bill_view.cpp and the save in sale_bill_save.cpp.
#include "vouchers/sale/sale_bill_state.h"

#include <QtCore/QDebug>

#include <chrono>
#include <exception>

#include <qcoro/qcorotimer.h>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "services/vouchers/stores/item_bill_masters.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

using namespace std::chrono_literals;

// Lets the screen draw before a load applies; the loads keep the order they were started in.
QCoro::Task<void> yieldToScreen() {
    co_await QCoro::sleepFor(0ms);
}

}  // namespace

SaleBillScreenState::SaleBillScreenState(ItemBillSources sources, QString companyId_,
                                         VoucherDialogs& dialogs, QString mode_,
                                         std::optional<qint64> voucherId_)
    : ItemBillArgs(std::move(sources), std::move(companyId_), std::move(mode_), voucherId_),
      _invoiceDate(Clock::now()),
      dialogs_(dialogs) {}

void SaleBillScreenState::_changed() {
    if (onChanged) onChanged();
}

void SaleBillScreenState::setInvoiceDate(const QDate& date) {
    _invoiceDate = QDateTime(date, _invoiceDate.time());
}

void SaleBillScreenState::setEwayBillDate(std::optional<QDate> date) {
    eway_._ewayBillDate = date;
    _changed();
}

void SaleBillScreenState::setPartyGstin(const QString& text) {
    if (text == party_._partyGstinController) return;
    party_._partyGstinController = text;
    _checkGstTaxType();
}

void SaleBillScreenState::_notice(const QString& key, NoticeTone tone) {
    const SaleBillNotice notice{AppStrings::of(key), tone};
    notices.push_back(notice);
    if (onNotice) onNotice(notice);
}

void SaleBillScreenState::start(const std::function<void(QCoro::Task<void>)>& run) {
    const auto go = [&run](QCoro::Task<void> task) {
        if (run) run(std::move(task));
    };
    _loadCompanyProfile();
    go(_loadDbMasterData());
    _loadEwayBillThresholds();
    go(_checkAiActive());
    go(_loadGridConfig());
    if (isViewMode()) {
        go(_loadVoucherForView());
    } else {
        go(_loadSeriesList());
        _loadInvoiceNumber();
    }
}

QCoro::Task<void> SaleBillScreenState::_loadSeriesList() {
    co_await yieldToScreen();
    if (!dialogs_.isShown()) co_return;
    std::vector<BillSeries> list;
    try {
        list = BillSeriesStore::loadAll(prefs(), companyId);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading bill series: ") + messageOf(e);
        co_return;
    }
    if (list.empty()) co_return;
    letterhead_._seriesList = std::move(list);
    _changed();
}

QCoro::Task<void> SaleBillScreenState::_loadGridConfig() {
    co_await yieldToScreen();
    if (!dialogs_.isShown()) co_return;
    bool show = false;
    try {
        show = prefs()
                   .getBool(
                       VoucherConfigPrefs::key(companyId, QStringLiteral("sales_item_description")))
                   .value_or(false);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading grid settings: ") + messageOf(e);
    }
    if (show == _showItemDescription) co_return;
    _showItemDescription = show;
    // The grid takes its columns when it is built: a fresh one, from the lines it holds.
    ++scan_._gridVersion;
    _changed();
}

QCoro::Task<void> SaleBillScreenState::_loadDbMasterData() {
    co_await yieldToScreen();
    if (!dialogs_.isShown()) co_return;
    std::vector<QVariantMap> parties;
    std::vector<QVariantMap> items;
    std::vector<QVariantMap> others;
    try {
        // A ledger without a group is no party: it is offered as a charge account too.
        ItemBillMasters masters = ItemBillMasters::load(*books().database(), companyId, true);
        parties = std::move(masters.parties);
        items = std::move(masters.items);
        others = std::move(masters.others);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading parties/items: ") + messageOf(e);
        co_return;
    }
    _parties = std::move(parties);
    _dbItems = std::move(items);
    _chargeAccounts = CompanyTdsHelper::filterLedgers(others, prefs(), companyId);
    ++_masterDataVersion;
    // Charge rows rebuilt before the accounts arrived showed their codes; a row that still
    // shows its code now shows its account's name.
    for (SaleChargeRow& row : figures_._extraChargeRows)
        if (row.account && row.searchText == *row.account)
            row.searchText = _chargeAccountName(*row.account);
    _changed();
}

}  // namespace orvanta
