/*
 * Splits a voucher amount over the party's open items and turns the result into clearance rows for
 * a save. applyOpenItems builds rows_ and fifo_ index for index with openItems_ and ends in
 * suggest, which fills the rows the user has not touched; tick and typeAmount mark a row as
 * edited, so later suggestions pass it by. Totals, foot and clearance rows are worked out from
 * rows_ on demand. loadStored sets viewed_, under which the stored rows and on-account sum stand
 * and suggest changes no row, until chooseParty clears it.
 */
#include "vouchers/common/dialogs/bill_wise_allocation.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <algorithm>

#include <utility>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amounts/amount_text.h"

namespace orvanta {

namespace {

QString text(const QVariantMap& row, const char* key) {
    return row.value(QString::fromUtf8(key)).toString();
}

// The clearance column that points at an item of the source.
const char* againstColumn(const QString& source) {
    if (source == QLatin1String("opening_balance")) return "against_opening_bill_id";
    if (source == QLatin1String("journal")) return "against_journal_id";
    if (source == QLatin1String("clearance")) return "against_clearance_id";
    return "against_invoice_id";
}

}  // namespace

QString AllocationRow::key() const {
    // Item 42 of source "invoice" gives "invoice_42"; without refId the key ends at the
    // underscore, so two such rows of one source share a key.
    return source + QLatin1Char('_') + (refId ? QString::number(*refId) : QString());
}

AllocationRow AllocationRow::fromOpenItem(OpenItem item) {
    AllocationRow row;
    row.source = std::move(item.source);
    row.refId = item.refId;
    row.refNo = std::move(item.refNo);
    row.refDate = std::move(item.refDate);
    row.drCr = std::move(item.drCr);
    row.balanceDue = item.balanceDue;
    return row;
}

BillWiseAllocation::BillWiseAllocation(QString voucherType)
    : voucherType_(std::move(voucherType)) {}

bool BillWiseAllocation::isReceipt() const {
    return voucherType_ == QLatin1String("RECEIPT");
}

QString BillWiseAllocation::partySide() const {
    return isReceipt() ? QStringLiteral("C") : QStringLiteral("D");
}

bool BillWiseAllocation::isBillWiseAccount(const QString& accountCode,
                                           const std::vector<QVariantMap>& parties,
                                           const QSet<QString>& billWiseGroups) {
    for (const QVariantMap& party : parties) {
        if (text(party, "account_code") != accountCode) continue;
        return billWiseGroups.contains(text(party, "group_code"));
    }
    return false;
}

// With sides D, C, D and only the third line bill-wise, a payment gets the order third, first,
// second; the lines in between keep their order.
std::vector<DcLine> BillWiseAllocation::partyFirst(
    const std::vector<DcLine>& lines, const QString& partySide,
    const std::function<bool(const QString&)>& isBillWise) {
    std::optional<size_t> first, billWise;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].side != partySide) continue;
        if (!first) first = i;
        if (isBillWise(lines[i].accountCode)) {
            billWise = i;
            break;
        }
    }
    // The loop sets first before it can set billWise, so first holds a value whenever it is read
    // here.
    if (!billWise || *billWise == *first) return lines;
    std::vector<DcLine> moved = lines;
    DcLine party = moved[*billWise];
    // The bill-wise line lies after the first one, so erasing it leaves the index in first valid
    // for the insert.
    moved.erase(moved.begin() + std::ptrdiff_t(*billWise));
    moved.insert(moved.begin() + std::ptrdiff_t(*first), std::move(party));
    return moved;
}

// The amount text and mainAmount_ stay, so the items read next get a suggestion for the amount
// already entered. Clearing viewed_ turns suggestions on again after a stored voucher.
void BillWiseAllocation::chooseParty(const QString& accountCode) {
    partyCode_ = accountCode;
    openItems_ = {};
    rows_.clear();
    fifo_.clear();
    viewed_ = false;
    storedOnAccount_ = 0;
}

bool BillWiseAllocation::refresh(CompanyBooks& books, const QString& companyId) {
    const QString party = partyCode_;
    if (party.trimmed().isEmpty()) return false;
    loading_ = true;
    try {
        OpenItemList items;
        items.read(*books.database(), party, companyId, voucherType_);
        loading_ = false;
        return applyOpenItems(party, std::move(items));
    } catch (const DataError& e) {
        loading_ = false;
        qDebug().noquote() << QStringLiteral("Error loading open items: ") + e.message();
        return false;
    }
}

bool BillWiseAllocation::applyOpenItems(const QString& readFor, OpenItemList items) {
    if (readFor != partyCode_) return false;
    // One row per item, in the items' order; a row the user edited survives by its key, rows of
    // items no longer open drop out. The items' texts are made here once, not at every keystroke.
    QHash<QString, AllocationRow> edited;
    for (const AllocationRow& row : rows_)
        if (row.userEdited) edited.insert(row.key(), row);
    openItems_ = std::move(items);
    rows_.clear();
    fifo_.clear();
    rows_.reserve(openItems_.size());
    fifo_.reserve(openItems_.size());
    for (size_t i = 0; i < openItems_.size(); ++i) {
        AllocationRow row = AllocationRow::fromOpenItem(openItems_.item(i));
        // fifo_ gets an entry for every item, edited or not, so that its indexes match rows_ and
        // the suggestion covers the whole list.
        fifo_.push_back({openItems_.offsets(i), row.balanceDue});
        const auto it = edited.isEmpty() ? edited.cend() : edited.constFind(row.key());
        rows_.push_back(it != edited.cend() ? *it : std::move(row));
    }
    // Needs rows_ and fifo_ both complete, since it matches them by index; the last amount text is
    // used because the amount may have been entered before the items were read.
    suggest(amountText_);
    return true;
}

bool BillWiseAllocation::opensDialogAfterAmount(const DcLine& line, bool partyIsBillWise,
                                                CompanyBooks& books, const QString& companyId) {
    if (line.side != partySide() || line.accountCode != partyCode_) return false;
    if (!isReceipt() && !partyIsBillWise) return false;
    if (openItems_.empty()) refresh(books, companyId);
    return !openItems_.empty();
}

void BillWiseAllocation::suggest(const QString& amountText) {
    amountText_ = amountText;
    mainAmount_ = amount_text::paise(amountText);
    // A viewed voucher keeps its stored rows whenever its amount field is filled.
    if (viewed_) return;
    if (openItems_.empty()) {
        rows_.clear();
        return;
    }
    // Worked out on the whole amount over every item, the edited ones included; an edited row
    // keeps its own values.
    const std::vector<qint64> suggested = VoucherDbHelper::suggestFifoPaise(fifo_, mainAmount_);
    for (size_t i = 0; i < rows_.size(); ++i) {
        AllocationRow& row = rows_[i];
        if (row.userEdited) continue;
        // Suggestions belong to rows by index, and a list shorter than rows_ leaves the rows past
        // its end unticked with 0. With three unedited rows and suggestions of 50000 and 20000,
        // the third is cleared.
        row.selected = i < suggested.size();
        row.allocated = row.selected ? suggested[i] : 0;
    }
}

// Ticking alone sets no amount: a row at 0 stays at 0 until typeAmount. Unticking a "DR" row
// lowers the total but moves its amount to no other row, as no new suggestion is made here.
void BillWiseAllocation::tick(size_t row, bool selected) {
    AllocationRow& r = rows_.at(row);
    r.selected = selected;
    r.userEdited = true;
    if (!selected) r.allocated = 0;
}

void BillWiseAllocation::typeAmount(size_t row, const QString& text) {
    AllocationRow& r = rows_.at(row);
    if (!r.selected) return;
    const qint64 typed = amount_text::paise(text);
    // Needs a balanceDue of 0 or more, as std::clamp requires its bounds in order. Typing 70000
    // paise against a due of 50000 stores 50000.
    r.allocated = std::clamp<qint64>(typed, 0, r.balanceDue);
    r.userEdited = true;
}

// A "DR" row of 50000 and a "CR" row of 10000 give 40000; the total is negative when the credits
// outweigh the debits.
qint64 BillWiseAllocation::totalAllocated() const {
    qint64 total = 0;
    for (const AllocationRow& r : rows_) {
        if (!r.selected || r.clearanceType == QLatin1String("ON_ACCOUNT")) continue;
        total += r.drCr == QLatin1String("CR") ? -r.allocated : r.allocated;
    }
    return total;
}

qint64 BillWiseAllocation::unallocatedOnAccount() const {
    if (viewed_) return storedOnAccount_;
    const qint64 rest = mainAmount_ - totalAllocated();
    // One paisa left over counts as settled: 100000 less 99999 gives 0. So does a negative rest,
    // which overAllocation reports instead.
    return rest > 1 ? rest : 0;
}

// A total one paisa above the amount is already over, unlike the rest, where one paisa is
// tolerated.
std::optional<QString> BillWiseAllocation::overAllocation() const {
    if (viewed_ || totalAllocated() <= mainAmount_) return std::nullopt;
    return AppStrings::template_(
        QStringLiteral("alloc_over_amount_template"),
        {{QStringLiteral("allocated"), amount_text::twoDecimals(totalAllocated())},
         {QStringLiteral("amount"), amount_text::twoDecimals(mainAmount_)}});
}

AllocationFoot BillWiseAllocation::foot() const {
    AllocationFoot foot;
    foot.allocated = QStringLiteral("Allocated: ₹") + amount_text::twoDecimals(totalAllocated());
    // Over must be asked first: unallocatedOnAccount gives 0 for an exceeded amount, which would
    // read as fully allocated.
    if (const auto over = overAllocation()) {
        foot.status = *over;
        foot.tone = AllocationFoot::Tone::Over;
    } else if (const qint64 rest = unallocatedOnAccount(); rest > 1) {
        foot.status = QStringLiteral("On Account (New Ref): ₹") + amount_text::twoDecimals(rest);
        foot.tone = AllocationFoot::Tone::OnAccount;
    } else {
        foot.status = QStringLiteral("Fully allocated ✓");
    }
    return foot;
}

std::vector<RowMap> BillWiseAllocation::clearanceRows(const QString& voucherNo,
                                                      const QString& voucherDate) const {
    std::vector<RowMap> out;
    for (const AllocationRow& r : rows_) {
        // A row without refId has no item to point at; the on-account row of a viewed voucher is
        // dropped here and comes back below from storedOnAccount_.
        if (!r.selected || r.allocated <= 1 || !r.refId) continue;
        out.push_back({{QStringLiteral("clearance_type"), QStringLiteral("ADJUSTMENT")},
                       {QString::fromUtf8(againstColumn(r.source)), *r.refId},
                       {QStringLiteral("ref_no"), r.refNo},
                       {QStringLiteral("ref_date"), r.refDate},
                       {QStringLiteral("dr_cr"), r.drCr},
                       {QStringLiteral("amount_cleared"), money::fromPaise(r.allocated)}});
    }
    if (const qint64 rest = unallocatedOnAccount(); rest > 1) {
        out.push_back(
            {{QStringLiteral("clearance_type"), QStringLiteral("ON_ACCOUNT")},
             {QStringLiteral("ref_no"), voucherNo},
             {QStringLiteral("ref_date"), voucherDate},
             {QStringLiteral("dr_cr"), isReceipt() ? QStringLiteral("CR") : QStringLiteral("DR")},
             {QStringLiteral("amount_cleared"), money::fromPaise(rest)}});
    }
    return out;
}

void BillWiseAllocation::loadStored(const std::vector<QVariantMap>& clearances) {
    openItems_ = {};
    rows_.clear();
    storedOnAccount_ = 0;
    viewed_ = true;
    for (const QVariantMap& c : clearances) {
        AllocationRow row;
        row.clearanceType = text(c, "clearance_type");
        row.source = QStringLiteral("clearance");
        // The first column in this order that holds an id gives the source; with none filled the
        // row stays "clearance" without refId, as an on-account row does.
        for (const char* source : {"invoice", "opening_balance", "journal", "clearance"}) {
            const QVariant id =
                c.value(QString::fromUtf8(againstColumn(QString::fromUtf8(source))));
            if (id.isValid() && !id.isNull()) {
                row.source = QString::fromUtf8(source);
                row.refId = id.toLongLong();
                break;
            }
        }
        row.refNo = text(c, "ref_no");
        row.refDate = text(c, "ref_date");
        row.drCr = text(c, "dr_cr");
        row.allocated = money::toPaise(c.value(QStringLiteral("amount_cleared")).toDouble());
        // No open balance is read for a viewed voucher, so the stored amount serves as the due.
        row.balanceDue = row.allocated;
        row.selected = true;
        if (row.clearanceType == QLatin1String("ON_ACCOUNT")) storedOnAccount_ += row.allocated;
        rows_.push_back(std::move(row));
    }
}

std::vector<AllocationRow> BillWiseAllocation::viewedAdjustments() const {
    std::vector<AllocationRow> out;
    for (const AllocationRow& r : rows_)
        if (r.clearanceType == QLatin1String("ADJUSTMENT")) out.push_back(r);
    return out;
}

// The balance is asked for as it stands before a date, so the voucher's own day counts only when
// the next day is passed: a voucher on the last of a month asks for the first of the next.
QString BillWiseAllocation::balanceBefore(const QDateTime& voucherDate) {
    return voucherDate.addSecs(24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<double> BillWiseAllocation::readBalance(const QString& accountCode,
                                                      const QString& companyId,
                                                      const QDateTime& voucherDate) {
    if (accountCode.trimmed().isEmpty()) return std::nullopt;
    try {
        return LedgerReportHelper::getOpeningBalance(accountCode, companyId,
                                                     balanceBefore(voucherDate));
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading balance: ") + e.message();
        return std::nullopt;
    }
}

QString BillWiseAllocation::balanceText(const QString& label, double balance) {
    // The sign is judged after conversion to paise, so a balance that comes to 0 paise reads "Dr";
    // -125050 paise shows its magnitude with "Cr".
    const qint64 paise = money::toPaise(balance);
    return label + QStringLiteral(": ₹") + amount_text::twoDecimals(paise < 0 ? -paise : paise) +
           (paise < 0 ? QStringLiteral(" Cr") : QStringLiteral(" Dr"));
}

}  // namespace orvanta
