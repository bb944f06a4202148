// The purchase bill's lists and its ways in from outside the grid: the saved bill in view mode,
// copy and paste, masters created or modified in place, the cancel, and the AI scan of a
// supplier's bill.
#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <exception>

#include "services/ai/ai_provider_settings.h"
#include "services/ai/single_entity_ai_scanner.h"
#include "services/db/company_books.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/stores/item_bill_masters.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/json.h"
#include "utils/outside_json.h"
#include "vouchers/common/company_snapshot_fields.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

// Fills the purchase form from sources other than typing: the database, a copied voucher, the
// master screens and a scanned bill. A viewed bill is written straight into the state's parts,
// while pasted and scanned lines are left as pending grid lines under a raised grid version. Work
// that opens a master screen reloads the masters when that screen closes with true, and looks its
// result up in the fresh lists. Steps that resume after a wait check that the screen is still
// shown, or that the state still exists, before they store anything.
const QString kPurchaseKind = QStringLiteral("PURCHASE");

QString plainTwoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

QString jsonText(const Json& object, const char* key) {
    return CompanySnapshotFields::textAt(object, key);
}

}  // namespace

void PurchaseScreenState::_loadDbMasterData() {
    try {
        ItemBillMasters masters = ItemBillMasters::load(*books().database(), companyId, false);
        if (!dialogs_.isShown()) return;
        _parties = std::move(masters.parties);
        _dbItems = std::move(masters.items);
        ++_masterDataVersion;
        // The ledgers must be in place before the loop below looks names up in them. A row whose
        // search text is still its bare account code, say 4012 for account 4012, gets the ledger's
        // name; a row with other text in it is left alone.
        _chargeAccounts = CompanyTdsHelper::filterLedgers(masters.others, prefs(), companyId);
        // The names of a viewed bill's charges, now that the ledgers are known.
        for (PurchaseChargeRow& row : charges_._extraChargeRows)
            if (row.account && row.searchText == *row.account)
                row.searchText = charges_._chargeAccountName(*row.account);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading parties/items: ") + messageOf(e);
    }
    _changed();
}

QCoro::Task<void> PurchaseScreenState::_checkAiActive() {
    // The copy lives in this coroutine's frame, so the accessor stays valid across the wait below.
    const std::function<PreferenceStore&()> prefsOf = sources().prefs;
    const std::vector<AiProvider> providers =
        co_await AiProviderSettings::getConfiguredProviders(prefsOf);
    if (!dialogs_.isShown()) co_return;
    _isAiActive = !providers.empty();
    _changed();
}

// Runs its queries before it writes to the form, so a failed query leaves the supplier, lines and
// charges as they were. The tax figures come from the stored bill and are not proposed again.
void PurchaseScreenState::_loadVoucherForView() {
    if (!voucherId) return;
    _isLoadingVoucher = true;
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
        const std::optional<InvoiceModel> stored = ItemBillStore::header(*db, *voucherId);
        if (!stored) {
            _isLoadingVoucher = false;
            _changed();
            return;
        }
        const InvoiceModel& bill = *stored;
        const auto itemRows = ItemBillStore::lineRows(*db, *voucherId);
        const auto chargeRows = ItemBillStore::chargeRows(*db, *voucherId);
        QString name;
        QString gstin;
        // The supplier is shown as recorded with the bill, so a later change of address or GSTIN
        // in the ledger does not alter an old bill. Only when the snapshot is not a JSON object
        // are the ledger's present details used.
        const Json party =
            OutsideJson::parseOrDiscarded(bill.partySnapshotJson.value_or(QString()),
                                          OutsideJson::kMaxStoredBytes);
        if (party.is_object()) {
            name = jsonText(party, "name");
            gstin = jsonText(party, "gstin");
            supplier_._partyAddress = jsonText(party, "address");
            supplier_._partyPhone = jsonText(party, "phone");
            supplier_._partyEmail = jsonText(party, "email");
        } else {
            const std::optional<QVariantMap> ledger =
                ItemBillStore::ledger(*db, bill.companyId, bill.accountCode);
            if (ledger) {
                const QVariantMap& l = *ledger;
                name = ItemLinesPart::storedText(l.value(QStringLiteral("name_en")));
                gstin = ItemLinesPart::storedText(l.value(QStringLiteral("gstin")));
                supplier_._partyAddress =
                    ItemLinesPart::storedText(l.value(QStringLiteral("address")));
                supplier_._partyPhone = ItemLinesPart::storedText(l.value(QStringLiteral("phone")));
                supplier_._partyEmail = ItemLinesPart::storedText(l.value(QStringLiteral("email")));
            }
        }
        // The letterhead as billed replaces the profile's where the snapshot has it.
        const Json company =
            OutsideJson::parseOrDiscarded(bill.companySnapshotJson.value_or(QString()),
                                          OutsideJson::kMaxStoredBytes);
        if (company.is_object()) CompanySnapshotFields::apply(company, letterhead_, _companyGstin);
        const QDate date = QDate::fromString(bill.invoiceDate, QStringLiteral("yyyy-MM-dd"));
        if (!dialogs_.isShown()) return;

        _supplierBillNoController = bill.invoiceNo;
        // Kept as the stored text because cancelVoucher passes it on; a date that does not parse
        // leaves _invoiceDate unchanged but is still kept here.
        _savedInvoiceDate = bill.invoiceDate;
        if (date.isValid()) _invoiceDate = QDateTime(date, _invoiceDate.time());
        supplier_._partyAccountCode = bill.accountCode;
        // Equal state codes mean CGST and SGST, different ones IGST: 27 and 27 is a same-state
        // bill, 27 and 29 is not.
        lines_._isIntraState = bill.companyStateCode == bill.customerStateCode;
        // These four fields hold text, as if typed, so the view shows the user's corrections from
        // the time of saving. A stored 90 appears as 90.00.
        _roundOffController = plainTwoDecimals(bill.roundOff);
        lines_._cgstController = plainTwoDecimals(bill.cgstTotal);
        lines_._sgstController = plainTwoDecimals(bill.sgstTotal);
        lines_._igstController = plainTwoDecimals(bill.igstTotal);
        supplier_._partyNameController = name;
        supplier_._partyGstinController = gstin;
        lines_._items.clear();
        for (const QVariantMap& r : itemRows) lines_._items.push_back(ItemLinesPart::storedLine(r));
        charges_._extraChargeRows.clear();
        for (const QVariantMap& r : chargeRows) {
            PurchaseChargeRow row;
            const QString code = ItemLinesPart::storedText(r.value(QStringLiteral("account_code")));
            if (!code.isEmpty()) row.account = code;
            row.searchText = code.isEmpty() ? QString() : charges_._chargeAccountName(code);
            // The field shows the size of the charge without its sign: a stored -150 appears as
            // 150.00.
            row.amountText = plainTwoDecimals(
                std::abs(ItemLinesPart::storedNumber(r.value(QStringLiteral("amount")))));
            charges_._extraChargeRows.push_back(row);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading purchase voucher for view: ") +
                                  messageOf(e);
    }
    _isLoadingVoucher = false;
    _changed();
}

std::optional<VoucherCopy> PurchaseScreenState::_copyVoucher() const {
    VoucherCopy copy;
    copy.voucherType = kPurchaseKind;
    copy.partyCode = supplier_._partyAccountCode;
    for (const PurchaseItemLine& i : lines_._items)
        copy.itemLines.push_back({i.name, i.hsn, i.gstRate,
                                  i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                                  i.description, true});
    for (const PurchaseChargeRow& row : charges_._extraChargeRows) {
        const QString amount = row.amountText.trimmed();
        // The add-charge button makes empty rows, so a row with no account or a blank amount is
        // not yet a charge and stays out of the copy.
        if (!row.account || amount.isEmpty()) continue;
        copy.extraCharges.emplace_back(*row.account, amount);
    }
    return copy;
}

void PurchaseScreenState::_pasteVoucher(const VoucherCopy& copy) {
    // A copy of another voucher type is ignored without a notice, and a saved bill takes no paste.
    if (isViewMode() || copy.voucherType != kPurchaseKind) return;
    // The supplier is matched by account code, not by name. If no listed party has the code, the
    // supplier already on the form stays.
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("account_code")).toString() == copy.partyCode) {
            _selectParty(p);
            break;
        }
    // Pasted charges replace the rows on the form, so pasting twice does not double them.
    charges_._extraChargeRows.clear();
    for (const auto& [code, amount] : copy.extraCharges) {
        PurchaseChargeRow row;
        row.account = code;
        row.searchText = charges_._chargeAccountName(code);
        row.amountText = amount;
        charges_._extraChargeRows.push_back(row);
    }
    // The lines are handed to the grid and not written to _items, which is made afresh from the
    // grid's report in _onGridChanged. The pending lines and the new version are both set before
    // the redraw, so the screen finds them together.
    lines_._pendingGridLines = copy.linesForPaste();
    ++lines_._gridVersion;
    _changed();
}

// Offers the typed text as the new supplier's name unless a listed party already has it in any
// letter case: with "ABC Traders" listed, typing "abc traders" opens the master with an empty
// name.
QCoro::Task<void> PurchaseScreenState::_promptAddNewParty() {
    if (!openMaster || isViewMode()) co_return;
    const QString typed = supplier_._partyNameController.trimmed();
    bool exists = false;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().compare(typed, Qt::CaseInsensitive) == 0)
            exists = true;
    // Shared between this coroutine and the callback, which is moved away with the request; the
    // name written there can still be read here after the wait.
    auto saved = std::make_shared<std::optional<QString>>();
    PurchaseMasterRequest request;
    request.kind = PurchaseMasterRequest::Kind::account;
    request.initialName = exists ? QString() : typed;
    request.onSaved = [saved](const QString& name) { *saved = name; };
    if (!co_await openMaster(std::move(request))) co_return;
    // The new ledger is in _parties only after this reload, so the search below must follow it. It
    // looks for the name reported by onSaved, which may differ from the one typed.
    _loadDbMasterData();
    if (!dialogs_.isShown() || !*saved) co_return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().compare(**saved, Qt::CaseInsensitive) ==
            0) {
            _selectParty(p);
            break;
        }
}

// Gives the name the item was saved under, or nothing in view mode, when the master does not close
// with true, or when no saved name was reported.
QCoro::Task<std::optional<QString>> PurchaseScreenState::_promptAddNewItem(QString initialName) {
    if (!openMaster || isViewMode()) co_return std::nullopt;
    auto saved = std::make_shared<std::optional<QString>>();
    PurchaseMasterRequest request;
    request.kind = PurchaseMasterRequest::Kind::item;
    request.initialName = initialName;
    request.onSaved = [saved](const QString& name) { *saved = name; };
    if (!co_await openMaster(std::move(request))) co_return std::nullopt;
    _loadDbMasterData();
    co_return *saved;
}

QCoro::Task<std::optional<QString>> PurchaseScreenState::_modifyItem(QString itemName) {
    if (!openMaster) co_return std::nullopt;
    auto saved = std::make_shared<std::optional<QString>>();
    PurchaseMasterRequest request;
    request.kind = PurchaseMasterRequest::Kind::item;
    request.itemName = itemName;
    request.onSaved = [saved](const QString& name) { *saved = name; };
    if (!co_await openMaster(std::move(request))) co_return std::nullopt;
    _loadDbMasterData();
    // A renamed item gives its new name; if the master closed with true but reported no name, the
    // old one is returned.
    co_return saved->value_or(itemName);
}

QCoro::Task<void> PurchaseScreenState::_modifyParty() {
    // The code is copied before the wait and used to find the supplier again, because the name may
    // be changed in the master.
    const QString code = supplier_._partyAccountCode.trimmed();
    if (!openMaster || code.isEmpty()) co_return;
    PurchaseMasterRequest request;
    request.kind = PurchaseMasterRequest::Kind::account;
    request.accountCode = code;
    if (!co_await openMaster(std::move(request))) co_return;
    _loadDbMasterData();
    if (!dialogs_.isShown()) co_return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("account_code")).toString() == code) {
            // Choosing the same ledger again brings its edited details onto the form and decides
            // the same-state flag afresh, so a corrected GSTIN can change the proposed taxes.
            _selectParty(p);
            break;
        }
}

QCoro::Task<void> PurchaseScreenState::cancelVoucher() {
    if (!isViewMode() || !voucherId) co_return;
    const Lifeline::Watch life = life_.watch();
    const bool cancelled = co_await VoucherCancelHelper::cancelVoucher(
        companyId, dialogs_, false, QStringLiteral("invoice_master"), _savedInvoiceDate, *voucherId,
        kPurchaseKind);
    // The watch is tested first because dialogs_ and onClose are members of the state, which may
    // be gone after the wait.
    if (!life.expired() && cancelled && dialogs_.isShown() && onClose) onClose(true);
}

// Puts the scanned lines after those already on the bill: three lines and a scan of nine give the
// grid twelve. The existing lines are included because the pending list stands for the whole grid.
void PurchaseScreenState::_addScannedToGrid() {
    std::vector<DesktopItemLine> lines;
    for (const PurchaseItemLine& i : lines_._items)
        lines.push_back({i.name, i.hsn, i.gstRate,
                         i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                         i.description, true});
    // Every scanned line goes in: the grid grows past its ten rows rather than lose goods.
    for (const ScannedChallanItemResult& scanned : _pendingScannedItems)
        lines.push_back(scanned.gridLine());
    // Emptied so that another call does not add the same goods again.
    _pendingScannedItems.clear();
    lines_._pendingGridLines = std::move(lines);
    ++lines_._gridVersion;
    _changed();
}

// Takes the bill number, date and lines from the scan; the supplier is left for the user to
// choose. The watch is taken before the first wait and tested after each one, ahead of any member.
QCoro::Task<void> PurchaseScreenState::_scanBillWithAI() {
    if (_isSaving || isViewMode()) co_return;
    const Lifeline::Watch life = life_.watch();
    const std::optional<QString> path = co_await AiScanFile::pick();
    // _isSaving is tested again because a save may have begun while the file dialog was open.
    if (life.expired() || !path || !dialogs_.isShown() || _isSaving) co_return;
    // Marks the screen busy during the reading, which also makes a second scan return at once.
    _isSaving = true;
    _changed();
    try {
        const QString file = *path;
        const ScannedChallanResult bill = co_await AiScanFile::readChallan(file);
        if (life.expired() || !dialogs_.isShown()) co_return;
        const QString number = bill.challanNo.value_or(QString()).trimmed();
        // A blank number or an unreadable date in the scan leaves what is already on the form.
        if (!number.isEmpty()) _supplierBillNoController = number;
        if (const auto date =
                SaleBillScreenState::_tryParseDdMmYyyy(bill.challanDate.value_or(QString())))
            _invoiceDate = QDateTime(*date, _invoiceDate.time());
        _pendingScannedItems = bill.items;
        if (!_pendingScannedItems.empty()) _addScannedToGrid();
        _notice(QString::fromUtf8("बिल सफलतापूर्वक स्कैन हो गया! विवरण की जाँच करें।"));
    } catch (const std::exception& e) {
        // The failure may arrive after the screen has closed, and _notice reads dialogs_ through
        // the state, so the watch comes first.
        if (life.expired()) co_return;
        _notice(QString::fromUtf8("AI स्कैनिंग में त्रुटि: ") + messageOf(e));
    }
    if (life.expired() || !dialogs_.isShown()) co_return;
    _isSaving = false;
    _changed();
}

}  // namespace orvanta
