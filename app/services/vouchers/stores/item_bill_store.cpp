/*
 * Checks item bills, writes them and reads them back, spread over a header table, a line table, a
 * charge table and, for a purchase with TDS, the journal tables. Saving runs the refusal checks
 * first, then inserts the header before anything else, since its id links all the other rows.
 * Reading collects the same rows by that id and clears the stored ids, so that equality is judged
 * on content. The methods share no state: the caller passes the database each time. Saving does
 * not look for a number already in use, so a caller that cares asks numberTaken beforehand.
 */
#include "item_bill_store.h"

#include <QtCore/QDate>

#include "services/accounts/account_master_store.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/bills/bill_total_check.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

const QString kMaster = QStringLiteral("invoice_master");
const QString kLines = QStringLiteral("invoice_item_entries");
const QString kCharges = QStringLiteral("invoice_extra_charges");

// Without the id the insert lets the database give the key, and a stored header can equal one that
// was never saved.
RowMap headerRow(const InvoiceModel& header) {
    RowMap row = header.toMap();
    row.remove(QStringLiteral("id"));
    return row;
}

// The line comes by value, so setting the link leaves the caller's bill untouched. The comparison
// passes no invoice id, which lets lines of two different bills match.
RowMap lineRow(InvoiceItemModel line, std::optional<qint64> invoiceId) {
    line.invoiceId = invoiceId;
    RowMap row = line.toMap();
    row.remove(QStringLiteral("id"));
    return row;
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

}  // namespace

// Order counts: the same two lines swapped make a different bill. The sizes are compared first
// because the loop below indexes both vectors by one counter.
bool ItemBill::operator==(const ItemBill& other) const {
    if (headerRow(header) != headerRow(other.header) || lines.size() != other.lines.size() ||
        charges != other.charges || tds != other.tds)
        return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lineRow(lines[i], std::nullopt) != lineRow(other.lines[i], std::nullopt)) return false;
    return true;
}

bool ItemBillStore::numberTaken(SqliteDatabase& db, const QString& companyId,
                                const QString& voucherType, const QString& number) {
    // The selected 1 has no meaning of its own; only whether a row came back is used, so the
    // search can stop at the first match.
    return KeptStatements::scalar(
               db,
               QStringLiteral("SELECT 1 FROM invoice_master WHERE company_id = ? AND "
                              "voucher_type = ? AND invoice_no = ? LIMIT 1"),
               {companyId, voucherType, number})
        .has_value();
}

QString ItemBillStore::refusal(const ItemBill& bill) {
    const InvoiceModel& h = bill.header;
    // Worked out once because notes matter twice below: as permitted voucher types and as bills
    // that may not have charges.
    const bool note = h.voucherType == QLatin1String("CREDIT_NOTE") ||
                      h.voucherType == QLatin1String("DEBIT_NOTE");
    if (!note && h.voucherType != QLatin1String("SALE") &&
        h.voucherType != QLatin1String("PURCHASE"))
        return QStringLiteral("no item bill has the voucher type ") + h.voucherType;
    if (h.companyId.isEmpty()) return QStringLiteral("a bill needs its company");
    // The parse also rejects days the calendar lacks: 2024-02-30 has the right shape but is
    // refused.
    if (!QDate::fromString(h.invoiceDate, QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("a bill's date is yyyy-mm-dd, not ") + h.invoiceDate;
    if (h.accountCode.trimmed().isEmpty()) return QStringLiteral("a bill needs its party");
    if (bill.lines.empty()) return QStringLiteral("a bill needs an item line");
    if (note && !bill.charges.empty()) return QStringLiteral("a note carries no charges");
    if (bill.tds && h.voucherType != QLatin1String("PURCHASE"))
        return QStringLiteral("only a purchase carries a TDS journal");
    // The totals are checked last, on a bill already known to have a valid type, a party and at
    // least one line. The check takes rows, so the header goes in just as it would be inserted.
    std::vector<RowMap> lines;
    for (const InvoiceItemModel& line : bill.lines) lines.push_back(line.toMap());
    std::vector<double> charges;
    for (const BillCharge& charge : bill.charges) charges.push_back(charge.amount);
    return bill_total_check::refusal(headerRow(h), lines, charges);
}

qint64 ItemBillStore::save(const std::shared_ptr<SqliteDatabase>& db, const ItemBill& bill,
                           const std::function<void(SqliteDatabase&)>& beforeCommit,
                           DriveSyncService* drive) {
    // Thrown before the VoucherSave exists, so a refused bill never gets as far as the
    // transaction.
    if (const QString why = refusal(bill); !why.isEmpty()) throw DataError(why);
    const InvoiceModel& h = bill.header;
    VoucherSave save(db, h.companyId, h.invoiceDate, h.voucherType);
    if (drive) save.syncThrough(*drive);
    // Inserted without its log entry, unlike the lines and charges. The id is needed at once by
    // the journal, while the header's own entry waits until the journal's rows are logged.
    const qint64 id = save.insert(kMaster, headerRow(h));
    // The journal's rows are logged before the bill's, as they always were.
    if (bill.tds) {
        // The wanted number may already be in use, in which case the journal gets a suffixed one:
        // JV-5 becomes JV-5-2.
        const QString number = VoucherDbHelper::uniqueJournalVoucherNo(*db, bill.tds->voucherNo);
        // The journal joins this save's transaction and batch, so it is committed together with
        // the bill or not at all.
        VoucherDbHelper::insertAutoTdsJournal(
            save.transaction(), id, save.batchId(), h.companyId, bill.tds->narration, h.accountCode,
            {bill.tds->amount, bill.tds->ledgerCode, bill.tds->sectionCode, bill.tds->baseAmount},
            h.invoiceDate, number);
    }
    save.log(kMaster, id);
    // Inserted in the vector's order, which lineRows later recovers by sorting on id. Inserting in
    // another order would change the bill that is read back.
    for (const InvoiceItemModel& line : bill.lines) save.insertLogged(kLines, lineRow(line, id));
    for (const BillCharge& charge : bill.charges)
        save.insertLogged(kCharges, {{QStringLiteral("invoice_id"), id},
                                     {QStringLiteral("account_code"), charge.accountCode},
                                     {QStringLiteral("description"), charge.description},
                                     {QStringLiteral("amount"), charge.amount}});
    // Must stay ahead of the commit: an exception from the callback then leaves the function with
    // the bill uncommitted. An empty function is skipped, as calling one would throw.
    if (beforeCommit) beforeCommit(*db);
    save.commit();
    return id;
}

std::optional<InvoiceModel> ItemBillStore::header(SqliteDatabase& db, qint64 id) {
    const std::vector<QVariantMap> master =
        db.query(QStringLiteral("SELECT * FROM invoice_master WHERE id = ? LIMIT 1"), {id});
    if (master.empty()) return std::nullopt;
    return InvoiceModel::fromMap(master.front());
}

// An unknown id and a bill without lines both give an empty vector; a caller who must tell them
// apart asks header first.
std::vector<QVariantMap> ItemBillStore::lineRows(SqliteDatabase& db, qint64 id) {
    return db.query(
        QStringLiteral("SELECT * FROM invoice_item_entries WHERE invoice_id = ? ORDER BY id"),
        {id});
}

std::vector<QVariantMap> ItemBillStore::chargeRows(SqliteDatabase& db, qint64 id) {
    return db.query(
        QStringLiteral("SELECT * FROM invoice_extra_charges WHERE invoice_id = ? ORDER BY id"),
        {id});
}

// The dates are yyyy-mm-dd text, so sorting them as text is sorting by calendar. The id settles
// the order within one day.
std::vector<QVariantMap> ItemBillStore::billsOf(SqliteDatabase& db, const QString& companyId,
                                                const QString& voucherType,
                                                const QString& accountCode) {
    return db.query(
        QStringLiteral("SELECT * FROM invoice_master WHERE company_id = ? AND voucher_type = ? "
                       "AND account_code = ? ORDER BY invoice_date DESC, id DESC"),
        {companyId, voucherType, accountCode});
}

// Built from up to four queries: the header, which decides whether there is a bill at all, then
// the lines, the charges and, for a purchase, the journal.
std::optional<ItemBill> ItemBillStore::read(SqliteDatabase& db, qint64 id) {
    std::optional<InvoiceModel> stored = header(db, id);
    if (!stored) return std::nullopt;
    ItemBill bill;
    bill.header = std::move(*stored);
    // The ids belong to the stored rows and not to the bill's content, so they are cleared here
    // and on each line.
    bill.header.id.reset();
    for (const QVariantMap& row : lineRows(db, id)) {
        InvoiceItemModel line = InvoiceItemModel::fromMap(row);
        line.id.reset();
        line.invoiceId.reset();
        bill.lines.push_back(std::move(line));
    }
    for (const QVariantMap& row : chargeRows(db, id))
        bill.charges.push_back({textOf(row.value(QStringLiteral("account_code"))),
                                textOf(row.value(QStringLiteral("description"))),
                                row.value(QStringLiteral("amount")).toDouble()});
    // Only a purchase carries one: the others are spared a look through the journals.
    if (bill.header.voucherType != QLatin1String("PURCHASE")) return bill;
    // The credit entry is the one that carries the TDS ledger, section and base amount; the debit
    // entry only repeats the amount against the party. With several matches the earliest journal's
    // first credit wins.
    const std::vector<QVariantMap> journal = db.query(
        QStringLiteral("SELECT j.voucher_no, j.narration, e.account_code, e.amount, "
                       "e.tds_section_code, e.tds_base_amount FROM "
                       "journal_master j JOIN journal_entries e ON e.journal_id = j.id WHERE "
                       "j.tds_against_invoice_id = ? AND j.company_id = ? AND e.entry_type = "
                       "'CREDIT' ORDER BY j.id, e.id LIMIT 1"),
        {id, bill.header.companyId});
    if (!journal.empty()) {
        const QVariantMap& j = journal.front();
        // The values are given by position, so they must follow the field order of BillTdsJournal.
        // The voucher number is the stored one, including any suffix added while saving.
        bill.tds = BillTdsJournal{j.value(QStringLiteral("amount")).toDouble(),
                                  textOf(j.value(QStringLiteral("account_code"))),
                                  textOf(j.value(QStringLiteral("narration"))),
                                  textOf(j.value(QStringLiteral("voucher_no"))),
                                  textOf(j.value(QStringLiteral("tds_section_code"))),
                                  j.value(QStringLiteral("tds_base_amount")).toDouble()};
    }
    return bill;
}

std::optional<QVariantMap> ItemBillStore::ledger(SqliteDatabase& db, const QString& companyId,
                                                 const QString& accountCode) {
    return AccountMasterStore::ledgerRow(db, companyId, accountCode);
}

}  // namespace orvanta
