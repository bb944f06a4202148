// LedgerReportHelper: the balances of every account of a company in one statement.
//
// The statement follows the branches of the account statement, but totals them for all accounts
// at once: each voucher table is read once and summed per the columns that decide its lines
// (party and voucher type for bills, party, bank and type for payments, ...), and those few
// group totals are then turned into the lines of each account and summed per account code.
// So the derived lines of the nine system ledgers come from the bills' totals per type, and a
// payment's extra lines are taken off its party's and its bank's lines through their sums per
// party and per bank and side.
//
// ?1 is the company; ?2 the first day of the period (lines before it make the opening); ?3 the
// last day of the period (period form only). The range form sums the lines dated from ?3
// (included) to ?2 (excluded) into the "opening" columns and reads no stored openings: it is
// what the month totals cache holds, and what a read takes from the books around it.
#include <QtCore/QStringList>

#include <algorithm>

#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"

namespace orvanta {

namespace {

QString utf8Text(const char* text) {
    return QString::fromUtf8(text);
}

class BalanceSql {
  public:
    enum class Form { AsOf, Period, Range };
    explicit BalanceSql(Form form) : period_(form == Form::Period), range_(form == Form::Range) {
        QStringList quoted;
        for (const QString& code : LedgerReportHelper::systemLedgerCodes())
            quoted << QLatin1Char('\'') + code + QLatin1Char('\'');
        system_ = QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // The date condition of a source: before the period (balances at a date) or up to its end.
    QString dateWhere(const char* dateCol) const {
        if (range_)
            return utf8Text(dateCol) + QStringLiteral(" >= ?3 AND ") + utf8Text(dateCol) +
                   QStringLiteral(" < ?2");
        return utf8Text(dateCol) + (period_ ? QStringLiteral(" <= ?3") : QStringLiteral(" < ?2"));
    }

    // SUM of `x` named `name` + "_o" over the lines before the period, and in the period form
    // also `name` + "_p" over the lines within it.
    QString sums(const QString& x, const char* name, const char* dateCol) const {
        if (!period_)
            return QStringLiteral("SUM(") + x + QStringLiteral(") AS ") + utf8Text(name) +
                   QStringLiteral("_o");
        return QStringLiteral("SUM(CASE WHEN ") + utf8Text(dateCol) + QStringLiteral(" < ?2 THEN ") + x +
               QStringLiteral(" END) AS ") + utf8Text(name) + QStringLiteral("_o, SUM(CASE WHEN ") +
               utf8Text(dateCol) + QStringLiteral(" >= ?2 THEN ") + x + QStringLiteral(" END) AS ") +
               utf8Text(name) + QStringLiteral("_p");
    }

    // A row's own `x` as `name` + "_o" when it lies before the period, and in the period form
    // also as `name` + "_p" when it lies within it (NULL otherwise), for sums taken later.
    QString values(const QString& x, const char* name, const char* dateCol) const {
        if (!period_) return x + QStringLiteral(" AS ") + utf8Text(name) + QStringLiteral("_o");
        return QStringLiteral("CASE WHEN ") + utf8Text(dateCol) + QStringLiteral(" < ?2 THEN ") + x +
               QStringLiteral(" END AS ") + utf8Text(name) + QStringLiteral("_o, CASE WHEN ") +
               utf8Text(dateCol) + QStringLiteral(" >= ?2 THEN ") + x + QStringLiteral(" END AS ") +
               utf8Text(name) + QStringLiteral("_p");
    }

    // Lines of accounts from the group totals of a source: `debit` and `credit` are templates
    // in which "@" stands for the bucket ("_o" before the period, "_p" within it).
    QString lines(const QString& account, const QString& debit, const QString& credit,
                  const QString& rest) const {
        QString sql = QStringLiteral("SELECT ") + account +
                      QStringLiteral(" AS acc, NULL AS ob, ") + bucket(debit, "_o") +
                      QStringLiteral(" AS od, ") + bucket(credit, "_o") + QStringLiteral(" AS oc");
        if (period_)
            sql += QStringLiteral(", ") + bucket(debit, "_p") + QStringLiteral(" AS pd, ") +
                   bucket(credit, "_p") + QStringLiteral(" AS pc");
        return sql + QLatin1Char(' ') + rest;
    }

    // Lines summed straight from a table per account: `debit` and `credit` are row expressions.
    QString grouped(const char* account, const QString& debit, const QString& credit,
                    const char* dateCol, const QString& from) const {
        QString sql =
            QStringLiteral("SELECT ") + utf8Text(account) + QStringLiteral(" AS acc, NULL AS ob, ");
        if (period_) {
            const QString before = QStringLiteral(" < ?2 THEN ");
            const QString within = QStringLiteral(" >= ?2 THEN ");
            const QString d = utf8Text(dateCol);
            sql += QStringLiteral("SUM(CASE WHEN ") + d + before + debit +
                   QStringLiteral(" END), ") + QStringLiteral("SUM(CASE WHEN ") + d + before +
                   credit + QStringLiteral(" END), ") + QStringLiteral("SUM(CASE WHEN ") + d +
                   within + debit + QStringLiteral(" END), ") + QStringLiteral("SUM(CASE WHEN ") +
                   d + within + credit + QStringLiteral(" END)");
        } else {
            sql += QStringLiteral("SUM(") + debit + QStringLiteral("), SUM(") + credit +
                   QStringLiteral(")");
        }
        return sql + QLatin1Char(' ') + from + QStringLiteral(" AND ") + dateWhere(dateCol) +
               QStringLiteral(" GROUP BY ") + utf8Text(account);
    }

    // "(<the nine codes>)", for the branches a system ledger never receives.
    const QString& systemCodes() const { return system_; }

    QString statement() const;

  private:
    static QString bucket(QString tmpl, const char* suffix) {
        return tmpl.replace(QLatin1Char('@'), utf8Text(suffix));
    }

    bool period_;
    bool range_;
    QString system_;
};

QString BalanceSql::statement() const {
    const QString notSystem = QStringLiteral(" NOT IN ") + systemCodes();

    // Bills per party and type; the tax totals of either sign, as their ledgers' lines (a sale
    // whose discount outweighs its items has negative tax, and its tax lines keep the bill
    // balanced), and the round-off apart by sign, as its side depends on it.
    // In the period form the bills before the period and those within it are summed apart,
    // each in its own pass over the index in group order (a row of each per party and type),
    // which costs less than testing the date inside every one of the sums.
    struct BillSum {
        const char* x;
        const char* name;
    };
    static constexpr BillSum kBillSums[] = {
        {"im.grand_total", "g"},
        {"im.taxable_amount", "t"},
        {"im.cgst_total", "c"},
        {"im.sgst_total", "s"},
        {"im.igst_total", "i"},
        {"CASE WHEN im.round_off > 0 THEN im.round_off END", "rp"},
        {"CASE WHEN im.round_off < 0 THEN -im.round_off END", "rn"},
    };
    const auto billPass = [&](bool within) -> QString {
        QStringList columns;
        for (const BillSum& b : kBillSums) {
            const QString sum = QStringLiteral("SUM(") + utf8Text(b.x) + QLatin1Char(')');
            const QString none = QStringLiteral("NULL");
            columns << (within ? none : sum) + QStringLiteral(" AS ") + utf8Text(b.name) +
                           QStringLiteral("_o");
            if (period_)
                columns << (within ? sum : none) + QStringLiteral(" AS ") + utf8Text(b.name) +
                               QStringLiteral("_p");
        }
        const QString dates = range_    ? dateWhere("im.invoice_date")
                              : !period_ ? QStringLiteral("im.invoice_date < ?2")
                              : within ? QStringLiteral("im.invoice_date BETWEEN ?2 AND ?3")
                                       : QStringLiteral("im.invoice_date < ?2");
        // The range form reads its few dates' bills first (billrow), in date order, instead of
        // walking every bill in the grouping's order.
        const QString from = range_ ? QStringLiteral(" FROM billrow im WHERE ")
                                    : QStringLiteral(
                                          " FROM invoice_master im WHERE im.company_id = ?1 AND "
                                          "im.is_cancelled = 0 AND ") +
                                          dates;
        return QStringLiteral("SELECT im.account_code AS acc, im.voucher_type AS vt, ") +
               columns.join(QStringLiteral(", ")) + from +
               (range_ ? QStringLiteral("1") : QString()) +
               QStringLiteral(" GROUP BY im.account_code, im.voucher_type");
    };
    const QString bills = QStringLiteral("bill AS (") + billPass(false) +
                          (period_ ? QStringLiteral(" UNION ALL ") + billPass(true) : QString()) +
                          QStringLiteral(")");

    // Bill charges per ledger and bill type, positive and negative apart. The charges drive the
    // join (CROSS JOIN fixes the order): they are fewer than the bills, and each finds its bill
    // by id.
    const QString charges =
        QStringLiteral("charge AS (SELECT ec.account_code AS acc, im.voucher_type AS vt, ") +
        sums(QStringLiteral("CASE WHEN ec.amount > 0 THEN ec.amount END"), "cp",
             "im.invoice_date") +
        QStringLiteral(", ") +
        sums(QStringLiteral("CASE WHEN ec.amount < 0 THEN -ec.amount END"), "cn",
             "im.invoice_date") +
        QStringLiteral(", ") + sums(QStringLiteral("ec.amount"), "ct", "im.invoice_date") +
        (range_ ? QStringLiteral(" FROM invoice_master im CROSS JOIN invoice_extra_charges ec ON "
                                 "ec.invoice_id = im.id WHERE im.company_id = ?1 AND "
                                 "im.is_cancelled = 0 AND ")
                : QStringLiteral(
                      " FROM invoice_extra_charges ec CROSS JOIN invoice_master im ON im.id = "
                      "ec.invoice_id WHERE im.company_id = ?1 AND im.is_cancelled = 0 AND ")) +
        dateWhere("im.invoice_date") +
        QStringLiteral(" GROUP BY ec.account_code, im.voucher_type)");

    const QString payments =
        QStringLiteral(
            "pay AS (SELECT pv.account_code AS party, pv.bank_cash_account_code AS "
            "bank, pv.voucher_type AS vt, ") +
        sums(QStringLiteral("pv.total_amount"), "a", "pv.voucher_date") +
        (range_ ? QStringLiteral(" FROM payrow pv WHERE 1")
                : QStringLiteral(" FROM payment_voucher_master pv WHERE pv.company_id = ?1 AND "
                                 "pv.is_cancelled = 0 AND ") +
                      dateWhere("pv.voucher_date")) +
        QStringLiteral(" GROUP BY pv.account_code, pv.bank_cash_account_code, pv.voucher_type)");

    // The extra lines one by one, with their voucher's party, bank and type: they are few, and
    // grouped on all five columns they would hardly shrink, so each use below sums them on
    // just the account it posts to. They drive their join as the charges do.
    const QString extraLines =
        QStringLiteral(
            "xl AS (SELECT x.account_code AS acc, pv.account_code AS party, "
            "pv.bank_cash_account_code AS bank, pv.voucher_type AS vt, x.line_side AS "
            "side, ") +
        values(QStringLiteral("x.amount"), "a", "pv.voucher_date") +
        (range_ ? QStringLiteral(" FROM payment_voucher_master pv CROSS JOIN "
                                 "payment_voucher_extra_lines x ON x.payment_voucher_id = pv.id "
                                 "WHERE pv.company_id = ?1 AND pv.is_cancelled = 0 AND ")
                : QStringLiteral(
                      " FROM payment_voucher_extra_lines x CROSS JOIN payment_voucher_master pv "
                      "ON pv.id = x.payment_voucher_id WHERE pv.company_id = ?1 AND "
                      "pv.is_cancelled = 0 AND ")) +
        dateWhere("pv.voucher_date") + QStringLiteral(")");

    QStringList parts;
    if (!range_)
        parts << QStringLiteral(
                 "SELECT account_code AS acc, CAST(opening_balance AS REAL) AS ob, "
                 "NULL AS od, NULL AS oc") +
                 (period_ ? QStringLiteral(", NULL AS pd, NULL AS pc") : QString()) +
                 QStringLiteral(" FROM ledgers WHERE company_id = ?1");

    // I: the party of a bill.
    parts << lines(QStringLiteral("acc"),
                   QStringLiteral("CASE WHEN vt IN ('SALE', 'DEBIT_NOTE') THEN g@ END"),
                   QStringLiteral("CASE WHEN vt IN ('PURCHASE', 'CREDIT_NOTE') THEN g@ END"),
                   QStringLiteral("FROM bill WHERE acc") + notSystem);
    // S: the derived lines of the nine system ledgers; sales and purchase less the charges.
    struct Derived {
        const char* code;
        const char* debit;
        const char* credit;
    };
    static constexpr Derived kDerived[] = {
        {"ACC_SALES_LOCAL", "CASE WHEN vt = 'CREDIT_NOTE' THEN t@ END",
         "CASE WHEN vt = 'SALE' THEN t@ END"},
        {"ACC_PURCHASE_LOCAL", "CASE WHEN vt = 'PURCHASE' THEN t@ END",
         "CASE WHEN vt = 'DEBIT_NOTE' THEN t@ END"},
        {"ACC_CGST_OUTPUT", "CASE WHEN vt = 'CREDIT_NOTE' THEN c@ END",
         "CASE WHEN vt = 'SALE' THEN c@ END"},
        {"ACC_SGST_OUTPUT", "CASE WHEN vt = 'CREDIT_NOTE' THEN s@ END",
         "CASE WHEN vt = 'SALE' THEN s@ END"},
        {"ACC_IGST_OUTPUT", "CASE WHEN vt = 'CREDIT_NOTE' THEN i@ END",
         "CASE WHEN vt = 'SALE' THEN i@ END"},
        {"ACC_CGST_INPUT", "CASE WHEN vt = 'PURCHASE' THEN c@ END",
         "CASE WHEN vt = 'DEBIT_NOTE' THEN c@ END"},
        {"ACC_SGST_INPUT", "CASE WHEN vt = 'PURCHASE' THEN s@ END",
         "CASE WHEN vt = 'DEBIT_NOTE' THEN s@ END"},
        {"ACC_IGST_INPUT", "CASE WHEN vt = 'PURCHASE' THEN i@ END",
         "CASE WHEN vt = 'DEBIT_NOTE' THEN i@ END"},
        // A positive round-off is credited on sales and debit notes and debited on purchases
        // and credit notes; a negative one the other way round.
        {"ACC_ROUND_OFF",
         "CASE WHEN vt IN ('PURCHASE', 'CREDIT_NOTE') THEN rp@ WHEN vt IN ('SALE', 'DEBIT_NOTE') "
         "THEN rn@ END",
         "CASE WHEN vt IN ('SALE', 'DEBIT_NOTE') THEN rp@ WHEN vt IN ('PURCHASE', 'CREDIT_NOTE') "
         "THEN rn@ END"},
    };
    for (const Derived& d : kDerived) {
        parts << lines(QLatin1Char('\'') + utf8Text(d.code) + QLatin1Char('\''),
                       QStringLiteral("SUM(") + utf8Text(d.debit) + QLatin1Char(')'),
                       QStringLiteral("SUM(") + utf8Text(d.credit) + QLatin1Char(')'),
                       QStringLiteral("FROM bill"));
    }
    parts << lines(QStringLiteral("'ACC_SALES_LOCAL'"), QStringLiteral("NULL"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'SALE' THEN ct@ END)"),
                   QStringLiteral("FROM charge"));
    parts << lines(QStringLiteral("'ACC_PURCHASE_LOCAL'"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'PURCHASE' THEN ct@ END)"),
                   QStringLiteral("NULL"), QStringLiteral("FROM charge"));
    // E: the ledger of a charge, on sales and purchases only.
    parts << lines(QStringLiteral("acc"),
                   QStringLiteral("CASE vt WHEN 'PURCHASE' THEN cp@ WHEN 'SALE' THEN cn@ END"),
                   QStringLiteral("CASE vt WHEN 'SALE' THEN cp@ WHEN 'PURCHASE' THEN cn@ END"),
                   QStringLiteral("FROM charge WHERE acc") + notSystem);
    // P1 and P2: the party and the bank of a payment or receipt, each less the extra lines of
    // its side.
    parts << lines(QStringLiteral("party"), QStringLiteral("CASE WHEN vt = 'PAYMENT' THEN a@ END"),
                   QStringLiteral("CASE WHEN vt = 'RECEIPT' THEN a@ END"),
                   QStringLiteral("FROM pay"));
    parts << lines(QStringLiteral("bank"), QStringLiteral("CASE WHEN vt = 'RECEIPT' THEN a@ END"),
                   QStringLiteral("CASE WHEN vt = 'PAYMENT' THEN a@ END"),
                   QStringLiteral("FROM pay WHERE bank") + notSystem);
    parts << lines(QStringLiteral("party"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'PAYMENT' THEN a@ END)"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'RECEIPT' THEN a@ END)"),
                   QStringLiteral("FROM xl WHERE side <> 'BANK' GROUP BY party"));
    parts << lines(QStringLiteral("bank"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'RECEIPT' THEN a@ END)"),
                   QStringLiteral("-SUM(CASE WHEN vt = 'PAYMENT' THEN a@ END)"),
                   QStringLiteral("FROM xl WHERE side = 'BANK' AND bank") + notSystem +
                       QStringLiteral(" GROUP BY bank"));
    // X: the extra lines themselves; a payment debits its party-side lines and credits its
    // bank-side ones, a receipt the reverse.
    parts << lines(
        QStringLiteral("acc"),
        QStringLiteral("SUM(CASE WHEN (vt = 'PAYMENT') = (side <> 'BANK') THEN a@ END)"),
        QStringLiteral("SUM(CASE WHEN (vt = 'PAYMENT') = (side <> 'BANK') THEN NULL ELSE a@ END)"),
        QStringLiteral("FROM xl GROUP BY acc"));
    // C1 and C2: the two sides of a contra.
    const QString contras = range_ ? QStringLiteral("FROM contrarow cv WHERE 1 AND cv.")
                                   : QStringLiteral("FROM contra_voucher_master cv WHERE "
                                                    "cv.company_id = ?1 AND cv.is_cancelled = 0 "
                                                    "AND cv.");
    parts << grouped("cv.dr_account_code", QStringLiteral("cv.total_amount"),
                     QStringLiteral("NULL"), "cv.voucher_date",
                     contras + QStringLiteral("dr_account_code") + notSystem);
    parts << grouped("cv.cr_account_code", QStringLiteral("NULL"),
                     QStringLiteral("cv.total_amount"), "cv.voucher_date",
                     contras + QStringLiteral("cr_account_code") + notSystem);
    // J: journal entries. The journals drive the join: each finds its entries in an index that
    // holds all the sum reads, where the entries in account order would each look up their
    // journal.
    parts << grouped(
        "je.account_code", QStringLiteral("CASE WHEN je.entry_type = 'DEBIT' THEN je.amount END"),
        QStringLiteral("CASE WHEN je.entry_type = 'CREDIT' THEN je.amount END"), "jm.voucher_date",
        QStringLiteral("FROM journal_master jm CROSS JOIN journal_entries je ON je.journal_id = "
                       "jm.id WHERE jm.company_id = ?1 AND jm.is_cancelled = 0"));

    QString totals =
        QStringLiteral("COALESCE(SUM(ob), 0), COALESCE(SUM(od), 0), COALESCE(SUM(oc), 0)");
    if (period_) totals += QStringLiteral(", COALESCE(SUM(pd), 0), COALESCE(SUM(pc), 0)");
    // The range form's vouchers of its dates, each read once by a date index and kept apart
    // (MATERIALIZED), so that the grouping below cannot pull the plan back onto a walk over
    // every voucher in account order.
    const QString rows =
        !range_ ? QString()
                : QStringLiteral(
                      "billrow AS MATERIALIZED (SELECT account_code, voucher_type, invoice_date, "
                      "grand_total, taxable_amount, cgst_total, sgst_total, igst_total, round_off "
                      "FROM invoice_master WHERE company_id = ?1 AND is_cancelled = 0 AND "
                      "invoice_date >= ?3 AND invoice_date < ?2), "
                      "payrow AS MATERIALIZED (SELECT account_code, bank_cash_account_code, "
                      "voucher_type, voucher_date, total_amount FROM payment_voucher_master "
                      "WHERE company_id = ?1 AND is_cancelled = 0 AND voucher_date >= ?3 AND "
                      "voucher_date < ?2), "
                      "contrarow AS MATERIALIZED (SELECT dr_account_code, cr_account_code, "
                      "voucher_date, total_amount FROM contra_voucher_master WHERE company_id = "
                      "?1 AND is_cancelled = 0 AND voucher_date >= ?3 AND voucher_date < ?2), ");
    return QStringLiteral("WITH ") + rows + bills + QStringLiteral(", ") + charges + QStringLiteral(", ") +
           payments + QStringLiteral(", ") + extraLines + QStringLiteral(" SELECT acc, ") + totals +
           QStringLiteral(" FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") WHERE acc IS NOT NULL GROUP BY acc ORDER BY acc");
}

const QString& statementFor(bool period) {
    static const QString asOf = BalanceSql(BalanceSql::Form::AsOf).statement();
    static const QString within = BalanceSql(BalanceSql::Form::Period).statement();
    return period ? within : asOf;
}

const QString& rangeStatement() {
    static const QString range = BalanceSql(BalanceSql::Form::Range).statement();
    return range;
}

}  // namespace

LedgerBalanceMap LedgerReportHelper::balancesAsOf(const QString& companyId,
                                                  const QString& beforeDate) {
    return balancesAsOf(*_requireDb(), companyId, beforeDate);
}

LedgerBalanceMap LedgerReportHelper::balancesAsOf(SqliteDatabase& db, const QString& companyId,
                                                  const QString& beforeDate) {
    if (auto cached = LedgerMonthTotals::balancesAsOf(db, companyId, beforeDate))
        return std::move(*cached);
    return derivedBalancesAsOf(db, companyId, beforeDate);
}

LedgerBalanceMap LedgerReportHelper::derivedBalancesAsOf(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QString& beforeDate) {
    SqlStatement st(db, statementFor(false), SqlStatement::KeepPrepared{});
    st.bindAll({companyId, beforeDate});
    LedgerBalanceMap balances;
    while (st.step()) balances.insert(st.text(0), st.real(1) + st.real(2) - st.real(3));
    return balances;
}

std::vector<LedgerBalance> LedgerReportHelper::periodBalances(const QString& companyId,
                                                              const QString& fromDate,
                                                              const QString& toDate) {
    return periodBalances(*_requireDb(), companyId, fromDate, toDate);
}

std::vector<LedgerBalance> LedgerReportHelper::periodBalances(SqliteDatabase& db,
                                                              const QString& companyId,
                                                              const QString& fromDate,
                                                              const QString& toDate) {
    if (auto cached = LedgerMonthTotals::periodBalances(db, companyId, fromDate, toDate))
        return std::move(*cached);
    return derivedPeriodBalances(db, companyId, fromDate, toDate);
}

std::vector<LedgerBalance> LedgerReportHelper::derivedPeriodBalances(SqliteDatabase& db,
                                                                     const QString& companyId,
                                                                     const QString& fromDate,
                                                                     const QString& toDate) {
    // The statement bounds every source but the bills by the period's end, its opening too; a
    // period that ends before it starts has no lines, and its opening is that before its start.
    if (db.scalar(QStringLiteral("SELECT ? > ?"), {fromDate, toDate}).value_or(0).toInt() == 1) {
        std::vector<LedgerBalance> balances;
        const LedgerBalanceMap openings = derivedBalancesAsOf(db, companyId, fromDate);
        for (auto it = openings.constBegin(); it != openings.constEnd(); ++it)
            balances.push_back({it.key(), it.value(), 0.0, 0.0, it.value()});
        std::sort(balances.begin(), balances.end(),
                  [](const LedgerBalance& a, const LedgerBalance& b) {
                      return a.accountCode.toUtf8() < b.accountCode.toUtf8();
                  });
        return balances;
    }
    SqlStatement st(db, statementFor(true), SqlStatement::KeepPrepared{});
    st.bindAll({companyId, fromDate, toDate});
    std::vector<LedgerBalance> balances;
    while (st.step()) {
        LedgerBalance b;
        b.accountCode = st.text(0);
        b.opening = st.real(1) + st.real(2) - st.real(3);
        b.debit = st.real(4);
        b.credit = st.real(5);
        b.closing = b.opening + b.debit - b.credit;
        balances.push_back(std::move(b));
    }
    return balances;
}

QHash<QString, LedgerMovement> LedgerReportHelper::derivedRangeTotals(SqliteDatabase& db,
                                                                     const QString& companyId,
                                                                     const QVariant& fromDate,
                                                                     const QVariant& beforeDate) {
    SqlStatement st(db, rangeStatement(), SqlStatement::KeepPrepared{});
    st.bindAll({companyId, beforeDate, fromDate});
    QHash<QString, LedgerMovement> totals;
    while (st.step()) totals.insert(st.text(0), LedgerMovement{st.real(2), st.real(3)});
    return totals;
}

}  // namespace orvanta
