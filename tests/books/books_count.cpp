#include "books/books_count.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "fakes/utf8_text.h"

#include <algorithm>
#include <cmath>

#include "services/db/sqlite_database.h"

namespace orvanta::test {

namespace {

// The accounts a bill's derived lines go to, which receive no bill's ordinary lines.
const QSet<QString>& systemLedgers() {
    static const QSet<QString> codes = {
        s("ACC_SALES_LOCAL"), s("ACC_PURCHASE_LOCAL"), s("ACC_CGST_OUTPUT"),
        s("ACC_SGST_OUTPUT"), s("ACC_IGST_OUTPUT"),    s("ACC_CGST_INPUT"),
        s("ACC_SGST_INPUT"),  s("ACC_IGST_INPUT"),     s("ACC_ROUND_OFF")};
    return codes;
}

void add(std::vector<CountedLine>& lines, const QString& account, qint64 debit, qint64 credit) {
    lines.push_back({account, debit, credit});
}

}  // namespace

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

BooksCount::BooksCount(SqliteDatabase& db, QString company) : db_(db), company_(std::move(company)) {}

qint64 BooksCount::paise(double rupees) { return std::llround(rupees * 100.0); }

QString BooksCount::rupees(qint64 paise) {
    const qint64 whole = std::llabs(paise);
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

std::vector<CountedVoucher> BooksCount::vouchers() const {
    return vouchers(false);
}

std::vector<CountedVoucher> BooksCount::vouchers(bool withCancelled) const {
    std::vector<CountedVoucher> out;
    // Cancelled ones too when asked: "is_cancelled = 0 OR ?" with the flag bound.
    const QVariant all = withCancelled ? 1 : 0;
    // Bills and notes.
    std::map<qint64, std::vector<std::pair<QString, qint64>>> charges;
    for (const QVariantMap& row :
         db_.query(s("SELECT ec.invoice_id, ec.account_code, ec.amount FROM invoice_extra_charges "
                     "ec JOIN invoice_master im ON im.id = ec.invoice_id WHERE im.company_id = ?"),
                   {company_}))
        charges[row.value(s("invoice_id")).toLongLong()].emplace_back(
            row.value(s("account_code")).toString(), paise(row.value(s("amount")).toDouble()));
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_type, invoice_date, account_code, taxable_amount, cgst_total, "
               "sgst_total, igst_total, round_off, grand_total, is_cancelled FROM invoice_master "
               "WHERE company_id = ? AND (is_cancelled = 0 OR ?) ORDER BY id"),
             {company_, all})) {
        CountedVoucher v;
        v.source = s("invoice_master");
        v.id = row.value(s("id")).toLongLong();
        v.cancelled = row.value(s("is_cancelled")).toInt() == 1;
        v.type = row.value(s("voucher_type")).toString();
        v.date = row.value(s("invoice_date")).toString();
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
            chargeSum += amount;
            if (systemLedgers().contains(account)) continue;
            const qint64 size = std::llabs(amount);
            if ((sale && amount > 0) || (purchase && amount < 0)) add(v.lines, account, 0, size);
            else if ((purchase && amount > 0) || (sale && amount < 0)) add(v.lines, account, size, 0);
        }
        if (sale) add(v.lines, s("ACC_SALES_LOCAL"), 0, taxable - chargeSum);
        if (credit) add(v.lines, s("ACC_SALES_LOCAL"), taxable, 0);
        if (purchase) add(v.lines, s("ACC_PURCHASE_LOCAL"), taxable - chargeSum, 0);
        if (debitNote) add(v.lines, s("ACC_PURCHASE_LOCAL"), 0, taxable);
        static const char* const output[3] = {"ACC_CGST_OUTPUT", "ACC_SGST_OUTPUT",
                                              "ACC_IGST_OUTPUT"};
        static const char* const input[3] = {"ACC_CGST_INPUT", "ACC_SGST_INPUT", "ACC_IGST_INPUT"};
        for (int i = 0; i < 3; ++i) {
            if (taxes[i] <= 0) continue;
            if (sale) add(v.lines, s(output[i]), 0, taxes[i]);
            if (credit) add(v.lines, s(output[i]), taxes[i], 0);
            if (purchase) add(v.lines, s(input[i]), taxes[i], 0);
            if (debitNote) add(v.lines, s(input[i]), 0, taxes[i]);
        }
        if (roundOff != 0) {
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
               "total_amount, is_cancelled FROM payment_voucher_master WHERE company_id = ? AND "
               "(is_cancelled = 0 OR ?) ORDER BY id"),
             {company_, all})) {
        CountedVoucher v;
        v.source = s("payment_voucher_master");
        v.id = row.value(s("id")).toLongLong();
        v.cancelled = row.value(s("is_cancelled")).toInt() == 1;
        v.type = row.value(s("voucher_type")).toString();
        v.date = row.value(s("voucher_date")).toString();
        const bool payment = v.type == QLatin1String("PAYMENT");
        const qint64 total = paise(row.value(s("total_amount")).toDouble());
        qint64 bankSide = 0, mainSide = 0;
        for (const auto& [account, amount, bank] : extras[v.id]) {
            (bank ? bankSide : mainSide) += amount;
            if (payment == !bank) add(v.lines, account, amount, 0);
            else add(v.lines, account, 0, amount);
        }
        const QString party = row.value(s("account_code")).toString();
        const QString bank = row.value(s("bank_cash_account_code")).toString();
        if (payment) {
            add(v.lines, party, total - mainSide, 0);
            add(v.lines, bank, 0, total - bankSide);
        } else {
            add(v.lines, party, 0, total - mainSide);
            add(v.lines, bank, total - bankSide, 0);
        }
        out.push_back(std::move(v));
    }

    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_date, dr_account_code, cr_account_code, total_amount, "
               "is_cancelled FROM contra_voucher_master WHERE company_id = ? AND (is_cancelled = 0 "
               "OR ?) ORDER BY id"),
             {company_, all})) {
        CountedVoucher v;
        v.source = s("contra_voucher_master");
        v.id = row.value(s("id")).toLongLong();
        v.cancelled = row.value(s("is_cancelled")).toInt() == 1;
        v.type = s("CONTRA");
        v.date = row.value(s("voucher_date")).toString();
        const qint64 total = paise(row.value(s("total_amount")).toDouble());
        add(v.lines, row.value(s("dr_account_code")).toString(), total, 0);
        add(v.lines, row.value(s("cr_account_code")).toString(), 0, total);
        out.push_back(std::move(v));
    }

    std::map<qint64, CountedVoucher> journals;
    for (const QVariantMap& row : db_.query(
             s("SELECT jm.id, jm.voucher_no, jm.voucher_date, jm.is_cancelled, je.account_code, "
               "je.entry_type, je.amount FROM journal_entries je JOIN journal_master jm ON jm.id = "
               "je.journal_id WHERE jm.company_id = ? AND (jm.is_cancelled = 0 OR ?) ORDER BY "
               "jm.id, je.id"),
             {company_, all})) {
        CountedVoucher& v = journals[row.value(s("id")).toLongLong()];
        v.source = s("journal_master");
        v.id = row.value(s("id")).toLongLong();
        v.type = s("JOURNAL");
        v.cancelled = row.value(s("is_cancelled")).toInt() == 1;
        v.number = row.value(s("voucher_no")).toString();
        v.date = row.value(s("voucher_date")).toString();
        const qint64 amount = paise(row.value(s("amount")).toDouble());
        if (row.value(s("entry_type")).toString() == QLatin1String("DEBIT"))
            add(v.lines, row.value(s("account_code")).toString(), amount, 0);
        else
            add(v.lines, row.value(s("account_code")).toString(), 0, amount);
    }
    for (auto& [id, v] : journals) out.push_back(std::move(v));
    return out;
}

std::map<QString, qint64> BooksCount::balances(const QString& toDate) const {
    std::map<QString, qint64> out;
    for (const QVariantMap& row :
         db_.query(s("SELECT account_code, opening_balance FROM ledgers WHERE company_id = ?"),
                   {company_}))
        out[row.value(s("account_code")).toString()] +=
            paise(row.value(s("opening_balance")).toDouble());
    for (const CountedVoucher& v : vouchers()) {
        if (v.date > toDate) continue;
        for (const CountedLine& l : v.lines) out[l.account] += l.debit - l.credit;
    }
    return out;
}

QSet<QString> BooksCount::ledgersUnder(const QStringList& groups) const {
    QStringList marks;
    QVariantList values{company_};
    for (const QString& g : groups) {
        marks << s("?");
        values << g;
    }
    QSet<QString> accounts;
    for (const QVariantMap& row : db_.query(
             s("WITH RECURSIVE under(code) AS (SELECT group_code FROM account_groups WHERE "
               "company_id = ?1 AND group_code IN (") +
                 marks.join(s(", ")) +
                 s(") UNION SELECT g.group_code FROM account_groups g JOIN under u ON "
                   "g.under_group_code = u.code WHERE g.company_id = ?1) SELECT account_code FROM "
                   "ledgers WHERE company_id = ?1 AND group_code IN (SELECT code FROM under)"),
             values))
        accounts.insert(row.value(s("account_code")).toString());
    return accounts;
}

namespace {
// The income and expense groups whose ledgers a year's closing clears.
const QStringList& incomeAndExpense() {
    static const QStringList groups = {s("GRP_PURCHASE"),         s("GRP_SALES"),
                                       s("GRP_DIRECT_EXPENSE"),   s("GRP_DIRECT_INCOME"),
                                       s("GRP_INDIRECT_EXPENSE"), s("GRP_DEPRECIATION"),
                                       s("GRP_INDIRECT_INCOME"),  s("GRP_CAPITAL_GAINS")};
    return groups;
}
bool isClosing(const CountedVoucher& v) {
    return v.number.startsWith(QLatin1String("FYCLOSE-"));
}
}  // namespace

qint64 BooksCount::netProfit(const QString& fromDate, const QString& toDate) const {
    QSet<QString> accounts = ledgersUnder(incomeAndExpense());
    accounts.remove(s("ACC_STOCK_ADJUSTMENT"));
    accounts.insert(s("ACC_ROUND_OFF"));
    qint64 result = 0;
    for (const CountedVoucher& v : vouchers()) {
        if (v.date < fromDate || v.date > toDate || isClosing(v)) continue;
        for (const CountedLine& l : v.lines)
            if (accounts.contains(l.account)) result += l.credit - l.debit;
    }
    return result;
}

QStringList BooksCount::yearEndFaults(
    int startYear, const std::set<std::pair<QString, qint64>>& cancelledSince) const {
    const std::vector<CountedVoucher> all = vouchers(true);
    const QString number = s("FYCLOSE-") + QString::number(startYear);
    const auto closing = std::find_if(all.begin(), all.end(), [&](const CountedVoucher& v) {
        return v.number == number && !v.cancelled;
    });
    if (closing == all.end()) return {};
    QStringList out;
    const QString from = QStringLiteral("%1-04-01").arg(startYear);
    const QString to = QStringLiteral("%1-03-31").arg(startYear + 1);
    if (closing->date != to) out << number + s(" is dated ") + closing->date;
    // What the year's lines held in each income and expense ledger when the closing was
    // posted (the closing's own aside), and what they hold now with it.
    const QSet<QString> cleared = ledgersUnder(incomeAndExpense());
    std::map<QString, qint64> held, after, left;
    for (const CountedVoucher& v : all) {
        if (v.date < from || v.date > to) continue;
        const bool since = cancelledSince.count({v.source, v.id}) > 0;
        if (v.cancelled && !since) continue;
        for (const CountedLine& l : v.lines) {
            if (!cleared.contains(l.account)) continue;
            const qint64 net = l.debit - l.credit;
            if (&v != &*closing) held[l.account] += net;
            if (since)
                left[l.account] -= net;  // what the closing cleared and is gone since
            else
                after[l.account] += net;
        }
    }
    qint64 result = 0;  // debit positive: a loss
    for (const auto& [account, balance] : held) result += balance;
    for (const auto& [account, balance] : after)
        if (balance != left[account])
            out << QStringLiteral("%1 stands at %2 after the closing of %3")
                       .arg(account, rupees(balance))
                       .arg(startYear);
    qint64 carried = 0;
    for (const CountedLine& l : closing->lines)
        if (l.account == QLatin1String("ACC_PROFIT_LOSS")) carried += l.debit - l.credit;
    if (carried != result)
        out << QStringLiteral(
                   "the closing of %1 carries %2 to profit and loss, the year's lines "
                   "%3")
                   .arg(startYear)
                   .arg(rupees(carried), rupees(result));
    return out;
}

std::vector<BooksCount::OpenItem> BooksCount::openItemList(const QString& party, bool debtor,
                                                           const QString& date) const {
    std::vector<OpenItem> out;
    const QString bill = debtor ? s("SALE") : s("PURCHASE");
    const QString note = debtor ? s("CREDIT_NOTE") : s("DEBIT_NOTE");
    for (const QVariantMap& row : db_.query(
             s("SELECT im.id, im.voucher_type, im.invoice_date, im.grand_total, (SELECT "
               "COALESCE(SUM(c.amount_cleared), 0) FROM payment_clearance_entries c JOIN "
               "payment_voucher_master pv ON pv.id = c.payment_voucher_id WHERE "
               "c.against_invoice_id = im.id AND pv.is_cancelled = 0 AND pv.voucher_date <= ?) AS "
               "cleared FROM invoice_master im WHERE im.company_id = ? AND im.account_code = ? AND "
               "im.is_cancelled = 0 AND im.voucher_type IN (?, ?) AND im.invoice_date <= ?"),
             {date, company_, party, bill, note, date})) {
        const qint64 due = std::max<qint64>(
            0, paise(row.value(s("grand_total")).toDouble()) -
                   paise(row.value(s("cleared")).toDouble()));
        if (due < 1) continue;
        const bool isNote = row.value(s("voucher_type")).toString() == note;
        out.push_back({row.value(s("id")).toLongLong(), row.value(s("invoice_date")).toString(),
                       isNote ? -due : due});
    }
    if (debtor) return out;
    // A creditor's journal bills (a journal carrying the party's bill number): what they
    // credit the party, less what payments cleared and their TDS journals took.
    for (const QVariantMap& row : db_.query(
             s("SELECT jm.id, jm.voucher_date, (SELECT SUM(amount) FROM journal_entries WHERE "
               "journal_id = jm.id AND entry_type = 'CREDIT' AND account_code = ?1) AS original, "
               "(SELECT COALESCE(SUM(c.amount_cleared), 0) FROM payment_clearance_entries c JOIN "
               "payment_voucher_master pv ON pv.id = c.payment_voucher_id WHERE "
               "c.against_journal_id = jm.id AND pv.is_cancelled = 0 AND pv.voucher_date <= ?2) "
               "AS cleared, (SELECT COALESCE(SUM(te.amount), 0) FROM journal_master t JOIN "
               "journal_entries te ON te.journal_id = t.id WHERE t.tds_against_journal_id = jm.id "
               "AND t.is_cancelled = 0 AND te.entry_type = 'DEBIT' AND te.account_code = ?1 AND "
               "t.voucher_date <= ?2) AS tds FROM journal_master jm WHERE jm.company_id = ?3 AND "
               "jm.is_cancelled = 0 AND COALESCE(jm.party_bill_no, '') <> '' AND jm.voucher_date "
               "<= ?2"),
             {party, date, company_})) {
        if (row.value(s("original")).isNull()) continue;
        const qint64 due = std::max<qint64>(0, paise(row.value(s("original")).toDouble()) -
                                                   paise(row.value(s("cleared")).toDouble()) -
                                                   paise(row.value(s("tds")).toDouble()));
        if (due >= 1)
            out.push_back({row.value(s("id")).toLongLong(), row.value(s("voucher_date")).toString(),
                           due, true});
    }
    return out;
}

std::map<qint64, qint64> BooksCount::openItems(const QString& party, bool debtor,
                                               const QString& date) const {
    std::map<qint64, qint64> out;
    for (const OpenItem& item : openItemList(party, debtor, date))
        if (!item.journal) out[item.id] = item.due;
    return out;
}

std::array<qint64, 4> BooksCount::ageing(const QString& party, bool debtor,
                                         const QString& date) const {
    std::array<qint64, 4> out{};
    const QDate on = QDate::fromString(date, Qt::ISODate);
    for (const OpenItem& item : openItemList(party, debtor, date)) {
        const qint64 age = QDate::fromString(item.date, Qt::ISODate).daysTo(on);
        out[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += item.due;
    }
    return out;
}

QStringList BooksCount::tdsOfJournal(qint64 journalId) const {
    QStringList out;
    const auto bill = db_.query(
        s("SELECT jm.voucher_date, (SELECT SUM(amount) FROM journal_entries WHERE journal_id = "
          "jm.id AND entry_type = 'DEBIT' AND account_code = 'ACC_JOB_WORK_CHARGES') AS work, "
          "(SELECT account_code FROM journal_entries WHERE journal_id = jm.id AND entry_type = "
          "'CREDIT' ORDER BY id LIMIT 1) AS party FROM journal_master jm WHERE jm.id = ? AND "
          "jm.tds_against_journal_id IS NULL"),
        {journalId});
    if (bill.empty() || bill.front().value(s("work")).isNull()) return out;
    const QString date = bill.front().value(s("voucher_date")).toString();
    const QString party = bill.front().value(s("party")).toString();
    const qint64 work = paise(bill.front().value(s("work")).toDouble());
    const int year = date.left(4).toInt() - (date.mid(5, 2).toInt() < 4 ? 1 : 0);
    const QString from = QStringLiteral("%1-04-01").arg(year);
    const QString to = QStringLiteral("%1-03-31").arg(year + 1);
    // The party's job work of the year before this bill, and the base already taxed.
    const qint64 booked =
        paise(db_.scalar(s("SELECT COALESCE(SUM(je.amount), 0) FROM journal_entries je JOIN "
                           "journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? "
                           "AND jm.is_cancelled = 0 AND jm.id < ? AND jm.tds_against_journal_id "
                           "IS NULL AND jm.voucher_date BETWEEN ? AND ? AND je.entry_type = "
                           "'DEBIT' AND je.account_code = 'ACC_JOB_WORK_CHARGES' AND EXISTS "
                           "(SELECT 1 FROM journal_entries p WHERE p.journal_id = jm.id AND "
                           "p.entry_type = 'CREDIT' AND p.account_code = ?)"),
                         {company_, journalId, from, to, party})
                  ->toDouble());
    const qint64 taxed =
        paise(db_.scalar(s("SELECT COALESCE(SUM(je.tds_base_amount), 0) FROM journal_entries je "
                           "JOIN journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = "
                           "? AND jm.is_cancelled = 0 AND jm.tds_against_journal_id IS NOT NULL "
                           "AND jm.tds_against_journal_id <> ? AND jm.voucher_date BETWEEN ? AND "
                           "? AND je.tds_party_code = ?"),
                         {company_, journalId, from, to, party})
                  ->toDouble());
    const qint64 total = booked + work;
    const qint64 base = total > 10000000 ? std::max(work, total - taxed) : work > 3000000 ? work : 0;
    const QString pan =
        db_.scalar(s("SELECT COALESCE(pan_no, '') FROM ledgers WHERE company_id = ? AND "
                     "account_code = ?"),
                   {company_, party})
            ->toString()
            .trimmed()
            .toUpper();
    static const QRegularExpression panShape(s("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    const bool validPan = panShape.match(pan).hasMatch();
    const int percent = !validPan ? 20 : (pan.at(3) == u'P' || pan.at(3) == u'H') ? 1 : 2;
    const qint64 tax = (base * percent + 50) / 100;     // to the paisa, halves up
    const qint64 tds = base > 0 ? (tax + 99) / 100 * 100 : 0;  // up to the rupee
    const auto taken = db_.query(
        s("SELECT COALESCE(SUM(je.amount), 0) AS tds, COALESCE(SUM(je.tds_base_amount), 0) AS "
          "base, COUNT(*) AS n FROM journal_entries je JOIN journal_master jm ON jm.id = "
          "je.journal_id WHERE jm.tds_against_journal_id = ? AND jm.is_cancelled = 0 AND "
          "je.entry_type = 'CREDIT'"),
        {journalId});
    const qint64 tookTds = paise(taken.front().value(s("tds")).toDouble());
    const qint64 tookBase = paise(taken.front().value(s("base")).toDouble());
    if (tookTds != tds || (tds > 0 && tookBase != base))
        out << QStringLiteral("journal_master %1: job work of %2 for %3 (%4 booked before, %5 "
                              "taxed) took TDS %6 on %7; the count %8 on %9")
                   .arg(journalId)
                   .arg(rupees(work), party, rupees(booked), rupees(taxed), rupees(tookTds),
                        rupees(tookBase), rupees(tds), rupees(base));
    return out;
}

QStringList BooksCount::tdsDepositOf(qint64 paymentId) const {
    QStringList out;
    const auto challan = db_.query(
        s("SELECT c.tds_ledger_code, c.tds_month, c.tds_amount, pv.total_amount - COALESCE((SELECT "
          "SUM(x.amount) FROM payment_voucher_extra_lines x WHERE x.payment_voucher_id = pv.id AND "
          "x.line_side <> 'BANK'), 0) AS party FROM tds_challans c JOIN payment_voucher_master pv "
          "ON pv.id = c.payment_voucher_id WHERE c.payment_voucher_id = ?"),
        {paymentId});
    if (challan.size() != 1) {
        out << QStringLiteral("payment_voucher_master %1: %2 challans").arg(paymentId).arg(challan.size());
        return out;
    }
    const QVariantMap& c = challan.front();
    const QString ledger = c.value(s("tds_ledger_code")).toString();
    const QString month = c.value(s("tds_month")).toString();
    const qint64 amount = paise(c.value(s("tds_amount")).toDouble());
    const qint64 deducted = paise(
        db_.scalar(s("SELECT COALESCE(SUM(je.amount), 0) FROM journal_entries je JOIN "
                     "journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? AND "
                     "jm.is_cancelled = 0 AND je.entry_type = 'CREDIT' AND je.account_code = ? AND "
                     "substr(jm.voucher_date, 1, 7) = ?"),
                   {company_, ledger, month})
            ->toDouble());
    const qint64 deposited = paise(
        db_.scalar(s("SELECT COALESCE(SUM(c.tds_amount), 0) FROM tds_challans c JOIN "
                     "payment_voucher_master pv ON pv.id = c.payment_voucher_id WHERE "
                     "pv.company_id = ? AND pv.is_cancelled = 0 AND c.tds_ledger_code = ? AND "
                     "c.tds_month = ? AND c.payment_voucher_id <> ?"),
                   {company_, ledger, month, paymentId})
            ->toDouble());
    if (amount != paise(c.value(s("party")).toDouble()) || amount != deducted - deposited ||
        amount <= 0)
        out << QStringLiteral("payment_voucher_master %1 deposits %2 of %3's %4 (its party line "
                              "%5); the month deducted %6, %7 deposited before")
                   .arg(paymentId)
                   .arg(rupees(amount), ledger, month,
                        rupees(paise(c.value(s("party")).toDouble())), rupees(deducted),
                        rupees(deposited));
    return out;
}

bool BooksCount::returnMonthLocked(const QDate& date, const QDateTime& now) {
    const QDate first(date.year(), date.month(), 1);
    return now > QDateTime(first.addMonths(1).addDays(10), QTime(23, 59, 59));
}

QStringList BooksCount::faults() const {
    QStringList out;
    for (const CountedVoucher& v : vouchers()) {
        const QString name = QStringLiteral("%1 %2 (%3)").arg(v.source).arg(v.id).arg(v.type);
        if (v.debits() != v.credits())
            out << name + QStringLiteral(": debits %1, credits %2")
                              .arg(rupees(v.debits()), rupees(v.credits()));
        for (const CountedLine& l : v.lines)
            if (l.debit < 0 || l.credit < 0)
                out << name + QStringLiteral(": %1 takes %2 Dr %3 Cr")
                                  .arg(l.account, rupees(l.debit), rupees(l.credit));
    }
    for (const QVariantMap& row : db_.query(
             s("SELECT id, voucher_type, taxable_amount, grand_total FROM invoice_master WHERE "
               "company_id = ? AND is_cancelled = 0 AND (taxable_amount < 0 OR grand_total < 0)"),
             {company_}))
        out << QStringLiteral("invoice_master %1 (%2): taxable %3, total %4")
                   .arg(row.value(s("id")).toLongLong())
                   .arg(row.value(s("voucher_type")).toString(),
                        rupees(paise(row.value(s("taxable_amount")).toDouble())),
                        rupees(paise(row.value(s("grand_total")).toDouble())));
    for (const QVariantMap& row : db_.query(
             s("SELECT je.journal_id, je.account_code, je.amount FROM journal_entries je JOIN "
               "journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ? AND "
               "jm.is_cancelled = 0 AND je.amount <= 0"),
             {company_}))
        out << QStringLiteral("journal_master %1: %2 of %3")
                   .arg(row.value(s("journal_id")).toLongLong())
                   .arg(row.value(s("account_code")).toString(),
                        rupees(paise(row.value(s("amount")).toDouble())));
    // What standing receipts and payments set against each standing bill or note, never more
    // than it was worth.
    for (const QVariantMap& row : db_.query(
             s("SELECT im.id, im.voucher_type, im.grand_total, SUM(c.amount_cleared) AS cleared "
               "FROM payment_clearance_entries c JOIN payment_voucher_master pv ON pv.id = "
               "c.payment_voucher_id JOIN invoice_master im ON im.id = c.against_invoice_id WHERE "
               "pv.company_id = ? AND pv.is_cancelled = 0 AND im.is_cancelled = 0 GROUP BY im.id"),
             {company_})) {
        const qint64 cleared = paise(row.value(s("cleared")).toDouble());
        const qint64 worth = paise(row.value(s("grand_total")).toDouble());
        if (cleared > worth)
            out << QStringLiteral("invoice_master %1 (%2): %3 cleared against a total of %4")
                       .arg(row.value(s("id")).toLongLong())
                       .arg(row.value(s("voucher_type")).toString(), rupees(cleared),
                            rupees(worth));
    }
    // A receipt's or payment's party amount, all of it set against bills or on account, and
    // no more than it.
    for (const QVariantMap& row : db_.query(
             s("SELECT pv.id, pv.voucher_type, pv.total_amount - COALESCE((SELECT SUM(x.amount) "
               "FROM payment_voucher_extra_lines x WHERE x.payment_voucher_id = pv.id AND "
               "x.line_side <> 'BANK'), 0) AS party, SUM(CASE WHEN c.clearance_type = "
               "'ON_ACCOUNT' THEN 0 WHEN c.dr_cr = 'CR' THEN -c.amount_cleared ELSE "
               "c.amount_cleared END) AS adjusted, SUM(CASE WHEN c.clearance_type = 'ON_ACCOUNT' "
               "THEN c.amount_cleared ELSE 0 END) AS on_account FROM payment_voucher_master pv "
               "JOIN payment_clearance_entries c ON c.payment_voucher_id = pv.id WHERE "
               "pv.company_id = ? AND pv.is_cancelled = 0 GROUP BY pv.id"),
             {company_})) {
        const qint64 party = paise(row.value(s("party")).toDouble());
        const qint64 adjusted = paise(row.value(s("adjusted")).toDouble());
        const qint64 onAccount = paise(row.value(s("on_account")).toDouble());
        if (adjusted > party || std::llabs(party - adjusted - onAccount) > 1)
            out << QStringLiteral(
                       "payment_voucher_master %1 (%2): of %3, %4 set against bills "
                       "and %5 on account")
                       .arg(row.value(s("id")).toLongLong())
                       .arg(row.value(s("voucher_type")).toString(), rupees(party),
                            rupees(adjusted), rupees(onAccount));
    }
    // A TDS journal stands only with the bill it was taken on.
    for (const QVariantMap& row : db_.query(
             s("SELECT t.id, t.tds_against_journal_id FROM journal_master t JOIN journal_master b "
               "ON b.id = t.tds_against_journal_id WHERE t.company_id = ? AND t.is_cancelled = 0 "
               "AND b.is_cancelled = 1"),
             {company_}))
        out << QStringLiteral("journal_master %1: the TDS of cancelled journal %2 stands")
                   .arg(row.value(s("id")).toLongLong())
                   .arg(row.value(s("tds_against_journal_id")).toLongLong());
    // The standing notes of each standing bill, against what the bill had.
    const char* const figures[] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total",
                                   "grand_total"};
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
            qint64 taken = 0;
            for (const QVariantMap& n : notes) taken += paise(n.value(s(figure)).toDouble());
            const qint64 had = paise(bill.value(s(figure)).toDouble());
            if (taken > had)
                out << QStringLiteral("invoice_master %1: its notes take %2 of %3, it had %4")
                           .arg(id)
                           .arg(rupees(taken), s(figure), rupees(had));
        }
    }
    return out;
}

}  // namespace orvanta::test
