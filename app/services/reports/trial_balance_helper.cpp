/*
 * Lists a company's ledgers with their balances on a date and adds them up into the two columns.
 * The movements of all accounts are read once into a hash, then the ledger rows are walked in name
 * order and each opening balance is joined with its movement by code. The totals are computed
 * separately from the finished rows, and the difference line is derived from those totals.
 */
#include "trial_balance_helper.h"

#include <QtCore/QHash>

#include <algorithm>

#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Lines before this never count in a trial balance.
const QString kBooksStart = QStringLiteral("2000-01-01");

}  // namespace

bool TrialBalanceTotals::hasDifference() const { return !money::withinMilli(debit, credit, 5); }

// With a debit total of 980 and a credit total of 1000 this gives 20 and differenceCredit gives 0,
// so both columns then reach total(), 1000.
double TrialBalanceTotals::differenceDebit() const {
    return hasDifference() && debit < credit ? credit - debit : 0.0;
}

double TrialBalanceTotals::differenceCredit() const {
    return hasDifference() && credit < debit ? debit - credit : 0.0;
}

double TrialBalanceTotals::total() const { return std::max(debit, credit); }

TrialBalanceTotals TrialBalanceTotals::of(const std::vector<TrialBalanceRow>& rows) {
    TrialBalanceTotals t;
    for (const TrialBalanceRow& r : rows) {
        // A credit balance is negative and is negated, so both columns hold positive sums.
        if (r.balance >= 0)
            t.debit += r.balance;
        else
            t.credit += -r.balance;
    }
    return t;
}

std::vector<TrialBalanceRow> TrialBalanceHelper::getTrialBalance(const QString& companyId,
                                                                 const QString& toDate) {
    return getTrialBalance(*LedgerReportHelper::_requireDb(), companyId, toDate);
}

std::vector<TrialBalanceRow> TrialBalanceHelper::getTrialBalance(SqliteDatabase& db,
                                                                 const QString& companyId,
                                                                 const QString& toDate) {
    // One pass over the books for every ledger: the period's movements from 2000 on.
    QHash<QString, LedgerMovement> movements;
    for (const LedgerBalance& b :
         LedgerReportHelper::periodBalances(db, companyId, kBooksStart, toDate))
        movements.insert(b.accountCode, LedgerMovement{b.debit, b.credit});

    std::vector<TrialBalanceRow> rows;
    SqlStatement st(db, QStringLiteral("SELECT account_code, name_en, CAST(opening_balance AS "
                                       "REAL) FROM ledgers WHERE company_id = ? ORDER BY name_en "
                                       "ASC"));
    st.bind(1, companyId);
    while (st.step()) {
        const QString code = st.text(0);
        // A ledger without lines gets an empty movement, so its opening balance alone still puts
        // it in the list.
        const LedgerMovement m = movements.value(code);
        const double balance = st.real(2) + m.debit - m.credit;
        // Tests the rounded value, as sums of doubles seldom cancel to an exact 0.
        if (money::toMilli(balance) == 0) continue;
        rows.push_back({code, st.text(1), balance});
    }
    return rows;
}

}  // namespace orvanta
