// Random three-year books through the oldest-year and then the newest-year delete, checked
// against sums of the books this test makes itself, in whole paise.
//
// Each seed writes books as the screens would: bills of all four kinds with GST, round-off and
// charges of both signs, receipts and payments that settle bills (also bills dated after them),
// opening bills and advances, often in amounts of 0.10, with extra lines, on cash and two banks
// with clearing dates around the cut-over; journal bills, TDS journals (some dated before their
// bill), plain journals (one to a code without a ledger row), contras and cancelled vouchers.
//
// ORVANTA_FY_PROPERTY_SEEDS=n runs seeds 1..n instead of the fixed few, and =a-b seeds a..b (to
// split a long run over several processes).
#include <gtest/gtest.h>
#include <QtCore/QDate>

#include <map>
#include <random>

#include "fy_books.h"
#include "fy_test_support.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_delete_helper.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCash = u"ACC_CASH"_s;
const QString kOldCut = u"2023-04-01"_s;  // the oldest year's delete
const QString kNewCut = u"2024-04-01"_s;  // the newest year's delete

// Every posting of the books as (code, date, paise), in plain SQL of its own: the party and
// the derived lines of bills, the party, bank and extra lines of payments and receipts,
// contras and journal lines; cancelled vouchers post nothing. Bound: company.
const char* kPostings = R"sql(
WITH bills AS (SELECT * FROM invoice_master WHERE company_id = ?1 AND is_cancelled = 0),
charges AS (SELECT ec.invoice_id AS id, SUM(CAST(ROUND(ec.amount * 100) AS INTEGER)) AS p
            FROM invoice_extra_charges ec GROUP BY ec.invoice_id),
pays AS (SELECT * FROM payment_voucher_master WHERE company_id = ?1 AND is_cancelled = 0),
lines AS (SELECT x.payment_voucher_id AS id,
                 SUM(CASE WHEN x.line_side = 'BANK' THEN CAST(ROUND(x.amount * 100) AS INTEGER)
                     ELSE 0 END) AS bank,
                 SUM(CASE WHEN x.line_side = 'BANK' THEN 0
                     ELSE CAST(ROUND(x.amount * 100) AS INTEGER) END) AS main
          FROM payment_voucher_extra_lines x GROUP BY x.payment_voucher_id),
p AS (
  SELECT account_code AS code, invoice_date AS d,
         CASE WHEN voucher_type IN ('SALE', 'DEBIT_NOTE') THEN 1 ELSE -1 END
           * CAST(ROUND(grand_total * 100) AS INTEGER) AS paise FROM bills
  UNION ALL
  SELECT CASE WHEN b.voucher_type IN ('SALE', 'CREDIT_NOTE') THEN 'ACC_SALES_LOCAL'
              ELSE 'ACC_PURCHASE_LOCAL' END, b.invoice_date,
         CASE b.voucher_type
           WHEN 'SALE' THEN -(CAST(ROUND(b.taxable_amount * 100) AS INTEGER) - COALESCE(c.p, 0))
           WHEN 'PURCHASE' THEN CAST(ROUND(b.taxable_amount * 100) AS INTEGER) - COALESCE(c.p, 0)
           WHEN 'CREDIT_NOTE' THEN CAST(ROUND(b.taxable_amount * 100) AS INTEGER)
           ELSE -CAST(ROUND(b.taxable_amount * 100) AS INTEGER) END
  FROM bills b LEFT JOIN charges c ON c.id = b.id
  UNION ALL
  SELECT CASE WHEN voucher_type IN ('SALE', 'CREDIT_NOTE') THEN 'ACC_' || t.tax || '_OUTPUT'
              ELSE 'ACC_' || t.tax || '_INPUT' END, invoice_date,
         CASE WHEN voucher_type IN ('SALE', 'DEBIT_NOTE') THEN -1 ELSE 1 END
           * CAST(ROUND(CASE t.tax WHEN 'CGST' THEN cgst_total WHEN 'SGST' THEN sgst_total
                        ELSE igst_total END * 100) AS INTEGER)
  FROM bills, (SELECT 'CGST' AS tax UNION ALL SELECT 'SGST' UNION ALL SELECT 'IGST') t
  UNION ALL
  SELECT 'ACC_ROUND_OFF', invoice_date,
         CASE WHEN voucher_type IN ('SALE', 'DEBIT_NOTE') THEN -1 ELSE 1 END
           * CAST(ROUND(round_off * 100) AS INTEGER) FROM bills
  UNION ALL
  SELECT ec.account_code, b.invoice_date,
         CASE WHEN b.voucher_type = 'SALE' THEN -1 ELSE 1 END
           * CAST(ROUND(ec.amount * 100) AS INTEGER)
  FROM invoice_extra_charges ec JOIN bills b ON b.id = ec.invoice_id
  WHERE b.voucher_type IN ('SALE', 'PURCHASE')
  UNION ALL
  SELECT v.account_code, v.voucher_date,
         CASE WHEN v.voucher_type = 'PAYMENT' THEN 1 ELSE -1 END
           * (CAST(ROUND(v.total_amount * 100) AS INTEGER) - COALESCE(l.main, 0))
  FROM pays v LEFT JOIN lines l ON l.id = v.id
  UNION ALL
  SELECT v.bank_cash_account_code, v.voucher_date,
         CASE WHEN v.voucher_type = 'RECEIPT' THEN 1 ELSE -1 END
           * (CAST(ROUND(v.total_amount * 100) AS INTEGER) - COALESCE(l.bank, 0))
  FROM pays v LEFT JOIN lines l ON l.id = v.id
  UNION ALL
  SELECT x.account_code, v.voucher_date,
         CASE WHEN (v.voucher_type = 'PAYMENT') = (x.line_side <> 'BANK') THEN 1 ELSE -1 END
           * CAST(ROUND(x.amount * 100) AS INTEGER)
  FROM payment_voucher_extra_lines x JOIN pays v ON v.id = x.payment_voucher_id
  UNION ALL
  SELECT dr_account_code, voucher_date, CAST(ROUND(total_amount * 100) AS INTEGER)
  FROM contra_voucher_master WHERE company_id = ?1 AND is_cancelled = 0
  UNION ALL
  SELECT cr_account_code, voucher_date, -CAST(ROUND(total_amount * 100) AS INTEGER)
  FROM contra_voucher_master WHERE company_id = ?1 AND is_cancelled = 0
  UNION ALL
  SELECT je.account_code, jm.voucher_date,
         CASE WHEN je.entry_type = 'DEBIT' THEN 1 ELSE -1 END
           * CAST(ROUND(je.amount * 100) AS INTEGER)
  FROM journal_entries je JOIN journal_master jm ON jm.id = je.journal_id
  WHERE jm.company_id = ?1 AND jm.is_cancelled = 0)
SELECT code, d, SUM(paise) FROM p WHERE d < ?2 GROUP BY code, d ORDER BY code, d
)sql";

// Each code's balance at the end of each day with a posting, and its opening balance.
struct Sums {
    std::map<QString, qint64> opening;
    std::map<QString, std::map<QString, qint64>> byDay;  // running balance at the day's end

    // The balance at the end of `day`.
    qint64 at(const QString& code, const QString& day) const {
        // A code without a ledger row has no opening entry and starts from zero.
        qint64 value = opening.count(code) ? opening.at(code) : 0;
        const auto it = byDay.find(code);
        if (it == byDay.end()) return value;
        // ISO dates sort as text in date order. With postings on 2023-05-01 and 2023-06-10, asking
        // for 2023-06-01 finds 2023-06-10 here, and one step back gives the balance of 2023-05-01.
        auto last = it->second.upper_bound(day);
        // Nothing was posted on or before `day`, so the opening balance still stands.
        if (last == it->second.begin()) return value;
        return std::prev(last)->second;
    }
};

// Postings dated before `until`.
Sums sums(SqliteDatabase& db, const QString& until) {
    Sums out;
    // The openings must be in place before the postings are read, because each code's running
    // balance starts from them.
    for (const QVariantMap& row :
         db.query(u"SELECT account_code, opening_balance FROM ledgers WHERE company_id = ?"_s,
                  {kCompany}))
        out.opening[row.value(u"account_code"_s).toString()] =
            money::toPaise(row.value(u"opening_balance"_s).toDouble());
    // In kPostings an extra line moves its amount away from one side of the voucher. A receipt of
    // 100.00 with a BANK line of 2.00 gives the party -10000, the bank +9800 and the line's code
    // +200, which add up to zero.
    SqlStatement st(db, QString::fromUtf8(kPostings));
    st.bindAll({kCompany, until});
    // The query sorts by code and then day, so the last entry of `days` is always the day before
    // in the sequence. Without that order the running balance would be wrong.
    while (st.step()) {
        const QString code = st.text(0);
        auto& days = out.byDay[code];
        // An opening of 500 with day sums of -200 and then +50 gives balances of 300 and 350.
        const qint64 before = days.empty() ? (out.opening.count(code) ? out.opening[code] : 0)
                                           : days.rbegin()->second;
        days[st.text(1)] = before + st.int64(2);
    }
    return out;
}

// Ledger codes first, then codes that have postings but no ledger row, so that a balance on such a
// code is compared as well.
QStringList codesOf(const Sums& s) {
    QStringList codes;
    for (const auto& [code, v] : s.opening) codes << code;
    for (const auto& [code, v] : s.byDay)
        if (!s.opening.count(code)) codes << code;
    return codes;
}

// UNION drops repeated days. Days that hold only cancelled vouchers are listed too; on them the
// balance must simply not move.
QStringList postingDays(SqliteDatabase& db) {
    QStringList days;
    for (const QVariantMap& row : db.query(
             u"SELECT d FROM (SELECT invoice_date AS d FROM invoice_master WHERE company_id = ?1 "
             u"UNION SELECT voucher_date FROM payment_voucher_master WHERE company_id = ?1 UNION "
             u"SELECT voucher_date FROM journal_master WHERE company_id = ?1 UNION SELECT "
             u"voucher_date FROM contra_voucher_master WHERE company_id = ?1) ORDER BY d"_s,
             {kCompany}))
        days << row.value(u"d"_s).toString();
    return days;
}

// getOpeningBalance leaves out the date it is given, so the balance at the end of a day is the
// opening balance of the next one.
QString nextDay(const QString& day) {
    return QDate::fromString(day, Qt::ISODate).addDays(1).toString(Qt::ISODate);
}

// The engine's balance of every code at the cut-over and at the end of every posting day, set
// against the sums; the first few differences as text.
QStringList balanceDifferences(SqliteDatabase& db, const Sums& expected, const QString& cutOver,
                               const QString& until) {
    // Starts with the day before the cut-over. For 2023-04-01 that is 2023-03-31, where the engine
    // must get from its new opening balances what the sums got from the deleted vouchers.
    QStringList days{QDate::fromString(cutOver, Qt::ISODate).addDays(-1).toString(Qt::ISODate)};
    for (const QString& d : postingDays(db))
        if (d >= cutOver && d < until) days << d;
    // nextDay turns this into 9999-12-31, the last date that still compares correctly as text with
    // a four-digit year.
    days << u"9999-12-30"_s;  // after every entry
    QStringList out;
    for (const QString& code : codesOf(expected)) {
        for (const QString& day : days) {
            // Compared in whole paise, so that noise in the last digits of a double is not taken
            // for a difference.
            const qint64 engine = money::toPaise(
                LedgerReportHelper::getOpeningBalance(db, code, kCompany, nextDay(day)));
            const qint64 want = expected.at(code, day);
            if (engine != want && out.size() < 10)
                out << code + u" at "_s + day + u": "_s + QString::number(engine) + u" != "_s +
                           QString::number(want);
        }
    }
    return out;
}

// The total need not be zero, since the parties' openings have no counterpart. It must only stay
// the same, and so the caller passes the code list from before the delete each time.
qint64 trialTotal(SqliteDatabase& db, const QStringList& codes) {
    qint64 total = 0;
    for (const QString& code : codes)
        total += money::toPaise(
            LedgerReportHelper::getOpeningBalance(db, code, kCompany, u"9999-12-31"_s));
    return total;
}

QStringList uncleared(const QStringList& banks, const QString& upTo) {
    QStringList out;
    for (const QString& bank : banks) {
        QStringList entries;
        for (const BankTxnRow& row :
             BankReconciliationHelper::getUnclearedEntries(bank, kCompany, upTo))
            entries << row.date + (row.countsAsDeposit() ? u" D "_s : u" P "_s) +
                           QString::number(money::toPaise(row.amount));
        // Sorted, so only the set of entries counts and not the order in which the helper returns
        // them.
        entries.sort();
        out << bank + u": "_s + entries.join(u", "_s);
    }
    return out;
}

// The open items of each party, as pairs.
QStringList openItems(const QStringList& parties) {
    QStringList out;
    for (const QString& party : parties) {
        QStringList pairs;
        // Left in the order the helper gives, so a changed order of open items counts as a
        // difference too.
        for (const auto& [ref, due] : FyDeleteHelper::_openItems(kCompany, party))
            pairs << ref + u"="_s + QString::number(money::toPaise(due));
        out << party + u": "_s + pairs.join(u", "_s);
    }
    return out;
}

// What each payment and receipt dated before `day` has cleared, in all.
std::map<qint64, qint64> clearedPerPayment(SqliteDatabase& db, const QString& day) {
    // Each row is rounded to paise before summing, because many rows of 0.10 do not add up exactly
    // as doubles. The key is the voucher's id, so kept payments must also keep their ids.
    std::map<qint64, qint64> out;
    for (const QVariantMap& row :
         db.query(u"SELECT c.payment_voucher_id AS id, SUM(CAST(ROUND(c.amount_cleared * 100) "
                  u"AS INTEGER)) AS p FROM payment_clearance_entries c JOIN "
                  u"payment_voucher_master v ON v.id = c.payment_voucher_id WHERE v.company_id = "
                  u"? AND v.voucher_date < ? GROUP BY c.payment_voucher_id"_s,
                  {kCompany, day}))
        out[row.value(u"id"_s).toLongLong()] = row.value(u"p"_s).toLongLong();
    return out;
}

// ---- the books ---------------------------------------------------------------------------

struct Item {
    QString column;  // the clearance link
    // The row that `column` refers to: an opening bill, an invoice, a journal or an on-account
    // clearance.
    qint64 id;
    QString party;
    QString side;  // "RECEIPT" or "PAYMENT": the vouchers that settle it
    qint64 due;    // paise still open
};

// Writes one random set of books, the same for a seed on every run of a build, because each choice
// is drawn from rng_. An added, removed or moved draw shifts all later ones, and the fixed seeds
// then stand for other books. write() is meant to be called once on an empty company; the open
// items it collects on the way link the steps together.
class RandomBooks {
  public:
    RandomBooks(SqliteDatabase& db, quint64 seed) : db_(db), b_(db, kCompany), rng_(seed) {}

    void write() {
        // The chart comes first, since the charges, taxes and journals below post to its codes.
        b_.seedChart();
        b_.year(2022);
        b_.year(2023);
        b_.year(2024, true);
        for (const QString& c : customers_) b_.debtor(c, u"Customer "_s + c);
        for (const QString& s : suppliers_) b_.creditor(s, u"Supplier "_s + s);
        b_.ledger(u"LN1"_s, u"Staff Loan"_s, u"GRP_LOANS_ADVANCES"_s);
        b_.bank(u"BK1"_s, u"State Bank"_s);
        b_.bank(u"BK2"_s, u"City Bank"_s);
        // From here the order matters: bills of each kind put their items into items_, and the TDS
        // journals and payments then draw on them. Run earlier, a payment would find nothing to
        // settle.
        openingBills();
        for (int i = 0; i < 24; ++i) bill(i);
        for (int i = 0; i < 4; ++i) journalBill(i);
        for (int i = 0; i < 5; ++i) tdsJournal(i);
        for (int i = 0; i < 40; ++i) payment(i);
        for (int i = 0; i < 8; ++i) journal(i);
        for (int i = 0; i < 4; ++i) contra(i);
        // Closed last, when all vouchers of 2022 are in. The expected sums are taken after this,
        // so they include whatever the closing posts.
        FinancialYearHelper::closeFinancialYear(db_, kCompany, 2022);
    }

    QStringList banks() const { return {u"BK1"_s, u"BK2"_s}; }
    // LN1 is neither customer nor supplier and gets no bills; its open items come only from
    // amounts on account.
    QStringList parties() const { return customers_ + suppliers_ + QStringList{u"LN1"_s}; }

  private:
    // From 0 to n - 1. n must be positive, since it is the divisor.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<quint64>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    // Paise between lo and hi; a third of them whole tens of paise.
    qint64 paise(qint64 lo, qint64 hi) {
        // Both ends are included. The rounding that may follow turns 1237 into 1230, which gives
        // amounts in tenths of a rupee.
        const qint64 v = lo + static_cast<qint64>(rng_() % static_cast<quint64>(hi - lo + 1));
        return chance(33) ? std::max<qint64>(10, v / 10 * 10) : v;
    }
    static double rupees(qint64 p) { return money::fromPaise(p); }
    // The offset runs from 0 to 1095 and the span holds the leap day of 2024, so the dates go from
    // 2022-04-01 to 2025-03-31 and fill exactly the three years.
    QString day() { return QDate(2022, 4, 1).addDays(pick(1096)).toString(Qt::ISODate); }

    void openingBills() {
        int n = 0;
        for (const QString& party : customers_ + suppliers_) {
            const bool customer = customers_.contains(party);
            qint64 net = 0;
            // None, one or two bills for each party.
            for (int i = pick(3); i > 0; --i) {
                const qint64 amount = paise(1000, 500000);
                const QString side = customer ? u"DR"_s : u"CR"_s;
                // The number runs on across parties, so no two opening bills share a reference.
                const qint64 id = b_.openingBill(party, QString(u"OB-"_s + QString::number(++n)),
                                                 u"2022-03-31"_s, rupees(amount), side);
                items_.push_back({u"against_opening_bill_id"_s, id, party,
                                  customer ? u"RECEIPT"_s : u"PAYMENT"_s, amount});
                net += customer ? amount : -amount;
            }
            // The ledger's opening balance is set to the sum of its bills, so that ledger and open
            // items agree from the start. A supplier with bills of 300.00 and 200.00 opens at
            // -500.00, a party without bills at 0.
            db_.execute(
                u"UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
                u"account_code = ?"_s,
                {rupees(net), kCompany, party});
        }
    }

    void bill(int i) {
        static const char* kinds[] = {"SALE",     "SALE",     "SALE",        "PURCHASE",
                                      "PURCHASE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE"};
        // Sales and purchases come up three times in eight each, the two notes once each.
        const QString type = QString::fromLatin1(kinds[pick(8)]);
        // True for credit notes as well: it picks the customer side, not the voucher type.
        const bool sale = type == u"SALE"_s || type == u"CREDIT_NOTE"_s;
        const QString party = sale ? customers_[pick(3)] : suppliers_[pick(3)];
        const qint64 base = paise(500, 2000000);
        qint64 charges = 0;
        std::vector<std::pair<QString, qint64>> lines;
        // Only sales and purchases get charges. kPostings posts charge lines for these two types
        // alone, so a note with charges would not balance there.
        if (type == u"SALE"_s || type == u"PURCHASE"_s) {
            for (int c = pick(3); c > 0; --c) {
                const qint64 amount = (chance(30) ? -1 : 1) * paise(10, 50000);
                lines.push_back(
                    {chance(50) ? u"ACC_FREIGHT_OUTWARD"_s : u"ACC_DISCOUNT_ALLOWED"_s, amount});
                charges += amount;
            }
        }
        // The taxable amount includes the charges, and kPostings takes them out again. A base of
        // 1000.00 with freight of 50.00 gives 1050.00 here, then 1000.00 on sales and 50.00 on
        // freight.
        const qint64 taxable = base + charges;
        qint64 cgst = 0, sgst = 0, igst = 0;
        // Half of the bills carry two equal taxes of 9 %, about 35 % one tax of 18 % and the rest
        // none. Adding 50 before the division rounds to the nearest paisa: 9 % of 1055 is 94.95
        // and becomes 95.
        if (chance(50)) {
            cgst = sgst = (taxable * 9 + 50) / 100;
        } else if (chance(70)) {
            igst = (taxable * 18 + 50) / 100;
        }
        // From -50 to +50 paise, on every second bill or so.
        const qint64 roundOff = chance(50) ? pick(101) - 50 : 0;
        const qint64 grand = taxable + cgst + sgst + igst + roundOff;
        const bool cancelled = chance(8);
        const QString date = day();
        db_.execute(
            u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
            u"invoice_date, account_code, company_state_code, customer_state_code, "
            u"supply_type, taxable_amount, cgst_total, sgst_total, igst_total, round_off, "
            u"grand_total, is_cancelled) VALUES (?, ?, ?, ?, ?, '03', '03', 'B2B', ?, ?, "
            u"?, ?, ?, ?, ?)"_s,
            {kCompany, type, QString(type.left(1) + u"-"_s + QString::number(i)), date, party,
             rupees(taxable), rupees(cgst), rupees(sgst), rupees(igst), rupees(roundOff),
             rupees(grand), cancelled ? 1 : 0});
        // Read before the charges are inserted, because each of those inserts changes the last row
        // id.
        const qint64 id = db_.lastInsertRowId();
        for (const auto& [code, amount] : lines)
            db_.execute(
                u"INSERT INTO invoice_extra_charges (invoice_id, account_code, amount) "
                u"VALUES (?, ?, ?)"_s,
                {id, code, rupees(amount)});
        // Notes settle nothing here; bills are settled by their side's vouchers.
        if (!cancelled && (type == u"SALE"_s || type == u"PURCHASE"_s))
            items_.push_back({u"against_invoice_id"_s, id, party,
                              type == u"SALE"_s ? u"RECEIPT"_s : u"PAYMENT"_s, grand});
        if (!cancelled && type == u"PURCHASE"_s) purchases_.push_back(items_.size() - 1);
    }

    void journalBill(int i) {
        const QString party = suppliers_[pick(3)];
        const qint64 amount = paise(1000, 300000);
        const bool cancelled = chance(10);
        // Credits the supplier, so the amount is owed to it and is settled by payments. The PB
        // number passed along is the bill's own reference, apart from the voucher number.
        const qint64 id = b_.journal(u"JB-"_s + QString::number(i), day(),
                                     {{u"ACC_OFFICE_RENT"_s, u"DEBIT"_s, rupees(amount)},
                                      {party, u"CREDIT"_s, rupees(amount)}},
                                     QString(u"PB-"_s + QString::number(i)), {}, cancelled);
        // A cancelled one stays in the books but is never offered for settlement.
        if (!cancelled) {
            items_.push_back({u"against_journal_id"_s, id, party, u"PAYMENT"_s, amount});
            journalBills_.push_back(items_.size() - 1);
        }
    }

    // TDS on a purchase or a journal bill, dated anywhere (also before its bill).
    void tdsJournal(int i) {
        // Falls back to purchases while there is no journal bill.
        const bool onJournal = !journalBills_.empty() && chance(30);
        const std::vector<size_t>& pool = onJournal ? journalBills_ : purchases_;
        if (pool.empty()) return;
        // A reference into items_ is usable here because nothing is added to the vector before the
        // method ends.
        Item& item = items_[pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))]];
        // Limited to what is still open. An item of 1000.00 with 50.00 of TDS leaves 950.00 for
        // later payments.
        const qint64 amount = std::min<qint64>(item.due, paise(10, 5000));
        // The item may already be settled, or its total may be below zero where negative charges
        // outweigh a small base. No journal is written then.
        if (amount <= 0) return;
        const bool cancelled = chance(15);
        const qint64 id = b_.journal(u"TDS-"_s + QString::number(i), day(),
                                     {{item.party, u"DEBIT"_s, rupees(amount)},
                                      {u"ACC_TDS_RENT"_s, u"CREDIT"_s, rupees(amount)}},
                                     {}, onJournal ? QVariant() : QVariant(item.id), cancelled);
        // The journal call above carries only a link to an invoice, so the link to a journal bill
        // is set afterwards.
        if (onJournal)
            db_.execute(u"UPDATE journal_master SET tds_against_journal_id = ? WHERE id = ?"_s,
                        {item.id, id});
        if (!cancelled) item.due -= amount;
    }

    void payment(int i) {
        // 0 to 2 is a customer with a receipt, 3 to 5 a supplier with a payment, and 6 the loan
        // account, which may have either.
        const int who = pick(7);
        const QString party = who < 3 ? customers_[who] : who < 6 ? suppliers_[who - 3] : u"LN1"_s;
        const QString type = who < 3   ? u"RECEIPT"_s
                             : who < 6 ? u"PAYMENT"_s
                                       : (chance(50) ? u"RECEIPT"_s : u"PAYMENT"_s);
        // Cash in 40 % of the cases, each bank in 30 %.
        const QString bank = chance(40) ? kCash : chance(50) ? u"BK1"_s : u"BK2"_s;
        const QString no = type.left(1) + u"V-"_s + QString::number(i);
        const QString date = day();
        const bool cancelled = chance(8);
        // The clearances first, so that the total is known.
        struct Row {
            QString column;
            qint64 against;
            qint64 paise;
        };
        std::vector<Row> rows;
        std::vector<size_t> open;
        // The item's date is not looked at, and so a voucher can settle a bill dated after it.
        // Those links cross the cut-over and are the hard case for both deletes.
        for (size_t k = 0; k < items_.size(); ++k)
            if (items_[k].party == party && items_[k].side == type && items_[k].due > 0)
                open.push_back(k);
        // At most three draws. The same item can be drawn twice, hence the check of `due` right
        // after.
        for (int n = std::min<int>(pick(4), static_cast<int>(open.size())); n > 0; --n) {
            Item& item = items_[open[static_cast<size_t>(pick(static_cast<int>(open.size())))]];
            if (item.due <= 0) continue;
            if (chance(25) && item.due >= 50) {
                // Many rows of 0.10.
                for (int t = 1 + pick(12); t > 0 && item.due >= 10; --t) {
                    rows.push_back({item.column, item.id, 10});
                    // A cancelled voucher still gets its rows, but they settle nothing, so the
                    // item stays open in full.
                    if (!cancelled) item.due -= 10;
                }
                continue;
            }
            const qint64 amount = chance(50) ? item.due : paise(1, item.due);
            rows.push_back({item.column, item.id, amount});
            if (!cancelled) item.due -= amount;
        }
        qint64 onAccount = 0;
        // Without any clearance there is always an on-account amount, so no voucher is written
        // with a total of zero.
        if (rows.empty() || chance(25)) onAccount = paise(100, 200000);
        qint64 total = onAccount;
        for (const Row& r : rows) total += r.paise;
        qint64 mainLine = 0, bankLine = 0;
        if (chance(25)) mainLine = paise(10, 2000);
        if (bank != kCash && chance(20)) bankLine = paise(10, 500);
        // Only the main line is added to the total; the bank line comes out of the bank's share.
        // With 490.00 cleared, a main line of 10.00 and a bank line of 3.00, the total is 500.00,
        // the party gets 490.00 and the bank 497.00.
        total += mainLine;

        // Some bank vouchers carry a text with a blank on either side, such as " 1007 ", some have
        // none, and cash vouchers never have one.
        const QVariant inst = bank == kCash ? QVariant()
                              : chance(50)  ? QVariant(u" "_s + QString::number(1000 + i) + u" "_s)
                                            : QVariant();
        // The voucher has to exist before its clearances and extra lines, since they refer to its
        // id.
        const qint64 id = b_.payment(type, no, date, party, bank, rupees(total), inst, cancelled);
        for (const Row& r : rows) b_.clearance(id, r.column, r.against, rupees(r.paise));
        if (onAccount > 0) {
            const qint64 ref = b_.onAccount(id, rupees(onAccount), no, date,
                                            type == u"RECEIPT"_s ? u"CR"_s : u"DR"_s);
            // The on-account amount becomes an open item itself, which a later voucher of the same
            // party and type can settle.
            if (!cancelled)
                items_.push_back({u"against_clearance_id"_s, ref, party, type, onAccount});
        }
        if (mainLine > 0) b_.extraLine(id, u"ACC_BANK_CHARGES"_s, rupees(mainLine), u"MAIN"_s);
        if (bankLine > 0) {
            const qint64 line =
                b_.extraLine(id, u"ACC_BANK_CHARGES"_s, rupees(bankLine), u"BANK"_s);
            // A bank line is cleared separately from its voucher, so one of the two may be open
            // while the other is not.
            if (chance(50)) b_.cleared(bank, u"PAYMENT_LINE"_s, line, date);
        }
        if (bank != kCash && chance(70)) {
            // Cleared some days later; now and then on a cut-over day itself.
            const QString on =
                chance(15)
                    ? (chance(50) ? kOldCut : kNewCut)
                    : QDate::fromString(date, Qt::ISODate).addDays(pick(25)).toString(Qt::ISODate);
            // The cut-over day can lie before the voucher, so the later of the two dates is used:
            // a voucher of 2023-06-10 drawn with 2023-04-01 is cleared on 2023-06-10.
            b_.cleared(bank, u"PAYMENT"_s, id, std::max(on, date));
        }
    }

    void journal(int i) {
        // Mixes expense, cash, bank and party accounts, so journals also move balances that bills
        // and payments touch.
        static const char* codes[] = {
            "ACC_OFFICE_RENT", "ACC_SALARY", "ACC_CASH", "BK1", "CU1", "SU2", "IMP-1", "LN1"};
        const QString dr = QString::fromLatin1(codes[pick(8)]);
        QString cr = QString::fromLatin1(codes[pick(8)]);
        // Both sides drew the same code, so the credit goes to salary, or to cash if salary is the
        // debit.
        if (cr == dr) cr = u"ACC_SALARY"_s == dr ? u"ACC_CASH"_s : u"ACC_SALARY"_s;
        const qint64 amount = chance(40) ? 10 * (1 + pick(30)) : paise(10, 100000);
        // One debit may be split in two lines of doubles that do not add up exactly.
        std::vector<JournalLine> lines;
        // An amount of 30 paise becomes 0.20 + 0.10, which as doubles is not exactly 0.30. Above
        // 20 paise the first line is always more than 0.10.
        if (chance(30) && amount > 20) {
            lines = {{dr, u"DEBIT"_s, rupees(amount - 10)}, {dr, u"DEBIT"_s, 0.10}};
        } else {
            lines = {{dr, u"DEBIT"_s, rupees(amount)}};
        }
        lines.push_back({cr, u"CREDIT"_s, rupees(amount)});
        b_.journal(u"JV-"_s + QString::number(i), day(), lines, {}, {}, chance(10));
    }

    // Moves money between cash and one bank: a deposit debits the bank and credits cash, a
    // withdrawal the other way round.
    void contra(int i) {
        const QString bank = chance(50) ? u"BK1"_s : u"BK2"_s;
        const bool deposit = chance(50);
        b_.contra(u"CT-"_s + QString::number(i), day(), deposit ? bank : kCash,
                  deposit ? kCash : bank, rupees(paise(100, 100000)));
    }

    SqliteDatabase& db_;
    FyBooks b_;
    std::mt19937_64 rng_;
    const QStringList customers_{u"CU1"_s, u"CU2"_s, u"CU3"_s};
    const QStringList suppliers_{u"SU1"_s, u"SU2"_s, u"SU3"_s};
    // Only ever added to, so an index into it stays good. The two lists below hold indexes,
    // because pointers would break when the vector grows.
    std::vector<Item> items_;
    std::vector<size_t> purchases_;
    std::vector<size_t> journalBills_;
};

std::vector<quint64> seeds() {
    const QByteArray many = qgetenv("ORVANTA_FY_PROPERTY_SEEDS");
    std::vector<quint64> out;
    if (!many.isEmpty()) {
        const QList<QByteArray> ends = many.split('-');
        // "12" has one part and runs 1 to 12, "5-9" has two and runs 5 to 9. Text that is not a
        // number reads as 0 and gives an empty list.
        const quint64 first = ends.size() == 2 ? ends[0].toULongLong() : 1;
        const quint64 last = ends.back().toULongLong();
        for (quint64 s = first; s <= last; ++s) out.push_back(s);
        return out;
    }
    return {3, 11, 29};
}

}  // namespace

TEST(FyDeleteProperty, RandomBooksKeepEveryBalanceOpenItemAndBankEntry) {
    for (const quint64 seed : seeds()) {
        // Puts the seed into each failure message, so that a failing set of books can be made
        // again through the environment variable.
        SCOPED_TRACE("seed " + std::to_string(seed));
        FyCompany company;
        SqliteDatabase& db = company.db();
        RandomBooks books(db, seed);
        books.write();

        // The oldest year.
        const Sums expected = sums(db, u"9999-12-31"_s);
        const QStringList codes = codesOf(expected);
        const qint64 trial = trialTotal(db, codes);
        const QStringList bankBefore = uncleared(books.banks(), u"9999-12-31"_s);
        const QStringList openBefore = openItems(books.parties());
        FyDeleteResult first;
        try {
            first = FyDeleteHelper::deleteFirstYearInDb(db, kCompany);
        } catch (const DataError& e) {
            // The later checks would mean little after a failed delete, so this seed ends here
            // while the others still run.
            ADD_FAILURE() << "oldest year: " << e.message().toStdString();
            continue;
        }
        // Covers every posting day from the cut-over on, the day before it, and the end of all
        // entries.
        EXPECT_EQ(balanceDifferences(db, expected, kOldCut, u"9999-12-31"_s), QStringList{});
        EXPECT_EQ(trialTotal(db, codes), trial);
        EXPECT_EQ(uncleared(books.banks(), u"9999-12-31"_s), bankBefore);
        // Item by item, also for a party with a settlement dated before its item.
        EXPECT_EQ(openItems(books.parties()), openBefore);

        // The newest year.
        const Sums kept = sums(db, kNewCut);
        // Limited to the last kept day, since later bank entries disappear with their year.
        const QStringList keptOpen = uncleared(books.banks(), u"2024-03-31"_s);
        const auto clearedBefore = clearedPerPayment(db, kNewCut);
        try {
            FyDeleteHelper::deleteLastYearInDb(db, kCompany);
        } catch (const DataError& e) {
            ADD_FAILURE() << "newest year: " << e.message().toStdString();
            continue;
        }
        // The last day compared is 9999-12-30, so any posting left over from the deleted year
        // shows up as well.
        EXPECT_EQ(balanceDifferences(db, kept, kOldCut, kNewCut), QStringList{});
        // Still the total from the very beginning: each voucher's debits equal its credits, so
        // removing whole vouchers cannot change it.
        EXPECT_EQ(trialTotal(db, codes), trial);
        EXPECT_EQ(uncleared(books.banks(), u"2024-03-31"_s), keptOpen);
        // What a kept payment cleared stays cleared, on account where its item went.
        EXPECT_EQ(clearedPerPayment(db, kNewCut), clearedBefore);
    }
}
