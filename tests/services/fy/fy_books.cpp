/*
 * Writes accounting rows for one company straight into its SQLite tables and reads back row
 * counts. The company id given at construction goes into the years, ledgers, vouchers, opening
 * bills and clearing dates, while clearances, extra lines and journal entries reach it through
 * their parent's id. Methods that add a voucher return its new row id, and tests hand that id to
 * the calls that hang something on it, so a parent has to be written before its children. Amounts
 * are stored as given, with no totals worked out or compared.
 */
#include "fy_books.h"

#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"

using namespace Qt::Literals::StringLiterals;

namespace orvanta::test {

// The database is held by reference and has to outlive this object.
FyBooks::FyBooks(SqliteDatabase& db, QString companyId) : db_(db), company_(std::move(companyId)) {}

void FyBooks::seedChart() { DefaultAccountsData::seedCompany(db_, company_); }

// A year is named by the calendar year it starts in: 2024 is stored as 2024-04-01 to 2025-03-31.
// The insert leaves the other years' flags alone, so a test that wants a single active year must
// pass `active` for one year.
void FyBooks::year(int startYear, bool active, bool closed) {
    db_.execute(u"INSERT INTO financial_years (company_id, fy_start_year, start_date, end_date, "
                u"is_active, is_closed) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {company_, startYear, QString(QString::number(startYear) + u"-04-01"_s),
                 QString(QString::number(startYear + 1) + u"-03-31"_s), active ? 1 : 0,
                 closed ? 1 : 0});
}

void FyBooks::ledger(const QString& code, const QString& name, const QString& group,
                     double opening) {
    // The one name fills both name_en and name_hi, so reports in either language show the same
    // text.
    db_.execute(u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                u"opening_balance) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {company_, code, name, name, group, opening});
}

qint64 FyBooks::bill(const QString& type, const QString& no, const QString& date,
                     const QString& party, double total, bool cancelled,
                     std::optional<qint64> originalInvoiceId) {
    // Both state codes are '03' and the three tax totals are literal zeros, so `total` can be
    // bound twice: a bill of 500 has taxable_amount 500 and grand_total 500. Without an original
    // invoice the link is bound as NULL, not 0.
    db_.execute(u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
                u"account_code, company_state_code, customer_state_code, supply_type, "
                u"original_invoice_id, taxable_amount, cgst_total, sgst_total, igst_total, "
                u"grand_total, is_cancelled) VALUES (?, ?, ?, ?, ?, '03', '03', 'B2B', ?, ?, 0, "
                u"0, 0, ?, ?)"_s,
                {company_, type, no, date, party,
                 originalInvoiceId ? QVariant(*originalInvoiceId) : QVariant(), total, total,
                 cancelled ? 1 : 0});
    // Read directly after the insert, because the next insert on this connection would replace the
    // value.
    return db_.lastInsertRowId();
}

qint64 FyBooks::payment(const QString& type, const QString& no, const QString& date,
                        const QString& party, const QString& bank, double total,
                        const QVariant& instNo, bool cancelled) {
    // This writes the master row alone. What the payment settles is added afterwards through
    // clearance or onAccount, using the returned id.
    db_.execute(u"INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, "
                u"voucher_date, account_code, bank_cash_account_code, total_amount, inst_no, "
                u"is_cancelled) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {company_, type, no, date, party, bank, total, instNo, cancelled ? 1 : 0});
    return db_.lastInsertRowId();
}

qint64 FyBooks::clearance(qint64 paymentId, const QString& column, qint64 againstId,
                          double amount, const QVariant& refNo, const QVariant& refDate,
                          const QVariant& drCr) {
    // Gives `againstId` to the one link column whose name equals `column` and NULL to the rest.
    // With "against_journal_id" and 7 the four links become NULL, NULL, NULL, 7. The name must
    // match exactly, or all four stay NULL on an ADJUSTMENT row.
    auto link = [&](const char* name) {
        return column == QLatin1String(name) ? QVariant(againstId) : QVariant();
    };
    // An empty `column` matches no link, so an ON_ACCOUNT row ignores `againstId`; that is why
    // onAccount can pass 0.
    db_.execute(u"INSERT INTO payment_clearance_entries (payment_voucher_id, clearance_type, "
                u"against_invoice_id, against_clearance_id, against_opening_bill_id, "
                u"against_journal_id, ref_no, ref_date, dr_cr, amount_cleared) "
                u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {paymentId, column.isEmpty() ? u"ON_ACCOUNT"_s : u"ADJUSTMENT"_s,
                 link("against_invoice_id"), link("against_clearance_id"),
                 link("against_opening_bill_id"), link("against_journal_id"), refNo, refDate,
                 drCr, amount});
    return db_.lastInsertRowId();
}

qint64 FyBooks::extraLine(qint64 paymentId, const QString& account, double amount,
                          const QString& side) {
    db_.execute(u"INSERT INTO payment_voucher_extra_lines (payment_voucher_id, account_code, "
                u"amount, line_side) VALUES (?, ?, ?, ?)"_s,
                {paymentId, account, amount, side});
    return db_.lastInsertRowId();
}

qint64 FyBooks::journal(const QString& no, const QString& date,
                        const std::vector<JournalLine>& lines, const QVariant& partyBillNo,
                        const QVariant& tdsAgainstInvoice, bool cancelled) {
    db_.execute(u"INSERT INTO journal_master (company_id, voucher_no, voucher_date, is_cancelled, "
                u"party_bill_no, tds_against_invoice_id) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {company_, no, date, cancelled ? 1 : 0, partyBillNo, tdsAgainstInvoice});
    // Kept before the loop, since inserting the entries moves the last row id away from the master
    // row.
    const qint64 id = db_.lastInsertRowId();
    // Debits and credits are not compared, and an empty list leaves a journal with no entries.
    for (const JournalLine& line : lines)
        db_.execute(u"INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) "
                    u"VALUES (?, ?, ?, ?)"_s,
                    {id, line.account, line.entryType, line.amount});
    return id;
}

qint64 FyBooks::contra(const QString& no, const QString& date, const QString& drAccount,
                       const QString& crAccount, double amount) {
    db_.execute(u"INSERT INTO contra_voucher_master (company_id, voucher_no, voucher_date, "
                u"dr_account_code, cr_account_code, total_amount) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {company_, no, date, drAccount, crAccount, amount});
    return db_.lastInsertRowId();
}

qint64 FyBooks::openingBill(const QString& party, const QVariant& ref, const QString& date,
                            double amount, const QString& drCr) {
    db_.execute(u"INSERT INTO opening_balance_bills (company_id, account_code, bill_ref, "
                u"bill_date, amount, dr_cr) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {company_, party, ref, date, amount, drCr});
    return db_.lastInsertRowId();
}

void FyBooks::cleared(const QString& bank, const QString& srcTable, qint64 srcId,
                      const QString& date) {
    // Row ids repeat between tables, so the table name and the id are needed together to point at
    // one voucher.
    db_.execute(u"INSERT INTO bank_reconciliation_status (company_id, bank_account_code, "
                u"src_table, src_id, clr_date) VALUES (?, ?, ?, ?, ?)"_s,
                {company_, bank, srcTable, srcId, date});
}

int FyBooks::count(const QString& table, const QString& where, const QVariantList& args) const {
    // A table name cannot be a bound parameter, so it is quoted as an identifier, while `where` is
    // pasted in as it stands and its placeholders take `args` in order. No company filter is
    // added; a test that needs one puts it in `where`.
    const QString sql = u"SELECT COUNT(*) FROM "_s + quoteIdentifier(table) +
                        (where.isEmpty() ? QString() : u" WHERE "_s + where);
    // COUNT(*) gives one row even when nothing matches, so the result is dereferenced without a
    // check.
    return db_.scalar(sql, args)->toInt();
}

}  // namespace orvanta::test
