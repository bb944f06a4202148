// The purchase bill's state: its making, what it tells its screen, and the start-up loads of
// the grid switch and the letterhead; the other loads, the figures and the save are in
// purchase_view.cpp, purchase_figures.cpp and purchase_save.cpp.
#include "vouchers/purchase/purchase_state.h"

#include <QtCore/QDebug>

#include "services/ai/scanned_results.h"
#include "services/prefs/company_profile_prefs.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

// Builds a bill dated now, passes redraws and notices to whatever callbacks the screen has set,
// and runs the start-up loads. startUp reads the preferences, profile and masters first, then
// fills the form from the saved bill in view mode or fetches the number for a new one. The two
// loads here redraw when they end and send a DataError to the debug output, so a failure in one
// does not hold up those after it.
PurchaseScreenState::PurchaseScreenState(ItemBillSources sources, QString companyId_,
                                         VoucherDialogs& dialogs, QString mode_,
                                         std::optional<qint64> voucherId_)
    : ItemBillArgs(std::move(sources), std::move(companyId_), std::move(mode_), voucherId_),
      _invoiceDate(Clock::now()),
      dialogs_(dialogs) {}

PurchaseScreenState::~PurchaseScreenState() = default;

void PurchaseScreenState::setInvoiceDate(const QDate& date) {
    _invoiceDate = QDateTime(date, _invoiceDate.time());
}

void PurchaseScreenState::_changed() {
    if (onChanged) onChanged();
}

void PurchaseScreenState::_notice(const QString& text) {
    if (!dialogs_.isShown()) return;
    notices << text;
    if (onNotice) onNotice(text);
}

QCoro::Task<void> PurchaseScreenState::startUp() {
    _loadGridConfig();
    _loadCompanyProfile();
    _loadDbMasterData();
    // A QCoro task starts running when it is called, so the check is already under way during the
    // load below; it is awaited last so that startUp ends only after it has.
    QCoro::Task<void> ai = _checkAiActive();
    if (isViewMode())
        _loadVoucherForView();
    else
        _loadInternalNumber();
    co_await std::move(ai);
}

void PurchaseScreenState::_loadGridConfig() {
    try {
        _showItemDescription = prefs()
                                   .getBool(VoucherConfigPrefs::key(
                                       companyId, QStringLiteral("purchase_item_description")))
                                   .value_or(false);
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading grid config: ") + e.message();
    }
    _changed();
}

void PurchaseScreenState::_loadCompanyProfile() {
    try {
        // Read before any saved bill, so that the letterhead stored with a viewed bill can replace
        // these values afterwards.
        const CompanyProfilePrefs profile = CompanyProfilePrefs::read(companyId);
        letterhead_._fillLetterhead(profile);
        _companyGstin = profile.gstin;
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading company profile: ") + e.message();
    }
    _isLoadingProfile = false;
    _changed();
}

}  // namespace orvanta
