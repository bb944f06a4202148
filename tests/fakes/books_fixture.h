/*
 * Turns small specs into rows of the voucher, ledger and year tables, with plain SQL and no checks
 * of its own. A Books object ties the writers to one database and one company, and by default
 * seeds that company's chart of accounts first. Writers with child rows insert the parent, take
 * its id and hang the children on it; that id can then be passed on, for example from payment() to
 * clearance(). Totals, tax splits and balanced sides are the caller's work.
 */
#pragma once
// A company's books written straight into the voucher tables, for the tests of the engines that
// read them. Every writer returns the new row's id.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <tuple>
#include <utility>
#include <vector>

#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test {

// The amounts are stored as given and nothing is added up. With 200000 taxable and 18000 each of
// cgst and sgst, the caller must set grand to 236000 itself; the same goes for round-off and
// charges.
struct BillSpec {
    QString type = QStringLiteral("SALE");
    QString no;
    QString date;
    QString party;
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double roundOff = 0;
    double grand = 0;
    std::vector<std::pair<QString, double>> charges{};  // account, amount
    bool cancelled = false;
};

struct ExtraLine {
    QString account;
    double amount;
    QString side;  // "MAIN" or "BANK"
};

// `total` goes into the master row as it stands, and `extras` become rows of their own without
// changing it.
struct PaymentSpec {
    QString type = QStringLiteral("PAYMENT");
    QString no;
    QString date;
    QString party;
    QString bank = QStringLiteral("ACC_CASH");
    double total = 0;
    std::vector<ExtraLine> extras{};
    bool cancelled = false;
};

struct JournalLine {
    QString account;
    QString entryType;  // "DEBIT" or "CREDIT"
    double amount;
};

// The lines should balance, as in a debit of 120000 to one account and a credit of 120000 to
// another; journal() does not check it. The QVariant fields stay empty unless a test needs them.
struct JournalSpec {
    QString no;
    QString date;
    QVariant narration{};
    std::vector<JournalLine> lines{};
    bool cancelled = false;
    QVariant partyBillNo{};
    QVariant tdsAgainstInvoice{};
    QVariant tdsAgainstJournal{};
};

class Books {
public:
    explicit Books(SqliteDatabase& db, QString companyId = QStringLiteral("OVCOMP001"),
                   bool seed = true)
        : db_(db), company_(std::move(companyId)) {
        // Uses company_, since companyId has been moved from by now. Pass seed as false to leave
        // the chart as it is, for instance when another Books has already seeded the same company.
        if (seed) DefaultAccountsData::seedCompany(db_, company_);
    }

    SqliteDatabase& db() { return db_; }
    const QString& company() const { return company_; }

    // `opening` carries its side in its sign: debit is positive and credit negative, so a capital
    // of 5,00,000 Cr is -500000. The one name fills both language columns.
    void ledger(const QString& code, const QString& name, const QString& group,
                double opening = 0) {
        db_.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                                   "group_code, opening_balance) VALUES (?, ?, ?, ?, ?, ?)"),
                    {company_, code, name, name, group, opening});
    }

    // Both state codes are '03' and the supply type is 'B2B' whatever the spec says; the kind of
    // tax shows only in the cgst, sgst and igst amounts.
    qint64 bill(const BillSpec& b) {
        db_.execute(QStringLiteral(
                        "INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                        "invoice_date, account_code, company_state_code, customer_state_code, "
                        "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                        "round_off, grand_total, is_cancelled) "
                        "VALUES (?, ?, ?, ?, ?, '03', '03', 'B2B', ?, ?, ?, ?, ?, ?, ?)"),
                    {company_, b.type, b.no, b.date, b.party, b.taxable, b.cgst, b.sgst, b.igst,
                     b.roundOff, b.grand, b.cancelled ? 1 : 0});
        // Read before the charges are written, because each further insert changes the last row
        // id.
        const qint64 id = db_.lastInsertRowId();
        for (const auto& [account, amount] : b.charges) {
            db_.execute(QStringLiteral("INSERT INTO invoice_extra_charges (invoice_id, account_code, "
                                       "amount) VALUES (?, ?, ?)"),
                        {id, account, amount});
        }
        return id;
    }

    qint64 payment(const PaymentSpec& p) {
        db_.execute(QStringLiteral("INSERT INTO payment_voucher_master (company_id, voucher_type, "
                                   "voucher_no, voucher_date, account_code, "
                                   "bank_cash_account_code, total_amount, is_cancelled) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {company_, p.type, p.no, p.date, p.party, p.bank, p.total,
                     p.cancelled ? 1 : 0});
        // Taken now for the same reason as in bill(): the extra lines below are inserts too.
        const qint64 id = db_.lastInsertRowId();
        for (const ExtraLine& x : p.extras) {
            db_.execute(QStringLiteral("INSERT INTO payment_voucher_extra_lines "
                                       "(payment_voucher_id, account_code, amount, line_side) "
                                       "VALUES (?, ?, ?, ?)"),
                        {id, x.account, x.amount, x.side});
        }
        return id;
    }

    // A clearance row of a payment or receipt; `column` names what it points at
    // ("against_invoice_id", ...), empty for an on-account row.
    qint64 clearance(qint64 paymentId, const QString& type, const QString& column, qint64 target,
                     double amount, const QVariant& drCr = QVariant(),
                     const QString& refNo = QString(), const QString& refDate = QString()) {
        // An on-account row still needs a column name for the statement, so it borrows
        // against_invoice_id and binds an empty value there; `target` is then ignored.
        const QString col = column.isEmpty() ? QStringLiteral("against_invoice_id") : column;
        // A column name cannot be bound as a parameter, so it is joined into the SQL text.
        // `column` must therefore be the exact name of a column of this table.
        db_.execute(QStringLiteral("INSERT INTO payment_clearance_entries (payment_voucher_id, "
                                   "clearance_type, ") +
                        col +
                        QStringLiteral(", ref_no, ref_date, dr_cr, amount_cleared) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {paymentId, type, column.isEmpty() ? QVariant() : QVariant(target), refNo,
                     refDate, drCr, amount});
        return db_.lastInsertRowId();
    }

    qint64 journal(const JournalSpec& j) {
        db_.execute(QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, "
                                   "voucher_date, narration, is_cancelled, party_bill_no, "
                                   "tds_against_invoice_id, tds_against_journal_id) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {company_, j.no, j.date, j.narration, j.cancelled ? 1 : 0, j.partyBillNo,
                     j.tdsAgainstInvoice, j.tdsAgainstJournal});
        // The parent id has to be kept before the loop, whose inserts replace the last row id.
        const qint64 id = db_.lastInsertRowId();
        for (const JournalLine& l : j.lines) {
            db_.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                       "entry_type, amount) VALUES (?, ?, ?, ?)"),
                        {id, l.account, l.entryType, l.amount});
        }
        return id;
    }

    // One amount serves both sides. The debit account comes before the credit account, and
    // swapping them reverses the transfer without any error.
    qint64 contra(const QString& no, const QString& date, const QString& dr, const QString& cr,
                  double amount, bool cancelled = false) {
        db_.execute(QStringLiteral("INSERT INTO contra_voucher_master (company_id, voucher_no, "
                                   "voucher_date, dr_account_code, cr_account_code, total_amount, "
                                   "is_cancelled) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {company_, no, date, dr, cr, amount, cancelled ? 1 : 0});
        return db_.lastInsertRowId();
    }

    // The side is passed separately in `drCr`, unlike in ledger(), where the sign of the opening
    // tells it.
    qint64 openingBill(const QString& party, const QVariant& ref, const QString& date,
                       double amount, const QString& drCr) {
        db_.execute(QStringLiteral("INSERT INTO opening_balance_bills (company_id, account_code, "
                                   "bill_ref, bill_date, amount, dr_cr) VALUES (?, ?, ?, ?, ?, ?)"),
                    {company_, party, ref, date, amount, drCr});
        return db_.lastInsertRowId();
    }

    qint64 openingBankItem(const QString& bank, const QString& type, const QString& ref,
                           const QString& date, double amount) {
        db_.execute(QStringLiteral("INSERT INTO opening_balance_bank_items (company_id, "
                                   "account_code, item_type, ref_no, ref_date, amount) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {company_, bank, type, ref, date, amount});
        return db_.lastInsertRowId();
    }

    // The year runs from April to March: 2025 gives 2025-04-01 to 2026-03-31. Other rows are not
    // touched, so marking a second year active leaves the first one active as well.
    void year(int startYear, bool active, bool closed = false) {
        db_.execute(QStringLiteral("INSERT INTO financial_years (company_id, fy_start_year, "
                                   "start_date, end_date, is_active, is_closed) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {company_, startYear, QString(QString::number(startYear) + QStringLiteral("-04-01")),
                     QString(QString::number(startYear + 1) + QStringLiteral("-03-31")), active ? 1 : 0,
                     closed ? 1 : 0});
    }

private:
    // Only a reference, so the database must outlive this object.
    SqliteDatabase& db_;
    QString company_;
};

}  // namespace orvanta::test
