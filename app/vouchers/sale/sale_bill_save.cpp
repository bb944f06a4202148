// The save of a new sale bill: from the save key to the stored rows, the next number and the
// print. The state builds the bill; the item bill store saves header, lines and charges in one
// transaction; the number moves and the bill prints only after the commit.
#include <QtCore/QDebug>

#include <exception>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_dialogs.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

// Checks a new sale bill, stores it, moves its number on and prints it. _saveInvoiceToDatabase
// makes the checks that need no database, then runs _saveInCompany inside the company's unit of
// work. That step checks the number, builds the header, settles the financial year and the lock,
// and writes the bill. It reports its own failures and returns false, so the caller goes on only
// after true. _isSaving holds off a second save meanwhile, and the stops inside clear it.
const QString kSale = QStringLiteral("SALE");

QString saleIsoDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
QString shownDate(const QDate& date) {
    return date_text::unpadded(date);
}

// Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts.
bool isTwelveDigits(const QString& text) {
    if (text.size() != 12) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

// An empty number passes, as the e-way number is optional here; "12345" fails and sets the field's
// error. A passing check clears an error left by an earlier try.
bool SaleBillScreenState::_validateForm() {
    // Checked whether the e-way section is shown or not: a number typed before the section
    // was hidden must not be stored unchecked.
    const QString number = eway_._ewayBillNoController.trimmed();
    const bool ok = number.isEmpty() || isTwelveDigits(number);
    eway_._ewayBillNoError = ok ? QString() : AppStrings::of(QStringLiteral("ewb_no_length_error"));
    _changed();
    return ok;
}

// Builds the header from the state as it stands, with the state codes and figures of the shared
// methods, so the stored bill agrees with the screen. It writes nothing itself.
InvoiceModel SaleBillScreenState::invoiceModel(const VoucherTaxIdSnapshot& ids) const {
    InvoiceModel m;
    m.companyId = companyId;
    m.voucherType = kSale;
    m.invoiceNo = _invoiceNoController.trimmed();
    m.invoiceDate = saleIsoDate(_invoiceDate.date());
    m.accountCode = party_._partyAccountCode.trimmed();
    m.companyStateCode = companyStateCode();
    m.customerStateCode = customerStateCode();
    // Any text in the GSTIN field makes the bill B2B; its form is not checked here.
    m.supplyType = party_._partyGstinController.trimmed().isEmpty() ? QStringLiteral("B2C-Small")
                                                                    : QStringLiteral("B2B");
    m.originalInvoiceId.reset();
    m.taxableAmount = money::round(figures_._subtotal);
    m.cgstTotal = money::round(figures_._totalCgst);
    m.sgstTotal = money::round(figures_._totalSgst);
    m.igstTotal = money::round(figures_._totalIgst);
    // Values and taxes are whole rupees already, so nothing is left to round off.
    m.roundOff = 0;
    m.grandTotal = money::round(figures_._grandTotal);
    m.narration.reset();
    m.isCancelled = 0;
    m.paymentStatus = QStringLiteral("UNPAID");
    m.source = QStringLiteral("MANUAL");
    const QString eway = eway_._ewayBillNoController.trimmed();
    // Left unset when blank, so that the header holds no number rather than an empty one.
    if (!eway.isEmpty()) m.ewayBillNo = eway;
    if (eway_._ewayBillDate) m.ewayBillDate = saleIsoDate(*eway_._ewayBillDate);
    m.companySnapshotJson = companySnapshotJson(ids);
    m.partySnapshotJson = partySnapshotJson(ids);
    return m;
}

// Takes the charges from the caller, so the print shows the very rows the save stored, with
// discounts negative.
InvoicePrintRecord SaleBillScreenState::printRecord(
    const std::vector<SaleBillCharge>& charges) const {
    InvoicePrintRecord r;
    r.companyName = letterhead_._companyName;
    r.companyBrandOf = letterhead_._brandOf;
    r.companyAddress = letterhead_._companyAddress;
    r.companyGstin = letterhead_._myGstin;
    r.companyPan = letterhead_._myPan;
    r.companyMsme = letterhead_._companyMsme;
    r.companyPhone = letterhead_._companyPhone;
    r.companyEmail = letterhead_._companyEmail;
    r.companyLogoPath = letterhead_._companyLogoPath.value_or(QString());
    r.companyUpiId = letterhead_._companyUpiId;
    r.companyBankDetails = letterhead_._companyBankDetails;
    r.companyTermsAndConditions = letterhead_._companyTermsAndConditions;
    r.invoiceNo = _invoiceNoController.trimmed();
    r.invoiceDate = shownDate(_invoiceDate.date());
    const QString days = party_._paymentTermsController.trimmed();
    // The unit is added only to a term that was typed; a blank one prints nothing instead of a
    // lone "Days".
    r.creditDays = days.isEmpty() ? QString() : days + QStringLiteral(" Days");
    r.invoiceType = letterhead_._invoiceType;
    r.challanNo = _challanNoController.trimmed();
    r.challanDate = _challanDate ? shownDate(*_challanDate) : QString();
    r.ewayBillNo = eway_._ewayBillNoController.trimmed();
    r.ewayBillDate = eway_._ewayBillDate ? shownDate(*eway_._ewayBillDate) : QString();
    r.placeOfSupply = placeOfSupply();
    r.shippingSameAsBilling = party_._shippingSameAsBilling;
    r.shippingName = party_._shippingNameController.trimmed();
    r.shippingAddress = party_._shippingAddressController.trimmed();
    r.shippingState = party_._shippingStateController.trimmed();
    r.shippingGstin = party_._shippingGstinController.trimmed();
    r.partyName = party_._partyNameController.trimmed();
    r.partyAddress = party_._partyAddressController.trimmed();
    r.partyGstin = party_._partyGstinController.trimmed();
    r.partyPhone = party_._partyPhoneController.trimmed();
    r.partyEmail = party_._partyEmailController.trimmed();
    r.items = figures_._items;
    r.extraCharges = charges;
    r.subtotal = figures_._subtotal;
    r.cgst = figures_._totalCgst;
    r.sgst = figures_._totalSgst;
    r.igst = figures_._totalIgst;
    r.grandTotal = figures_._grandTotal;
    return r;
}

QCoro::Task<void> SaleBillScreenState::_saveInvoiceToDatabase() {
    // A second press of the save key while a save is waiting ends here, so one bill is not stored
    // twice.
    if (_isSaving) co_return;
    if (!_validateForm()) co_return;
    if (figures_._items.empty()) co_return;
    // The row's note says why; the save only moves the focus there.
    for (const int charge : {chargeTakingBillBelowZero(), chargeOnItemsWorthNothing()})
        if (charge >= 0) {
            // The callback may be unset, but the save stops either way.
            if (onFocusCharge) onFocusCharge(charge);
            co_return;
        }
    // A typed name is not enough: the account code comes only from choosing a party, and the
    // header is stored under it.
    if (party_._partyAccountCode.trimmed().isEmpty()) {
        _notice(QStringLiteral("sale_pick_party_from_list"), NoticeTone::Plain);
        co_return;
    }
    // The mark is cleared whenever the totals are computed anew, so a file made for other figures
    // does not pass.
    if (_isEwayBillMandatory() && !eway_._ewayJsonGenerated) {
        _notice(QStringLiteral("ewb_required_first"), NoticeTone::Error);
        co_return;
    }
    // Set only after all the checks above, so a refused save leaves the screen free for another
    // try.
    _isSaving = true;
    _changed();
    bool saved = false;
    // Lives in this coroutine's frame, so the reference the body holds stays valid across the
    // wait, and the print below can use the charges.
    std::vector<SaleBillCharge> charges;
    try {
        // The bill goes into this company's database however the selection moves meanwhile.
        CompanyBooks::Work body = [this, &charges](BooksUnit& unit) -> QCoro::Task<bool> {
            return _saveInCompany(unit, charges);
        };
        saved = co_await books().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        _saveFailed(QStringLiteral("Error saving invoice: "), e);
        co_return;
    }
    // The step that returned false has already cleared _isSaving and given its notice, so nothing
    // is reported twice.
    if (!saved) co_return;

    // The bill is saved: what fails from here is reported on the debug output only.
    _advanceNumber();
    // The screen can close during the wait. The number has moved by then, as it must for a stored
    // bill, but there is nothing left to print from or notify.
    if (!dialogs_.isShown()) co_return;
    // A print that cannot start does not undo the save: the success notice and the closing still
    // follow.
    try {
        InvoicePdfGenerator::generateAndPrint(printRecord(charges));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error starting print: ") + messageOf(e);
    }
    _notice(QStringLiteral("sale_saved"), NoticeTone::Success);
    if (onClose) onClose(true);
}

// Clears the flag even when the screen is gone. A key goes before a ready text, and with both
// empty the save ends without a notice, as when the user declines the year change.
void SaleBillScreenState::_stopSaving(const QString& key, NoticeTone tone, const QString& text) {
    _isSaving = false;
    if (!dialogs_.isShown()) return;
    if (!key.isEmpty()) {
        _notice(key, tone);
    } else if (!text.isEmpty()) {
        // The text is a finished message, such as the lock's, so it goes to the notices directly
        // instead of through a key.
        const SaleBillNotice notice{text, tone};
        notices.push_back(notice);
        if (onNotice) onNotice(notice);
    }
    _changed();
}

// The cause goes to the debug output, while the user sees one general message.
void SaleBillScreenState::_saveFailed(const QString& prefix, const std::exception& e) {
    qDebug().noquote() << prefix + messageOf(e);
    _stopSaving(QStringLiteral("sale_save_error"), NoticeTone::Plain);
}

// Returns true only after the store's save has returned; every earlier exit gives false and clears
// _isSaving. The cheap checks come first, so the user is asked about the year only for a bill that
// could be built.
QCoro::Task<bool> SaleBillScreenState::_saveInCompany(BooksUnit& unit,
                                                      std::vector<SaleBillCharge>& charges) {
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    const QString date = saleIsoDate(_invoiceDate.date());
    const QString invoiceNo = _invoiceNoController.trimmed();
    try {
        // Cancelled sales count; other voucher types may use the same number.
        if (ItemBillStore::numberTaken(*db, companyId, kSale, invoiceNo)) {
            _stopSaving(QStringLiteral("voucher_no_duplicate"), NoticeTone::Error);
            co_return false;
        }
    } catch (const std::exception& e) {
        // Unchecked, the number could be stored twice: the save stops instead.
        _saveFailed(QStringLiteral("Error checking duplicate voucher number: "), e);
        co_return false;
    }
    std::optional<InvoiceModel> model;
    try {
        // Filled in the caller's vector, which supplies both the stored charge rows and the print.
        charges = countedCharges();
        model = invoiceModel(VoucherTaxIdSnapshot::load(*db, prefs(), companyId, voucherId,
                                                        party_._partyAccountCode.trimmed()));
    } catch (const std::exception& e) {
        _saveFailed(QStringLiteral("Error saving invoice: "), e);
        co_return false;
    }
    // With the screen gone there is nobody to answer the year question below, so the save ends
    // silently before anything is written.
    if (!dialogs_.isShown()) {
        _isSaving = false;
        co_return false;
    }
    try {
        // May wait for the user's answer. False means the save is not to go on, so it ends without
        // an error notice.
        const bool goOn = co_await unit.carry(
            VoucherYearCheck::resolveFYMismatch(companyId, dialogs_, db, date));
        if (!goOn) {
            _stopSaving(QString(), NoticeTone::Plain);
            co_return false;
        }
        // Checked after the year is settled and before any row is written; a message means the
        // date is locked and becomes the notice itself.
        if (const auto message = VoucherLockHelper::checkLocked(date, kSale)) {
            _stopSaving(QString(), NoticeTone::Error, *message);
            co_return false;
        }
    } catch (const std::exception& e) {
        _saveFailed(QStringLiteral("Error saving invoice: "), e);
        co_return false;
    }

    try {
        SaleBill bill;
        // The header is present here, because a failure to build it has already returned.
        bill.header = std::move(*model);
        for (std::size_t i = 0; i < figures_._items.size(); ++i) {
            // A copy takes the description, so the items behind the screen and its totals stay
            // unchanged.
            InvoiceItemModel line = figures_._items[i];
            line.itemDescription.reset();
            // The size is checked as well as the flag, so a list shorter than the items leaves
            // those lines without a description instead of reading past its end. A text of blanks
            // only counts as none.
            if (figures_._hasItemDescriptions &&
                qsizetype(i) < figures_._descriptionControllers.size()) {
                const QString description =
                    figures_._descriptionControllers.at(qsizetype(i)).trimmed();
                if (!description.isEmpty()) line.itemDescription = description;
            }
            bill.lines.push_back(std::move(line));
        }
        for (const SaleBillCharge& charge : charges)
            bill.charges.push_back({charge.accountCode, charge.description, charge.amount});
        // The highest number is read before the commit, so that it counts this bill and none
        // of another window; the bill is on disk when the save returns, the cloud sync asked
        // for once, after it.
        ItemBillStore::save(
            db, bill, [this](SqliteDatabase& books) { _highestAfterSave = _highestInBooks(books); },
            &drive());
    } catch (const std::exception& e) {
        _saveFailed(QStringLiteral("Error saving invoice: "), e);
        co_return false;
    }
    co_return true;
}

}  // namespace orvanta
