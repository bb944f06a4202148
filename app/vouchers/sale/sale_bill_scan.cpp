// The job worker's challan read by AI into the sale bill: its number and date onto the bill, its
// lines into the item grid.
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include "language/app_strings.h"
#include "services/ai/ai_provider_settings.h"
#include "services/ai/single_entity_ai_scanner.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/text/typed_date.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

std::optional<QDate> SaleBillScanPart::_tryParseDdMmYyyy(const QString& text) {
    return TypedDate::parseDayFirstOrIso(text);
}

std::vector<DesktopItemLine> SaleBillScreenState::_gridLinesFromItems() const {
    std::vector<DesktopItemLine> lines;
    lines.reserve(figures_._items.size());
    for (std::size_t i = 0; i < figures_._items.size(); ++i) {
        const InvoiceItemModel& item = figures_._items[i];
        DesktopItemLine line;
        line.name = item.itemName;
        line.hsn = item.hsnCd;
        line.gstRate = item.gstRate;
        line.unit = item.uqcCode;
        line.quantity = item.quantity;
        line.rate = item.rate;
        // value() gives an empty description for an index that has no entry, so an item without
        // one needs no check.
        line.description = figures_._descriptionControllers.value(qsizetype(i));
        line.valuesFixed = true;
        lines.push_back(line);
    }
    return lines;
}

// Builds the seed for a fresh grid: the bill's present items first, the scanned lines after them,
// so a bill of two items and a scan of three starts the new grid with five lines. The seed and the
// raised version must both be in place before _changed(), because the refresh it sets off compares
// versions and reads the seed.
void SaleBillScreenState::_addScannedToGrid() {
    std::vector<DesktopItemLine> lines = _gridLinesFromItems();
    // Every scanned line goes in: the grid grows past its ten rows rather than lose goods.
    for (const ScannedChallanItemResult& scanned : scan_._pendingScannedItems)
        lines.push_back(scanned.gridLine());
    scan_._pendingScannedItems.clear();
    scan_._pendingGridLines = std::move(lines);
    ++scan_._gridVersion;
    _changed();
}

bool SaleBillScreenState::showsChallanScan() const {
    return letterhead_._invoiceType == QLatin1String("JOB_WORK") && scan_._isAiActive;
}

QCoro::Task<void> SaleBillScreenState::_checkAiActive() {
    // Held in a local so that the function lives in the coroutine frame for as long as the
    // provider query is suspended.
    const std::function<PreferenceStore&()> prefsOf = sources().prefs;
    const std::vector<AiProvider> providers =
        co_await AiProviderSettings::getConfiguredProviders(prefsOf);
    if (!dialogs_.isShown()) co_return;
    scan_._isAiActive = !providers.empty();
    _changed();
}

QCoro::Task<void> SaleBillScreenState::_scanChallanFromImage() {
    if (scan_._isScanning) co_return;
    // The state may be destroyed while the picker or the reading is awaited. After each wait this
    // watch is tested first, because dialogs_ is itself a member and may be touched only while the
    // state lives.
    const Lifeline::Watch life = life_.watch();
    const std::optional<QString> path = co_await AiScanFile::pick();
    if (life.expired() || !path || !dialogs_.isShown()) co_return;
    scan_._isScanning = true;
    _changed();
    try {
        const QString file = *path;
        const ScannedChallanResult challan = co_await AiScanFile::readChallan(file);
        if (life.expired() || !dialogs_.isShown()) co_return;
        const QString number = challan.challanNo.value_or(QString()).trimmed();
        // A challan read without a number leaves the number already on the bill; blanks alone
        // count as none after trimming. The date below follows the same rule when it cannot be
        // parsed.
        if (!number.isEmpty()) _challanNoController = number;
        if (const auto date = _tryParseDdMmYyyy(challan.challanDate.value_or(QString())))
            _challanDate = date;
        scan_._pendingScannedItems = challan.items;
        // With no lines read the grid is not rebuilt, so the rows being edited stay as they are.
        if (!scan_._pendingScannedItems.empty()) _addScannedToGrid();
        _notice(QStringLiteral("sale_challan_autofilled"), NoticeTone::Success);
    } catch (const std::exception& e) {
        if (life.expired()) co_return;
        if (dialogs_.isShown()) {
            const SaleBillNotice notice{
                AppStrings::template_(QStringLiteral("sale_scan_failed_template"),
                                      {{QStringLiteral("error"), messageOf(e)}}),
                NoticeTone::Error};
            notices.push_back(notice);
            if (onNotice) onNotice(notice);
        }
    }
    if (life.expired() || !dialogs_.isShown()) co_return;
    scan_._isScanning = false;
    _changed();
}

}  // namespace orvanta
