// A saved sale bill on the sale bill screen: loaded read-only from its rows and snapshots,
// printed again, copied; and a copied bill pasted into a new one.
#include <QtCore/QDebug>

#include <chrono>
#include <cmath>
#include <exception>

#include <qcoro/qcorotimer.h>

#include "services/db/company_books.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/json.h"
#include "utils/money.h"
#include "utils/outside_json.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

using namespace std::chrono_literals;

// A key the row lacks gives an invalid value and a stored NULL a null one; both read as empty
// text, so callers need no test of their own.
QString viewField(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// A snapshot that is absent, empty, not JSON or not an object counts as missing.
std::optional<Json> decodeObject(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    Json parsed = OutsideJson::parseOrDiscarded(*text, OutsideJson::kMaxStoredBytes);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// The text under `key`; none when absent. Numbers and booleans are read as their text.
std::optional<QString> textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // An array or object comes back as its JSON text, so a value of an unexpected type still shows
    // something instead of raising.
    return QString::fromStdString(it->dump());
}

// An absent or null key leaves `into` as it was, while a stored empty text does overwrite it.
void take(const Json& object, const char* key, QString& into) {
    if (const auto value = textOf(object, key)) into = *value;
}

// The whole text has to be a real date in this form: "2024-02-30", or a date followed by a time,
// gives none.
std::optional<QDate> isoDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

// Rows and snapshots are first read into locals and the screen's fields written afterwards, so an
// error while reading leaves the form as it was. There is no wait between the first field written
// and the totals, so the screen is not drawn half filled.
QCoro::Task<void> SaleBillScreenState::_loadVoucherForView() {
    if (!voucherId) co_return;
    _isLoadingVoucher = true;
    _changed();
    // Gives the event loop a turn so the loading state can be drawn before the database work; the
    // screen may close meanwhile, hence the test after it.
    co_await QCoro::sleepFor(0ms);
    if (!dialogs_.isShown()) co_return;
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
        std::optional<SaleBill> saved = ItemBillStore::read(*db, *voucherId);
        if (!saved) {
            _isLoadingVoucher = false;
            _changed();
            co_return;
        }
        const InvoiceModel& bill = saved->header;
        std::vector<InvoiceItemModel> items;
        QStringList descriptions;
        bool hasDescriptions = false;
        for (InvoiceItemModel& line : saved->lines) {
            // Taken before the line is moved away below. Every line adds an entry, empty ones too,
            // so descriptions and items keep the same indexes.
            const QString description = line.itemDescription.value_or(QString());
            descriptions << description;
            if (!description.isEmpty()) hasDescriptions = true;
            items.push_back(std::move(line));
        }
        std::vector<SaleChargeRow> charges;
        for (const BillCharge& stored : saved->charges) {
            SaleChargeRow charge;
            const QString& code = stored.accountCode;
            charge.account = code;
            charge.searchText = code.isEmpty() ? QString() : _chargeAccountName(code);
            // The row shows the amount without its sign, built from whole paise: -7.05 becomes
            // 705, then "7" and "05". Without the padding it would read "7.5".
            const qint64 paise = money::toPaise(std::abs(stored.amount));
            charge.amountText = QString::number(paise / 100) + QLatin1Char('.') +
                                QString::number(paise % 100).rightJustified(2, QLatin1Char('0'));
            charges.push_back(std::move(charge));
        }
        const std::optional<Json> party = decodeObject(bill.partySnapshotJson);
        std::optional<QVariantMap> ledger;
        // The ledger is read only when there is no party snapshot, and a missing one becomes an
        // empty map, so `ledger` always holds a value in the else branch below.
        if (!party)
            ledger = ItemBillStore::ledger(*db, bill.companyId, bill.accountCode)
                         .value_or(QVariantMap());
        const std::optional<Json> company = decodeObject(bill.companySnapshotJson);
        if (!dialogs_.isShown()) co_return;

        _invoiceNoController = bill.invoiceNo;
        // A stored date that cannot be read leaves the header's date alone; the raw text is kept
        // in _savedInvoiceDate either way.
        if (const auto date = isoDate(bill.invoiceDate))
            _invoiceDate = QDateTime(*date, _invoiceDate.time());
        _savedInvoiceDate = bill.invoiceDate;
        party_._partyAccountCode = bill.accountCode;
        // The snapshot holds the party as billed, so later changes to the ledger don't show here.
        // A key it lacks empties its field, unlike the letterhead's keys below.
        if (party) {
            party_._partyNameController = textOf(*party, "name").value_or(QString());
            party_._partyGstinController = textOf(*party, "gstin").value_or(QString());
            party_._partyAddressController = textOf(*party, "address").value_or(QString());
            party_._partyPhoneController = textOf(*party, "phone").value_or(QString());
            party_._partyEmailController = textOf(*party, "email").value_or(QString());
        } else {
            party_._partyNameController = viewField(*ledger, "name_en");
            party_._partyGstinController = viewField(*ledger, "gstin");
            party_._partyAddressController =
                ledger->isEmpty() ? QString() : partyAddressLine(*ledger);
            party_._partyPhoneController = viewField(*ledger, "phone");
            party_._partyEmailController = viewField(*ledger, "email");
            party_._partyPincodeController = viewField(*ledger, "pincode");
        }
        // Without a company snapshot the letterhead already loaded stays, and so does each field
        // read through take() whose key is absent.
        if (company) {
            take(*company, "name", letterhead_._companyName);
            take(*company, "invoiceType", letterhead_._invoiceType);
            take(*company, "address", letterhead_._companyAddress);
            take(*company, "gstin", letterhead_._myGstin);
            take(*company, "msme", letterhead_._companyMsme);
            take(*company, "phone", letterhead_._companyPhone);
            take(*company, "email", letterhead_._companyEmail);
            // A key present with null means a bill without a logo and clears the path; an absent
            // key keeps the present one. take() would treat both alike.
            if (company->contains("logoPath"))
                letterhead_._companyLogoPath = textOf(*company, "logoPath");
            take(*company, "upiId", letterhead_._companyUpiId);
            letterhead_._brandOf = textOf(*company, "brandOf").value_or(QString());
            const auto bank = company->find("bankDetails");
            // The stored details replace the present ones as a whole, so the two sets never mix; a
            // value that is not text becomes empty.
            if (bank != company->end() && bank->is_object()) {
                letterhead_._companyBankDetails.clear();
                for (auto it = bank->begin(); it != bank->end(); ++it)
                    letterhead_._companyBankDetails.emplace_back(
                        QString::fromStdString(it.key()),
                        it->is_string() ? QString::fromStdString(it->get<std::string>())
                                        : QString());
            }
            const auto terms = company->find("termsAndConditions");
            // An empty array also replaces the present terms, leaving none.
            if (terms != company->end() && terms->is_array()) {
                letterhead_._companyTermsAndConditions.clear();
                for (const Json& line : *terms)
                    letterhead_._companyTermsAndConditions
                        << (line.is_string() ? QString::fromStdString(line.get<std::string>())
                                             : QString::fromStdString(line.dump()));
            }
        }
        eway_._ewayBillNoController = bill.ewayBillNo.value_or(QString());
        // Cleared first, so that a bill with no date or an unreadable one doesn't keep an earlier
        // one.
        eway_._ewayBillDate.reset();
        if (bill.ewayBillDate && !bill.ewayBillDate->isEmpty())
            eway_._ewayBillDate = isoDate(*bill.ewayBillDate);
        figures_._items = std::move(items);
        figures_._descriptionControllers = descriptions;
        figures_._hasItemDescriptions = hasDescriptions;
        figures_._extraChargeRows = std::move(charges);
        ++scan_._gridVersion;
        // As a return reads the bill: inter-state when the two stored codes differ.
        party_._savedCompanyStateCode = bill.companyStateCode;
        party_._savedCustomerStateCode = bill.customerStateCode;
        // Set directly from the stored codes instead of through _checkGstTaxType(), which would
        // decide anew from the GSTINs and could rebuild the lines. "27" against "29" is
        // inter-state; an empty company code is not.
        party_._isInterState =
            !bill.companyStateCode.isEmpty() && bill.companyStateCode != bill.customerStateCode;
        _isLoadingVoucher = false;
        // Needs the lines, charges and inter-state flag set above. Passing false keeps the e-way
        // JSON flag, since loading a bill is no edit.
        _calculateTotals(false);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading voucher for view: ") + messageOf(e);
        _isLoadingVoucher = false;
        _changed();
    }
}

// Does nothing without a saved bill or while the reprinting mark is set. The mark is cleared after
// the catch, so a failed print can be tried again.
QCoro::Task<void> SaleBillScreenState::_reprintSaleInvoice() {
    if (!voucherId || _isReprinting) co_return;
    _isReprinting = true;
    _changed();
    try {
        InvoicePdfGenerator::generateAndPrint(printRecord(countedCharges()));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reprinting invoice: ") + messageOf(e);
    }
    _isReprinting = false;
    _changed();
}

VoucherCopy SaleBillScreenState::_copyVoucher() const {
    VoucherCopy copy;
    copy.voucherType = QStringLiteral("SALE");
    copy.partyCode = party_._partyAccountCode;
    copy.itemLines = _gridLinesFromItems();
    for (const SaleChargeRow& row : figures_._extraChargeRows) {
        const QString amount = row.amountText.trimmed();
        // A row with only typed search text has no account and is left out, as is one without an
        // amount. The amount travels as trimmed text, not as a number.
        if (!row.account || row.account->isEmpty() || amount.isEmpty()) continue;
        copy.extraCharges.emplace_back(*row.account, amount);
    }
    return copy;
}

void SaleBillScreenState::_pasteVoucher(const VoucherCopy& copy) {
    // When the copy's party is not among the present parties, the party fields stay as they are.
    for (const QVariantMap& p : _parties)
        if (viewField(p, "account_code") == copy.partyCode) {
            // Hands over a copy of the row, so it stays valid even if the list is replaced during
            // the call.
            _selectParty(QVariantMap(p));
            break;
        }
    // The copy's charges replace the rows on screen, also when it has none.
    figures_._extraChargeRows.clear();
    for (const auto& [code, amount] : copy.extraCharges)
        figures_._extraChargeRows.push_back({code, _chargeAccountName(code), amount});
    // The fresh grid links the lines to this company's items and reports them.
    scan_._pendingGridLines = copy.linesForPaste();
    // Raised only once the seed is in place. The sale lines themselves change when the new grid
    // reports back through _onGridChanged().
    ++scan_._gridVersion;
    // Counts the pasted charges at once and clears the e-way JSON flag, as the bill has changed.
    _calculateTotals();
}

}  // namespace orvanta
