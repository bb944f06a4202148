/*
 * Works out the double-entry lines that the stored bills, payments, contras and journals should
 * give, and derives balances, profit, open items and a list of faults from them. Money is turned
 * from rupees into whole paise as it is read, so sums and comparisons are exact. vouchers() is the
 * base: balances(), netProfit() and faults() call it and filter its result themselves. openItems()
 * instead reads bills and their clearances straight from the database. Nothing is cached, so each
 * call sees the database as it then stands.
 */
#include "books/books_count.h"

#include <QtCore/QSet>

#include "fakes/utf8_text.h"

#include <cmath>

#include "services/db/sqlite_database.h"

namespace orvanta::test {

namespace {

// The accounts a bill's derived lines go to, which receive no bill's ordinary lines.
const QSet<QString>& systemLedgers() {
    // vouchers() writes to these accounts itself, from a bill's totals, and gives no line to an
    // extra charge that names one of them.
    static const QSet<QString> codes = {
        s("ACC_SALES_LOCAL"), s("ACC_PURCHASE_LOCAL"), s("ACC_CGST_OUTPUT"),
        s("ACC_SGST_OUTPUT"), s("ACC_IGST_OUTPUT"),    s("ACC_CGST_INPUT"),
        s("ACC_SGST_INPUT"),  s("ACC_IGST_INPUT"),     s("ACC_ROUND_OFF")};
    return codes;
}

// Callers put the amount on one side and zero on the other. Zero and negative amounts are appended
// as they come; faults() reports the negative ones.
void add(std::vector<CountedLine>& lines, const QString& account, qint64 debit, qint64 credit) {
    lines.push_back({account, debit, credit});
}

}  // namespace

// Equal to credits() when the voucher balances, which faults() checks.
qint64 CountedVoucher::debits() const {
    qint64 sum = 0;
    for (const CountedLine& l : lines) sum += l.debit;
    return sum;
}
qint64 CountedVoucher::credits() const {
    qint64 sum = 0;
    for (const CountedLine& l : lines) sum += l.credit;
    return sum;
}

// Holds a reference to the database, which must outlive this object; the queries are bound to the
// one company given here.
BooksCount::BooksCount(SqliteDatabase& db, QString company) : db_(db), company_(std::move(company)) {}

// Rounds to the nearest paisa, since a product can fall just short: 19.99 * 100.0 is slightly
// below 1999, and cutting it off would give 1998.
qint64 BooksCount::paise(double rupees) { return std::llround(rupees * 100.0); }

// The sign is written separately because the whole part can be zero: -5 gives "-", "0" and "05",
// so "-0.05".
QString BooksCount::rupees(qint64 paise) {
    const qint64 whole = std::llabs(paise);
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// Returns the vouchers that are not cancelled, of any date, so callers apply their own period.
// Bills and notes come first, then payments and receipts, contras and journals, each kind in order
// of id.
std::vector<CountedVoucher> BooksCount::vouchers() const {
    std::vector<CountedVoucher> out;
    // Bills and notes.
    std::map<qint64, std::vector<std::pair<QString, qint64>>> charges;
    // The charges are read once for the whole company and looked up by bill id below. Those of
    // cancelled bills are read too, but never looked up, as the bill query leaves such bills out.
    for (const QVariantMap& row :
         db_.query(s("SELECT ec.invoice_id, ec.account_code, ec.amount FROM invoice_extra_charges "
                     "ec JOIN invoice_master im ON im.id = ec.invoice_id WHERE im.company_id = ?"),
                   {company_}))
        charges[row.value(s("invoice_id")).toLongLong()].emplace_back(
            row.value(s("account_code")).toString(), paise(row.value(s("amount")).toDouble()));
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_type, invoice_date, account_code, taxable_amount, cgst_total, "
               "sgst_total, igst_total, round_off, grand_total FROM invoice_master WHERE "
               "company_id = ? AND is_cancelled = 0 ORDER BY id"),
             {company_})) {
        CountedVoucher v;
        v.source = s("invoice_master");
        v.id = row.value(s("id")).toLongLong();
        v.type = row.value(s("voucher_type")).toString();
        v.date = row.value(s("invoice_date")).toString();
        // A type other than these four gets no party, charge, sales, purchase or tax line.
        const bool sale = v.type == QLatin1String("SALE");
        const bool purchase = v.type == QLatin1String("PURCHASE");
        const bool credit = v.type == QLatin1String("CREDIT_NOTE");
        const bool debitNote = v.type == QLatin1String("DEBIT_NOTE");
        const qint64 taxable = paise(row.value(s("taxable_amount")).toDouble());
        const qint64 grand = paise(row.value(s("grand_total")).toDouble());
        const qint64 roundOff = paise(row.value(s("round_off")).toDouble());
        const qint64 taxes[3] = {paise(row.value(s("cgst_total")).toDouble()),
                                 paise(row.value(s("sgst_total")).toDouble()),
                                 paise(row.value(s("igst_total")).toDouble())};
        const QString party = row.value(s("account_code")).toString();
        // The party takes the grand total.
        if (sale || debitNote) add(v.lines, party, grand, 0);
        else if (purchase || credit) add(v.lines, party, 0, grand);
        // Charges: to their own ledgers on a sale or a purchase; a note's give nothing.
        qint64 chargeSum = 0;
        for (const auto& [account, amount] : charges[v.id]) {
            // Summed with its sign and before the check below, so a charge that gets no line of
            // its own still reduces the sales or purchase line.
            chargeSum += amount;
            if (systemLedgers().contains(account)) continue;
            // A negative charge goes to the opposite side as a positive amount: -50.00 on a sale
            // is a debit of 50.00, not a credit of -50.00.
            const qint64 size = std::llabs(amount);
            if ((sale && amount > 0) || (purchase && amount < 0)) add(v.lines, account, 0, size);
            else if ((purchase && amount > 0) || (sale && amount < 0)) add(v.lines, account, size, 0);
        }
        // The taxable amount includes the charges, so sales gets the rest. A sale of 1000.00
        // taxable with 100.00 freight and 90.00 each of CGST and SGST debits the party 1180.00 and
        // credits freight 100.00, sales 900.00 and the taxes 180.00.
        if (sale) add(v.lines, s("ACC_SALES_LOCAL"), 0, taxable - chargeSum);
        // A note's charges have no lines, so its whole taxable amount goes to the sales account,
        // or to purchases for a debit note.
        if (credit) add(v.lines, s("ACC_SALES_LOCAL"), taxable, 0);
        if (purchase) add(v.lines, s("ACC_PURCHASE_LOCAL"), taxable - chargeSum, 0);
        if (debitNote) add(v.lines, s("ACC_PURCHASE_LOCAL"), 0, taxable);
        static const char* const output[3] = {"ACC_CGST_OUTPUT", "ACC_SGST_OUTPUT",
                                              "ACC_IGST_OUTPUT"};
        static const char* const input[3] = {"ACC_CGST_INPUT", "ACC_SGST_INPUT", "ACC_IGST_INPUT"};
        for (int i = 0; i < 3; ++i) {
            // A tax the bill does not carry gives no line, so a bill with CGST and SGST has none
            // for IGST.
            if (taxes[i] <= 0) continue;
            if (sale) add(v.lines, s(output[i]), 0, taxes[i]);
            if (credit) add(v.lines, s(output[i]), taxes[i], 0);
            if (purchase) add(v.lines, s(input[i]), taxes[i], 0);
            if (debitNote) add(v.lines, s(input[i]), 0, taxes[i]);
        }
        if (roundOff != 0) {
            // The rounding goes opposite the party when it raises the total. A sale whose parts
            // come to 1180.40 with a round-off of -0.40 debits the party 1180.00, so the missing
            // 0.40 is a debit here. Purchases and credit notes are the mirror image.
            const bool creditWhenUp = sale || debitNote;
            const bool up = roundOff > 0;
            const qint64 size = std::llabs(roundOff);
            if (creditWhenUp == up) add(v.lines, s("ACC_ROUND_OFF"), 0, size);
            else add(v.lines, s("ACC_ROUND_OFF"), size, 0);
        }
        out.push_back(std::move(v));
    }

    // Payments and receipts with their further lines.
    std::map<qint64, std::vector<std::tuple<QString, qint64, bool>>> extras;
    // Further lines by voucher id, each with its account, amount and whether it belongs to the
    // bank side; any other value of line_side counts as the party's side.
    for (const QVariantMap& row : db_.query(
             s("SELECT x.payment_voucher_id, x.account_code, x.amount, x.line_side FROM "
               "payment_voucher_extra_lines x JOIN payment_voucher_master pv ON pv.id = "
               "x.payment_voucher_id WHERE pv.company_id = ?"),
             {company_}))
        extras[row.value(s("payment_voucher_id")).toLongLong()].emplace_back(
            row.value(s("account_code")).toString(), paise(row.value(s("amount")).toDouble()),
            row.value(s("line_side")).toString() == QLatin1String("BANK"));
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_type, voucher_date, account_code, bank_cash_account_code, "
               "total_amount FROM payment_voucher_master WHERE company_id = ? AND is_cancelled = "
               "0 ORDER BY id"),
             {company_})) {
        CountedVoucher v;
        v.source = s("payment_voucher_master");
        v.id = row.value(s("id")).toLongLong();
        v.type = row.value(s("voucher_type")).toString();
        v.date = row.value(s("voucher_date")).toString();
        // Any type other than PAYMENT is treated as a receipt.
        const bool payment = v.type == QLatin1String("PAYMENT");
        const qint64 total = paise(row.value(s("total_amount")).toDouble());
        // Further lines are shares of the voucher's total, not additions to it, so what each side
        // has given away is summed here and taken off its main account below.
        qint64 bankSide = 0, mainSide = 0;
        for (const auto& [account, amount, bank] : extras[v.id]) {
            (bank ? bankSide : mainSide) += amount;
            // True for a party-side line of a payment and a bank-side line of a receipt, which are
            // debits; the other two cases are credits.
            if (payment == !bank) add(v.lines, account, amount, 0);
            else add(v.lines, account, 0, amount);
        }
        const QString party = row.value(s("account_code")).toString();
        const QString bank = row.value(s("bank_cash_account_code")).toString();
        if (payment) {
            // With a total of 1000.00, a party-side line of 200.00 and a bank-side line of 50.00,
            // the party is debited 800.00 and the bank credited 950.00, so both sides come to
            // 1000.00.
            add(v.lines, party, total - mainSide, 0);
            add(v.lines, bank, 0, total - bankSide);
        } else {
            add(v.lines, party, 0, total - mainSide);
            add(v.lines, bank, total - bankSide, 0);
        }
        out.push_back(std::move(v));
    }

    // Both lines take the same total, so a contra always balances.
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_date, dr_account_code, cr_account_code, total_amount FROM "
               "contra_voucher_master WHERE company_id = ? AND is_cancelled = 0 ORDER BY id"),
             {company_})) {
        CountedVoucher v;
        v.source = s("contra_voucher_master");
        v.id = row.value(s("id")).toLongLong();
        v.type = s("CONTRA");
        v.date = row.value(s("voucher_date")).toString();
        const qint64 total = paise(row.value(s("total_amount")).toDouble());
        add(v.lines, row.value(s("dr_account_code")).toString(), total, 0);
        add(v.lines, row.value(s("cr_account_code")).toString(), 0, total);
        out.push_back(std::move(v));
    }

    // The query gives one row per entry, and the map gathers the rows of one journal into one
    // voucher. A journal without entries has no row and so no voucher.
    std::map<qint64, CountedVoucher> journals;
    for (const QVariantMap& row : db_.query(
             s("SELECT jm.id, jm.voucher_date, je.account_code, je.entry_type, je.amount FROM "
               "journal_entries je JOIN journal_master jm ON jm.id = je.journal_id WHERE "
               "jm.company_id = ? AND jm.is_cancelled = 0 ORDER BY jm.id, je.id"),
             {company_})) {
        CountedVoucher& v = journals[row.value(s("id")).toLongLong()];
        v.source = s("journal_master");
        v.id = row.value(s("id")).toLongLong();
        v.type = s("JOURNAL");
        v.date = row.value(s("voucher_date")).toString();
        const qint64 amount = paise(row.value(s("amount")).toDouble());
        // An entry type other than DEBIT is booked as a credit.
        if (row.value(s("entry_type")).toString() == QLatin1String("DEBIT"))
            add(v.lines, row.value(s("account_code")).toString(), amount, 0);
        else
            add(v.lines, row.value(s("account_code")).toString(), 0, amount);
    }
    // The map runs in order of id, as the other kinds do.
    for (auto& [id, v] : journals) out.push_back(std::move(v));
    return out;
}

// Balances at the end of toDate, debit positive and credit negative, with the opening balances
// taken in whatever the date. An account that has lines but no ledger row still appears, starting
// from zero.
std::map<QString, qint64> BooksCount::balances(const QString& toDate) const {
    std::map<QString, qint64> out;
    for (const QVariantMap& row :
         db_.query(s("SELECT account_code, opening_balance FROM ledgers WHERE company_id = ?"),
                   {company_}))
        out[row.value(s("account_code")).toString()] +=
            paise(row.value(s("opening_balance")).toDouble());
    for (const CountedVoucher& v : vouchers()) {
        // Dates are compared as text, which matches the calendar only for the yyyy-MM-dd form.
        if (v.date > toDate) continue;
        for (const CountedLine& l : v.lines) out[l.account] += l.debit - l.credit;
    }
    return out;
}

// Credits less debits over the profit and loss accounts, both end dates included: a profit is
// positive, a loss negative. Opening balances play no part.
qint64 BooksCount::netProfit(const QString& fromDate, const QString& toDate) const {
    // The ledgers under each group of the account, its subgroups' too.
    QSet<QString> accounts;
    // The recursion walks from the listed groups down to their subgroups. UNION, unlike UNION ALL,
    // drops groups already found, so it ends even if groups refer to each other in a circle.
    for (const QVariantMap& row : db_.query(
             s("WITH RECURSIVE under(code) AS (SELECT group_code FROM account_groups WHERE "
               "company_id = ?1 AND group_code IN ('GRP_PURCHASE', 'GRP_SALES', "
               "'GRP_DIRECT_EXPENSE', 'GRP_DIRECT_INCOME', 'GRP_INDIRECT_EXPENSE', "
               "'GRP_DEPRECIATION', 'GRP_INDIRECT_INCOME', 'GRP_CAPITAL_GAINS') UNION SELECT "
               "g.group_code FROM account_groups g JOIN under u ON g.under_group_code = u.code "
               "WHERE g.company_id = ?1) SELECT account_code FROM ledgers WHERE company_id = ?1 "
               "AND group_code IN (SELECT code FROM under)"),
             {company_}))
        accounts.insert(row.value(s("account_code")).toString());
    // These two are decided by account, not by group: the stock adjustment stays out even when its
    // group is listed, and the round-off counts wherever it is grouped. Being a set, it holds the
    // round-off once in either case.
    accounts.remove(s("ACC_STOCK_ADJUSTMENT"));
    accounts.insert(s("ACC_ROUND_OFF"));
    qint64 result = 0;
    for (const CountedVoucher& v : vouchers()) {
        if (v.date < fromDate || v.date > toDate) continue;
        for (const CountedLine& l : v.lines)
            if (accounts.contains(l.account)) result += l.credit - l.debit;
    }
    return result;
}

// What is still open per bill id on `date`, in paise: bills positive, notes negative. A bill of
// 500.00 with 200.00 cleared gives 30000, an untouched note of 500.00 gives -50000.
std::map<qint64, qint64> BooksCount::openItems(const QString& party, bool debtor,
                                               const QString& date) const {
    std::map<qint64, qint64> out;
    const QString bill = debtor ? s("SALE") : s("PURCHASE");
    const QString note = debtor ? s("CREDIT_NOTE") : s("DEBIT_NOTE");
    // Clearances count only when their payment is not cancelled and is dated no later than `date`.
    // The date is bound twice, first for the payments and last for the bills.
    for (const QVariantMap& row : db_.query(
             s("SELECT im.id, im.voucher_type, im.grand_total, (SELECT COALESCE(SUM(c.amount_cleared), "
               "0) FROM payment_clearance_entries c JOIN payment_voucher_master pv ON pv.id = "
               "c.payment_voucher_id WHERE c.against_invoice_id = im.id AND pv.is_cancelled = 0 "
               "AND pv.voucher_date <= ?) AS cleared FROM invoice_master im WHERE im.company_id "
               "= ? AND im.account_code = ? AND im.is_cancelled = 0 AND im.voucher_type IN (?, "
               "?) AND im.invoice_date <= ?"),
             {date, company_, party, bill, note, date})) {
        // A bill cleared beyond its total is held at zero and then left out, like one that is
        // fully settled.
        const qint64 due = std::max<qint64>(
            0, paise(row.value(s("grand_total")).toDouble()) -
                   paise(row.value(s("cleared")).toDouble()));
        if (due < 1) continue;
        const bool isNote = row.value(s("voucher_type")).toString() == note;
        out[row.value(s("id")).toLongLong()] = isNote ? -due : due;
    }
    return out;
}

// An empty list means that no check here found anything. Cancelled bills, vouchers and notes are
// not examined.
QStringList BooksCount::faults() const {
    QStringList out;
    for (const CountedVoucher& v : vouchers()) {
        const QString name = QStringLiteral("%1 %2 (%3)").arg(v.source).arg(v.id).arg(v.type);
        if (v.debits() != v.credits())
            out << name + QStringLiteral(": debits %1, credits %2")
                              .arg(rupees(v.debits()), rupees(v.credits()));
        // A side can turn negative although the voucher balances: a sale of 100.00 taxable with a
        // charge of 120.00 leaves a credit of -20.00 for sales.
        for (const CountedLine& l : v.lines)
            if (l.debit < 0 || l.credit < 0)
                out << name + QStringLiteral(": %1 takes %2 Dr %3 Cr")
                                  .arg(l.account, rupees(l.debit), rupees(l.credit));
    }
    // Checked on the stored amounts, so the bill is named even when its derived lines balance.
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_type, taxable_amount, grand_total FROM invoice_master WHERE "
               "company_id = ? AND is_cancelled = 0 AND (taxable_amount < 0 OR grand_total < 0)"),
             {company_}))
        out << QStringLiteral("invoice_master %1 (%2): taxable %3, total %4")
                   .arg(row.value(s("id")).toLongLong())
                   .arg(row.value(s("voucher_type")).toString(),
                        rupees(paise(row.value(s("taxable_amount")).toDouble())),
                        rupees(paise(row.value(s("grand_total")).toDouble())));
    // The side of an entry is given by its type, so the amount itself has to be above zero.
    for (const QVariantMap& row : db_.query(
             s("SELECT je.journal_id, je.account_code, je.amount FROM journal_entries je JOIN "
               "journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? AND "
               "jm.is_cancelled = 0 AND je.amount <= 0"),
             {company_}))
        out << QStringLiteral("journal_master %1: %2 of %3")
                   .arg(row.value(s("journal_id")).toLongLong())
                   .arg(row.value(s("account_code")).toString(),
                        rupees(paise(row.value(s("amount")).toDouble())));
    // The standing notes of each standing bill, against what the bill had.
    const char* const figures[] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total",
                                   "grand_total"};
    // EXISTS picks a bill once, however many notes refer to it.
    for (const QVariantMap& bill : db_.query(
             s("SELECT b.id, b.taxable_amount, b.cgst_total, b.sgst_total, b.igst_total, "
               "b.grand_total FROM invoice_master b WHERE b.company_id = ? AND b.is_cancelled = "
               "0 AND EXISTS (SELECT 1 FROM invoice_master n WHERE n.original_invoice_id = b.id "
               "AND n.is_cancelled = 0)"),
             {company_})) {
        const qint64 id = bill.value(s("id")).toLongLong();
        const auto notes = db_.query(
            s("SELECT taxable_amount, cgst_total, sgst_total, igst_total, grand_total FROM "
              "invoice_master WHERE original_invoice_id = ? AND is_cancelled = 0"),
            {id});
        for (const char* figure : figures) {
            // The notes are added up together, figure by figure, since each may fit the bill
            // alone: notes of 600.00 and 500.00 take 1100.00 from a bill of 1000.00.
            qint64 taken = 0;
            for (const QVariantMap& n : notes) taken += paise(n.value(s(figure)).toDouble());
            const qint64 had = paise(bill.value(s(figure)).toDouble());
            // Equality passes, because notes may take back a bill in full.
            if (taken > had)
                out << QStringLiteral("invoice_master %1: its notes take %2 of %3, it had %4")
                           .arg(id)
                           .arg(rupees(taken), s(figure), rupees(had));
        }
    }
    return out;
}

}  // namespace orvanta::test
