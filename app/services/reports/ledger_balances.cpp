// LedgerReportHelper: the balances of every account of a company in one statement, from the
// posting rule's sums (LedgerSumsSql), or from the month totals where they answer.
#include <QtCore/QStringList>

#include <algorithm>

#include "services/db/ledger/ledger_sums_sql.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"

namespace orvanta {

LedgerBalanceMap LedgerReportHelper::balancesAsOf(const QString& companyId,
                                                  const QString& beforeDate) {
    return balancesAsOf(*_requireDb(), companyId, beforeDate);
}

LedgerBalanceMap LedgerReportHelper::balancesAsOf(SqliteDatabase& db, const QString& companyId,
                                                  const QString& beforeDate) {
    // An unusable cache gives nullopt, not an empty map, so a company without any balances still
    // counts as answered and is not derived a second time.
    if (auto cached = LedgerMonthTotals::balancesAsOf(db, companyId, beforeDate))
        return std::move(*cached);
    return derivedBalancesAsOf(db, companyId, beforeDate);
}

LedgerBalanceMap LedgerReportHelper::derivedBalancesAsOf(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QString& beforeDate) {
    // The form without a period takes two values, the company and the excluded date. Column 1 plus
    // column 2 less column 3 is the balance, so a debit balance is positive and a credit balance
    // negative: 100 + 50 - 180 gives -30.
    SqlStatement st(db, LedgerSumsSql::statementFor(false), SqlStatement::KeepPrepared{});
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
        // Calls the derivation directly, not balancesAsOf, so that this path stays free of the
        // month totals and can stand in when they give no answer.
        const LedgerBalanceMap openings = derivedBalancesAsOf(db, companyId, fromDate);
        // Nothing moves in an empty period, so the closing repeats the opening.
        for (auto it = openings.constBegin(); it != openings.constEnd(); ++it)
            balances.push_back({it.key(), it.value(), 0.0, 0.0, it.value()});
        // Compares UTF-8 bytes, as SQLite's default collation does for UTF-8 text. QString's own
        // order goes by UTF-16 units and would place a code with a character beyond U+FFFF before
        // one starting with U+FF21, where the bytes place it after.
        std::sort(balances.begin(), balances.end(),
                  [](const LedgerBalance& a, const LedgerBalance& b) {
                      return a.accountCode.toUtf8() < b.accountCode.toUtf8();
                  });
        return balances;
    }
    SqlStatement st(db, LedgerSumsSql::statementFor(true), SqlStatement::KeepPrepared{});
    // The order is fixed by the statement: company, first date, last date. Unlike the date given
    // to balancesAsOf, `toDate` belongs to the period.
    st.bindAll({companyId, fromDate, toDate});
    std::vector<LedgerBalance> balances;
    while (st.step()) {
        LedgerBalance b;
        b.accountCode = st.text(0);
        // Columns 1 to 3 make up the balance before the period and columns 4 and 5 are the
        // movement inside it; mixing the two groups would count lines twice in the closing.
        b.opening = st.real(1) + st.real(2) - st.real(3);
        b.debit = st.real(4);
        b.credit = st.real(5);
        // An opening of 100 with debits of 50 and credits of 30 closes at 120.
        b.closing = b.opening + b.debit - b.credit;
        balances.push_back(std::move(b));
    }
    return balances;
}

// The bounds are QVariants because the month totals also pass the end of a month as
// LedgerMonthText::pastPrefix gives it, which can be a byte array instead of a text.
QHash<QString, LedgerMovement> LedgerReportHelper::derivedRangeTotals(SqliteDatabase& db,
                                                                     const QString& companyId,
                                                                     const QVariant& fromDate,
                                                                     const QVariant& beforeDate) {
    return LedgerSumsSql::rangeTotals(db, companyId, fromDate, beforeDate);
}

}  // namespace orvanta
