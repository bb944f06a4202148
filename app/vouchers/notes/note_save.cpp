// The save of a new credit or debit note: checks in their order, the duplicate test, the year
// and lock steps, the note built for the item bill store (one transaction of the header and its
// lines), then the counter, the print and the close. A note is only ever inserted.
#include <QtCore/QDebug>

#include <algorithm>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_dialogs.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"
#include "vouchers/common/voucher_counter_series.h"
#include "vouchers/notes/note_state.h"

namespace orvanta {

namespace {

Json noteJson(const QString& value) {
    return value.toStdString();
}

QString noteIsoDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Puts what the note's taxes hold beyond its lines' own (a note that takes all its bill has
// left holds the bill's rounded taxes) on its first taxed line, its first line when none is
// taxed, as its returns report it: so the paper's tax summary adds up to its tax totals.
void noteTaxesOnFirstTaxedLine(std::vector<InvoiceItemModel>& lines, qint64 cgst, qint64 sgst,
                               qint64 igst) {
    if (lines.empty()) return;
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (money::rateHundredths(lines[i].gstRate) != 0) {
            at = i;
            break;
        }
    for (const InvoiceItemModel& line : lines) {
        cgst -= money::toPaise(line.cgstAmount);
        sgst -= money::toPaise(line.sgstAmount);
        igst -= money::toPaise(line.igstAmount);
    }
    InvoiceItemModel& first = lines[at];
    first.cgstAmount = money::fromPaise(money::toPaise(first.cgstAmount) + cgst);
    first.sgstAmount = money::fromPaise(money::toPaise(first.sgstAmount) + sgst);
    first.igstAmount = money::fromPaise(money::toPaise(first.igstAmount) + igst);
}

}  // namespace

QString NoteScreenState::companySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    const BillLetterhead letterhead = letterhead_.billLetterhead(letterhead_._companyGstin);
    Json own = Json::object();
    if (!letterhead_._brandOf.isEmpty()) {
        own["seriesId"] = noteJson(letterhead_._seriesId);
        own["seriesName"] = noteJson(letterhead_._companyName);
        own["brandOf"] = noteJson(letterhead_._brandOf);
    }
    return BillLetterhead::compactText(letterhead.snapshot(ids, own));
}

QString NoteScreenState::partySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    Json o = Json::object();
    o["name"] = noteJson(party_._partyNameController.trimmed());
    o["gstin"] = noteJson(party_._partyGstin.trimmed());
    o["pan"] = noteJson(ids.partyPan);
    o["address"] = noteJson(party_._partyAddressLine);
    o["state"] = noteJson(party_._partyState);
    o["phone"] = noteJson(party_._partyPhone);
    o["email"] = noteJson(party_._partyEmail);
    return BillLetterhead::compactText(o);
}

InvoiceModel NoteScreenState::invoiceModel(const VoucherTaxIdSnapshot& ids) const {
    const PaiseFigures f = paiseFigures();
    InvoiceModel m;
    m.companyId = companyId;
    m.voucherType = voucherType();
    m.invoiceNo = _noteNo.trimmed();
    m.invoiceDate = noteIsoDate(_noteDate.date());
    m.accountCode = party_._partyAccountCode.trimmed();
    m.companyStateCode = companyStateCode();
    m.customerStateCode = customerStateCode();
    m.supplyType = party_._partyGstin.trimmed().isEmpty() ? QStringLiteral("B2C-Small")
                                                          : QStringLiteral("B2B");
    m.originalInvoiceId = bill_._originalInvoiceId;
    m.taxableAmount = money::fromPaise(f.taxable);
    m.cgstTotal = money::fromPaise(f.cgst);
    m.sgstTotal = money::fromPaise(f.sgst);
    m.igstTotal = money::fromPaise(f.igst);
    m.roundOff = money::fromPaise(f.roundOff);
    m.grandTotal = money::fromPaise(f.grand);
    const QString reason = _reasonController.trimmed();
    if (!reason.isEmpty()) m.narration = reason;
    m.isCancelled = 0;
    m.paymentStatus = QStringLiteral("UNPAID");
    m.source = QStringLiteral("MANUAL");
    if (isDebit()) {
        const QString eway = eway_._ewayBillNoController.trimmed();
        if (!eway.isEmpty()) m.ewayBillNo = eway;
        if (eway_._ewayBillDate) m.ewayBillDate = noteIsoDate(*eway_._ewayBillDate);
    }
    m.companySnapshotJson = companySnapshotJson(ids);
    m.partySnapshotJson = partySnapshotJson(ids);
    return m;
}

std::vector<InvoiceItemModel> NoteScreenState::itemModels() const {
    // Each line's own amount; a note that takes all its bill has left is its taxable value left,
    // so its lines are brought to it: raised on the last line, lowered from the last line up,
    // none below zero.
    std::vector<qint64> amounts;
    amounts.reserve(lines_._items.size());
    qint64 sum = 0;
    for (const PurchaseItemLine& item : lines_._items) {
        amounts.push_back(linePaise(item).amount);
        sum += amounts.back();
    }
    qint64 gap = returnsAllLeft() ? paiseFigures().taxable - sum : 0;
    for (size_t i = amounts.size(); i-- > 0 && gap != 0;) {
        const qint64 next = std::max<qint64>(0, amounts[i] + gap);
        gap -= next - amounts[i];
        amounts[i] = next;
    }
    std::vector<InvoiceItemModel> models;
    models.reserve(lines_._items.size());
    for (size_t i = 0; i < lines_._items.size(); ++i) {
        const PurchaseItemLine& item = lines_._items[i];
        InvoiceItemModel m;
        m.itemName = item.name;
        m.hsnCd = item.hsn;
        m.uqcCode = item.unit.isEmpty() ? QStringLiteral("PCS") : item.unit;
        m.gstRate = item.gstRate;
        const QString description = item.description.trimmed();
        if (!description.isEmpty()) m.itemDescription = description;
        // The line's own taxes, whatever was typed into the header's fields.
        const auto add = [&](double quantity, double rate, qint64 amount) {
            m.quantity = quantity;
            m.rate = rate;
            m.discountAmount =
                money::fromPaise(money::roundedProductPaise(quantity, m.rate) - amount);
            const LinePaise p = taxed(amount, item.gstRate);
            m.cgstAmount = money::fromPaise(p.cgst);
            m.sgstAmount = money::fromPaise(p.sgst);
            m.igstAmount = money::fromPaise(p.igst);
            models.push_back(m);
        };
        const qint64 amount = amounts[i];
        const qint64 milli = NoteBillLeft::milli(item.qty);
        if (amount == linePaise(item).amount) {
            add(item.qty, item.rate, amount);
        } else if (milli > 0 && milli % 1000 == 0) {
            // Whole units at a rate to the paisa: those that take one paisa more apart, so that
            // each printed rate times its quantity is its amount.
            const qint64 units = milli / 1000;
            const qint64 rate = amount / units;
            const qint64 more = amount - rate * units;
            if (units > more)
                add(double(units - more), money::fromPaise(rate), (units - more) * rate);
            if (more > 0) add(double(more), money::fromPaise(rate + 1), more * (rate + 1));
        } else {
            // A part of a unit: the nearest rate to the paisa, the rest as the line's discount.
            const qint64 rate = milli > 0 ? (amount * 1000 + milli / 2) / milli : 0;
            add(item.qty, money::fromPaise(rate), amount);
        }
    }
    return models;
}

std::vector<NoteBillLeft::Line> NoteScreenState::returnedLines() const {
    std::vector<NoteBillLeft::Line> lines;
    lines.reserve(lines_._items.size());
    for (const PurchaseItemLine& item : lines_._items) lines.push_back({item.name, item.qty});
    return lines;
}

QString NoteScreenState::billRefusal(SqliteDatabase& db) {
    if (!bill_._originalInvoiceId) return QString();
    bill_._billLeft = NoteBillLeft::read(db, companyId, *bill_._originalInvoiceId, voucherType());
    if (!bill_._billLeft || bill_._billLeft->cancelled) return uiText("note_bill_cancelled");
    const QString quantity = bill_._billLeft->quantityRefusal(returnedLines());
    if (!quantity.isEmpty()) return quantity;
    const PaiseFigures f = paiseFigures();
    return bill_._billLeft->figureRefusal(f.taxable, f.cgst, f.sgst, f.igst, f.grand);
}

InvoicePrintRecord NoteScreenState::printRecord() const {
    const PaiseFigures f = paiseFigures();
    InvoicePrintRecord r;
    r.voucherType = voucherType();
    r.companyName = letterhead_._companyName;
    r.companyAddress = letterhead_._companyAddress;
    r.companyGstin = letterhead_._companyGstin;
    r.companyPan = letterhead_._companyPan;
    r.companyMsme = letterhead_._companyMsme;
    r.companyPhone = letterhead_._companyPhone;
    r.companyEmail = letterhead_._companyEmail;
    r.companyLogoPath = letterhead_._companyLogoPath.value_or(QString());
    r.companyTermsAndConditions = letterhead_._companyTermsAndConditions;
    if (isDebit()) {
        r.companyBankDetails = letterhead_._companyBankDetails;
        r.companyUpiId = letterhead_._companyUpiId;
    } else {
        r.companyBrandOf = letterhead_._brandOf;
    }
    r.partyName = party_._partyNameController.trimmed();
    r.partyGstin = party_._partyGstin.trimmed();
    r.partyAddress = party_._partyAddressLine;
    r.partyState = party_._partyState;
    r.partyPhone = party_._partyPhone;
    r.partyEmail = party_._partyEmail;
    r.invoiceNo = _noteNo.trimmed();
    r.invoiceDate = date_text::unpadded(_noteDate.date());
    r.items = itemModels();
    noteTaxesOnFirstTaxedLine(r.items, f.cgst, f.sgst, f.igst);
    r.refDocLabel = isDebit() ? QStringLiteral("Against Purchase Bill")
                              : QStringLiteral("Against Sale Bill");
    if (bill_._originalInvoiceId) {
        r.refDocNo = bill_._originalInvoiceNo;
        // The bill's date as the note writes its own.
        const QDate billDate = QDate::fromString(bill_._originalInvoiceDate.value_or(QString()),
                                                 QStringLiteral("yyyy-MM-dd"));
        r.refDocDate =
            billDate.isValid() ? date_text::unpadded(billDate) : bill_._originalInvoiceDate;
    }
    r.subtotal = money::fromPaise(f.taxable);
    r.cgst = money::fromPaise(f.cgst);
    r.sgst = money::fromPaise(f.sgst);
    r.igst = money::fromPaise(f.igst);
    r.roundOff = money::fromPaise(f.roundOff);
    r.grandTotal = money::fromPaise(f.grand);
    return r;
}

void NoteScreenState::_stopSaving(const QString& key, const QString& text) {
    _isSaving = false;
    if (!dialogs_.isShown()) return;
    if (!key.isEmpty())
        _notice(key);
    else if (!text.isEmpty())
        _noticeText(text);
    _changed();
}

void NoteScreenState::_saveFailed(const std::exception& e) {
    qDebug().noquote() << (isDebit() ? QStringLiteral("Error saving debit note: ")
                                     : QStringLiteral("Error saving credit note: ")) +
                              messageOf(e);
    _stopSaving(QString(), AppStrings::template_(QStringLiteral("note_save_error_template"),
                                                 {{QStringLiteral("error"), messageOf(e)}}));
}

QCoro::Task<void> NoteScreenState::_saveNote() {
    if (_isSaving || isViewMode()) co_return;
    if (party_._partyAccountCode.trimmed().isEmpty()) {
        _notice(isDebit() ? QStringLiteral("dnote_pick_party") : QStringLiteral("cn_pick_party"));
        co_return;
    }
    if (lines_._items.empty()) {
        _notice(QStringLiteral("note_add_item"));
        co_return;
    }
    if (isDebit()) {
        if (_isEwayBillMandatory() && !eway_._ewayJsonGenerated) {
            _notice(QStringLiteral("dnote_eway_required"));
            co_return;
        }
        const QString number = eway_._ewayBillNoController.trimmed();
        if (!number.isEmpty() && !EwayBillNumber::isTwelveDigits(number)) {
            _notice(QStringLiteral("dnote_eway_no_must_be_12_digits"));
            co_return;
        }
    }
    // Set before the first wait: a second F2 meanwhile is ignored.
    _isSaving = true;
    _changed();
    const Lifeline::Watch alive = life_.watch();
    bool saved = false;
    try {
        // A named local: GCC destroys a closure temporary inside co_await twice.
        CompanyBooks::Work body = [this](BooksUnit& unit) -> QCoro::Task<bool> {
            return _saveInCompany(unit);
        };
        saved = co_await books().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        if (!alive.expired()) _saveFailed(e);
        co_return;
    }
    if (alive.expired() || !saved) co_return;

    // The note is saved: what fails from here is a debug line.
    try {
        numberSeries().advance(prefs(), companyId, highestAfterSave_);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error advancing note number: ") + messageOf(e);
    }
    InvoicePdfGenerator::generateAndPrint(printRecord());
    _notice(isDebit() ? QStringLiteral("dnote_saved") : QStringLiteral("cn_saved"));
    _isSaving = false;
    if (dialogs_.isShown() && onClose) onClose(true);
}

QCoro::Task<bool> NoteScreenState::_saveInCompany(BooksUnit& unit) {
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    const QString noteNo = _noteNo.trimmed();
    try {
        // Cancelled notes count; the other kind and the bills may use the same number.
        if (ItemBillStore::numberTaken(*db, companyId, voucherType(), noteNo)) {
            _stopSaving(QStringLiteral("note_no_duplicate"));
            co_return false;
        }
    } catch (const std::exception& e) {
        // Unchecked, the number could be stored twice: the save stops instead.
        qDebug().noquote() << QStringLiteral("Error checking duplicate voucher number: ") +
                                  messageOf(e);
        _stopSaving(QString(), AppStrings::template_(QStringLiteral("note_save_error_template"),
                                                     {{QStringLiteral("error"), messageOf(e)}}));
        co_return false;
    }
    const QString date = noteIsoDate(_noteDate.date());
    const Lifeline::Watch alive = life_.watch();
    QCoro::Task<bool> askYear = VoucherYearCheck::resolveFYMismatch(companyId, dialogs_, db, date);
    const bool goOn = co_await unit.carry(std::move(askYear));
    if (alive.expired()) co_return false;
    if (!goOn || !dialogs_.isShown()) {
        _stopSaving(QString());
        co_return false;
    }
    if (const auto message = VoucherLockHelper::checkLocked(date, voucherType())) {
        _stopSaving(QString(), *message);
        co_return false;
    }
    // What the bill has left is read afresh: another window may have saved a note against it.
    if (const QString refusal = billRefusal(*db); !refusal.isEmpty()) {
        _stopSaving(QString(), refusal);
        co_return false;
    }
    const VoucherTaxIdSnapshot ids = VoucherTaxIdSnapshot::load(*db, prefs(), companyId, voucherId,
                                                                party_._partyAccountCode.trimmed());
    if (!isDebit()) _applyOriginalBillSeries();
    Note note;
    note.header = invoiceModel(ids);
    note.lines = itemModels();
    // The highest number is read before the commit, so that it counts this note and none of
    // another window; the note is on disk when the save returns, the cloud sync asked for once,
    // after it.
    ItemBillStore::save(
        db, note,
        [this](SqliteDatabase& books) {
            highestAfterSave_ = numberSeries().highestInBooks(prefs(), books, companyId);
        },
        &drive());
    co_return true;
}

}  // namespace orvanta
