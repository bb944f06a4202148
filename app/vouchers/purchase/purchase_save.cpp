// The save of a purchase bill: checks, the repeated bill number question, the year and lock
// steps, a job worker's automatic TDS, and the bill built for the item bill store, which saves
// the TDS journal, the header, the lines and the charges in one transaction. Also the internal running
// number.
#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <cmath>
#include <exception>

#include "models/notifiers/app_notifiers.h"
#include "services/accounts/account_group_helper.h"
#include "services/ai/scanned_results.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/tds/tds_engine.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/json.h"
#include "utils/money.h"
#include "vouchers/purchase/purchase_state.h"

namespace orvanta {

namespace {

const QString kPurchase = QStringLiteral("PURCHASE");

// The Hindi literals are UTF-8 bytes and must be read as such.
QString purchaseText(const char* text) {
    return QString::fromUtf8(text);
}

// Json holds std::string; toStdString gives UTF-8, so Hindi names keep their letters.
Json jsonText(const QString& value) {
    return value.toStdString();
}

}  // namespace

// --- Number -----------------------------------------------------------------------------------

QString PurchaseScreenState::_currentFinancialYear(const QDate& today) {
    // The year starts in April: 31 March 2025 gives 24-25 and 1 April 2025 gives 25-26. The
    // remainder and padding in the next step make 2099 read 99-00.
    const int start = today.month() >= 4 ? today.year() : today.year() - 1;
    const auto two = [](int year) { return QString::number(year % 100).rightJustified(2, u'0'); };
    return two(start) + QLatin1Char('-') + two(start + 1);
}

namespace {
QString counterKey(const QString& companyId) {
    return VoucherConfigPrefs::key(companyId, QStringLiteral("purchase_internal_number"));
}
}  // namespace

void PurchaseScreenState::_loadInternalNumber() {
    try {
        // A company with no stored counter starts at 1, so its first number in May 2025 is
        // PUR-25-26/0001. The padding is a minimum width: 10000 prints all five digits. If the
        // read throws a DataError, the earlier number stays.
        const qint64 n = prefs().getInt(counterKey(companyId)).value_or(1);
        _internalNumber = QStringLiteral("PUR-") + _currentFinancialYear(Clock::today()) +
                          QLatin1Char('/') + QString::number(n).rightJustified(4, u'0');
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading purchase number: ") + e.message();
    }
    _changed();
}

void PurchaseScreenState::_bumpInternalNumber() {
    try {
        PreferenceStore& store = prefs();
        // An absent counter counts as 1 here too, so the first bump stores 2. A failure is logged
        // and goes no further, because the bill is already saved by then; the reload afterwards
        // shows whatever is stored.
        store.setInt(counterKey(companyId), store.getInt(counterKey(companyId)).value_or(1) + 1);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error advancing purchase number: ") + messageOf(e);
    }
    _loadInternalNumber();
}

QString PurchaseScreenState::_headerVoucherNo() const {
    // A stored bill is headed by the supplier's own number, a new one by the internal running
    // number. The dots stand in while no number has been loaded.
    const QString number = isViewMode() ? _supplierBillNoController : _internalNumber;
    return number.isEmpty() ? QStringLiteral("...") : number;
}

// --- Snapshots and rows ---------------------------------------------------------------------

QString PurchaseScreenState::companySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    return BillLetterhead::compactText(letterhead_.billLetterhead(_companyGstin).snapshot(ids));
}

QString PurchaseScreenState::partySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    // The supplier is written down as the screen holds it at this moment, apart from the PAN,
    // which comes from the given ids because the supplier fields read here have none.
    Json o = Json::object();
    o["name"] = jsonText(supplier_._partyNameController.trimmed());
    o["gstin"] = jsonText(supplier_._partyGstinController.trimmed());
    o["pan"] = jsonText(ids.partyPan);
    o["address"] = jsonText(supplier_._partyAddress);
    o["phone"] = jsonText(supplier_._partyPhone);
    o["email"] = jsonText(supplier_._partyEmail);
    return BillLetterhead::compactText(o);
}

// Builds the header from the effective totals, so it carries what the user sees. It reads the live
// fields, and must therefore run before clearForm.
InvoiceModel PurchaseScreenState::invoiceModel(const VoucherTaxIdSnapshot& ids) const {
    const PurchaseTotals t = _getEffectiveTotals();
    const double round = roundOff();
    InvoiceModel m;
    m.companyId = companyId;
    m.voucherType = kPurchase;
    m.invoiceNo = _supplierBillNoController.trimmed();
    m.invoiceDate = _invoiceDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    m.accountCode = supplier_._partyAccountCode.trimmed();
    m.companyStateCode = companyStateCode();
    m.customerStateCode = customerStateCode();
    // The GSTIN alone decides this: a supplier without one is B2C-Small, whatever the bill's
    // value.
    m.supplyType = supplier_._partyGstinController.trimmed().isEmpty() ? QStringLiteral("B2C-Small")
                                                                       : QStringLiteral("B2B");
    // Each part is rounded by itself, matching grandTotal, which adds the same parts in whole
    // paise. The stored figures then add up to the stored total.
    m.taxableAmount = money::round(t.taxable, 2);
    m.cgstTotal = money::round(t.cgst, 2);
    m.sgstTotal = money::round(t.sgst, 2);
    m.igstTotal = money::round(t.igst, 2);
    m.roundOff = money::round(round, 2);
    m.grandTotal = grandTotal();
    m.isCancelled = 0;
    m.paymentStatus = QStringLiteral("UNPAID");
    m.source = QStringLiteral("MANUAL");
    m.companySnapshotJson = companySnapshotJson(ids);
    m.partySnapshotJson = partySnapshotJson(ids);
    return m;
}

// Works out the TDS in stages, and leaves with none as soon as one stage rules it out: the setting
// is off, no supplier is chosen, the ledger is not found, no heads apply, or the amount comes to
// nothing. It writes nothing; the result goes into the bill for the store to save.
std::optional<PurchaseAutoTds> PurchaseScreenState::_autoTdsForPurchase(SqliteDatabase& db,
                                                                        double taxable,
                                                                        const QString& date) const {
    if (!isTdsDynamicNotifier().value()) return std::nullopt;
    const QString code = supplier_._partyAccountCode.trimmed();
    if (code.isEmpty()) return std::nullopt;
    const std::optional<QVariantMap> ledger = ItemBillStore::ledger(db, companyId, code);
    if (!ledger) return std::nullopt;
    const QStringList jobWorkers =
        AccountGroupHelper::expand(db, companyId, {QStringLiteral("GRP_JOB_WORKER")});
    const std::vector<TdsSection> sections = TdsMasterService::loadAll();
    const std::optional<TdsBillHeads> heads =
        TdsEngine::purchaseHeads(code, *ledger, jobWorkers, taxable, sections);
    if (!heads) return std::nullopt;
    // The year's purchases and journals of the party share one total under its section.
    QHash<QString, std::optional<QVariantMap>> ledgers;
    const TdsLedgerLookup lookup = [&](const QString& account) {
        // Each ledger is read from the database once and then answered from the hash. A ledger
        // that was not found is remembered as well, so it is not looked for again.
        auto it = ledgers.find(account);
        if (it == ledgers.end())
            it = ledgers.insert(account, ItemBillStore::ledger(db, companyId, account));
        return *it;
    };
    const TdsPartyHistory history = TdsEngine::partyHistory(
        db, companyId, date, code, lookup,
        AccountGroupHelper::expand(
            db, companyId,
            {QStringLiteral("GRP_SUNDRY_DEBTORS"), QStringLiteral("GRP_SUNDRY_CREDITORS")}),
        jobWorkers,
        AccountGroupHelper::expand(db, companyId, {QStringLiteral("GRP_JOB_WORK_PAID")}), sections);
    // The bill has room for a single TDS journal, so the first decision is taken. front() needs
    // the list to hold at least one.
    const TdsDecision d = TdsEngine::decide(*heads, date, history).front();
    // Tested in paise, so a fraction that would round to 0.00 makes no journal.
    if (money::toPaise(d.tds) <= 0) return std::nullopt;
    return PurchaseAutoTds{d.tds, d.head.tdsLedgerCode, d.head.sectionCode, d.baseNow};
}

QString PurchaseScreenState::duplicateQuestion(const QVariantMap& earlier) const {
    const QVariant date = earlier.value(QStringLiteral("invoice_date"));
    return purchaseText("Bill No. \"") + _supplierBillNoController.trimmed() +
           purchaseText("\" पहले से \"") + supplier_._partyNameController.trimmed() +
           purchaseText("\" के लिए ") + (date.isNull() ? QString() : date.toString()) +
           purchaseText(" को दर्ज है।\n\nक्या फिर भी सेव करें?");
}

// Empties the entry for the next bill and sets the date to now. The loaded parties and charge
// ledgers stay. It announces no change itself; after a save, the body in _savePurchaseVoucher does
// that.
void PurchaseScreenState::clearForm() {
    _supplierBillNoController.clear();
    supplier_._partyNameController.clear();
    supplier_._partyGstinController.clear();
    supplier_._partyAccountCode.clear();
    supplier_._partyAddress.clear();
    supplier_._partyPhone.clear();
    supplier_._partyEmail.clear();
    supplier_._partyLedgerState.clear();
    lines_._items.clear();
    charges_._extraChargeRows.clear();
    _roundOffController = QStringLiteral("0.00");
    lines_._cgstController.clear();
    lines_._sgstController.clear();
    lines_._igstController.clear();
    _invoiceDate = Clock::now();
}

// --- Save ---------------------------------------------------------------------------------

QCoro::Task<void> PurchaseScreenState::_savePurchaseVoucher() {
    // A second press while a save is running does nothing. The checks that follow need no
    // database, so they come before the books are opened, and each stops at the first thing
    // lacking.
    if (_isSaving) co_return;
    if (_supplierBillNoController.trimmed().isEmpty()) {
        _notice(purchaseText("कृपया सप्लायर का बिल नंबर भरें।"));
        co_return;
    }
    if (supplier_._partyAccountCode.trimmed().isEmpty()) {
        _notice(purchaseText("कृपया लिस्ट में से एक सप्लायर चुनें।"));
        co_return;
    }
    if (lines_._items.empty()) {
        _notice(purchaseText("कृपया कम से कम एक आइटम जोड़ें।"));
        co_return;
    }
    // The row's note says why; the save only moves the focus there.
    if (const int charge = chargeTakingBillBelowZero(); charge >= 0) {
        if (onFocusCharge) onFocusCharge(charge);
        co_return;
    }
    // The state goes with its screen: after each wait the save ends, touching nothing, once the
    // screen has been closed.
    const Lifeline::Watch life = life_.watch();
    try {
        // The books keep the body alive until its task ends.
        CompanyBooks::Work body = [this, &life](BooksUnit& unit) -> QCoro::Task<bool> {
            std::optional<QVariantMap> earlier;
            try {
                // A search that fails is logged and treated as no repeat found, so it does not
                // block the save.
                earlier = VoucherDbHelper::findDuplicateVoucher(
                    *unit.database(), supplier_._partyAccountCode.trimmed(), companyId,
                    _supplierBillNoController.trimmed());
            } catch (const std::exception& e) {
                qDebug().noquote()
                    << QStringLiteral("Error checking duplicate voucher: ") + messageOf(e);
            }
            if (earlier) {
                // With no askDuplicate set the answer counts as no, and a repeated bill number is
                // not saved.
                const bool anyway =
                    askDuplicate && co_await unit.carry(askDuplicate(duplicateQuestion(*earlier)));
                // The life test must come first, as the others read members of this state. The
                // saving flag is tested again because it is not yet set while the question is
                // open, so another save may have started meanwhile.
                if (life.expired() || !anyway || !dialogs_.isShown() || _isSaving) co_return false;
            }
            // Raised after the question, so a refused repeat leaves no flag to take down.
            _isSaving = true;
            _changed();
            try {
                // Errors are caught here rather than outside so that the flag is still lowered
                // below and the user can try again.
                co_await _saveSteps(unit, life);
            } catch (const std::exception& e) {
                if (life.expired()) co_return false;
                _saveFailed(e);
            }
            // The steps may have ended because the screen closed, and then the flag is gone with
            // the state.
            if (life.expired()) co_return false;
            _isSaving = false;
            _changed();
            co_return true;
        };
        co_await books().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        if (life.expired()) co_return;
        _saveFailed(e);
        // An error from outside the inner try, such as one from opening the books, skips the reset
        // in the body, so the flag is lowered here too.
        _isSaving = false;
        _changed();
    }
}

void PurchaseScreenState::_saveFailed(const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Error saving purchase: ") + messageOf(e);
    _notice(purchaseText("सेव करते समय त्रुटि: ") + messageOf(e));
}

// Runs the save in a fixed order: year question, lock test, figures, TDS, bill, store. An early
// return saves nothing, and the caller lowers the saving flag. The watch is taken by value, so
// this coroutine holds its own copy across the wait.
QCoro::Task<void> PurchaseScreenState::_saveSteps(BooksUnit& unit, Lifeline::Watch life) {
    const QString date = _invoiceDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!dialogs_.isShown()) co_return;
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    // The shared pointer keeps the database alive through the wait, which may include a dialog.
    const bool yearResolved =
        co_await unit.carry(VoucherYearCheck::resolveFYMismatch(companyId, dialogs_, db, date));
    // Closing the screen or leaving the year unresolved ends the save without a notice.
    if (life.expired() || !yearResolved) co_return;
    // A returned message means the date is locked, and its text is shown as it stands.
    if (const auto message = VoucherLockHelper::checkLocked(date, kPurchase)) {
        _notice(*message);
        co_return;
    }
    // There is no further wait from here to the end, so the charges, header, TDS and lines are all
    // read from one unchanged state of the form.
    const std::vector<PurchaseCharge> charges = charges_.countedCharges();
    const QString supplier = supplier_._partyAccountCode.trimmed();
    const InvoiceModel model =
        invoiceModel(VoucherTaxIdSnapshot::load(*db, prefs(), companyId, voucherId, supplier));
    // The base is the header's rounded taxable value: charges are in it, GST is not.
    const std::optional<PurchaseAutoTds> tds = _autoTdsForPurchase(*db, model.taxableAmount, date);

    PurchaseBill bill;
    bill.header = model;
    for (const PurchaseItemLine& item : lines_._items) {
        const double amt = item.amt;
        const bool intra = lines_._isIntraState;
        const QString description = item.description.trimmed();
        InvoiceItemModel line;
        line.itemName = item.name;
        line.hsnCd = item.hsn;
        // An item without a unit is stored as pieces.
        line.uqcCode = item.unit.isEmpty() ? QStringLiteral("PCS") : item.unit;
        line.quantity = item.qty;
        line.rate = item.rate;
        line.gstRate = item.gstRate;
        // Half the rate goes to each of CGST and SGST within the state, the full rate to IGST
        // otherwise. For 1000 at 18%, that is 1000 × 18/200 = 90 twice, or 1000 × 18/100 = 180
        // once. These are unrounded and cover the item alone; GST on the charges is in the header
        // totals.
        line.cgstAmount = intra ? amt * (item.gstRate / 200) : 0.0;
        line.sgstAmount = intra ? amt * (item.gstRate / 200) : 0.0;
        line.igstAmount = intra ? 0.0 : amt * (item.gstRate / 100);
        if (!description.isEmpty()) line.itemDescription = description;
        bill.lines.push_back(std::move(line));
    }
    // The amounts are already signed, a discount being negative, so they are copied without
    // another look at the ledger.
    for (const PurchaseCharge& charge : charges)
        bill.charges.push_back({charge.accountCode, charge.description, charge.amount});
    // Without a TDS result the bill's journal is left unset. The narration and voucher number both
    // use the supplier's bill number, so this too must come before the form is cleared.
    if (tds)
        bill.tds = BillTdsJournal{
            tds->amount,
            tds->ledgerCode,
            QStringLiteral("TDS against bill ") + _supplierBillNoController.trimmed(),
            TdsMasterService::autoTdsVoucherNo(supplier_._partyNameController,
                                               _supplierBillNoController),
            tds->sectionCode,
            tds->base};
    // The lock test ran above with the dialogs; the save road repeats it and opens the batch.
    ItemBillStore::save(db, bill, {}, &drive());

    // Reached once the store has returned without throwing, so a failed save does not use up a
    // running number.
    _bumpInternalNumber();
    _notice(
        purchaseText("परचेज वाउचर सफलतापूर्वक सेव हो गया! "
          "✔️"));
    // Comes last because everything above reads these fields. A failed save never gets here, and
    // the user's entries stay for another try.
    if (dialogs_.isShown()) clearForm();
}

}  // namespace orvanta
