#pragma once
// The trial balance: every ledger of a company with its balance on a date, and the column
// totals and difference line that the screen, the PDF and the sheet show alike.
#include <QtCore/QString>

#include <vector>

#include "services/reports/trial_balance_row.h"

namespace orvanta {

class SqliteDatabase;

// The Debit and Credit column totals of rows, and the balancing line when they disagree.
struct TrialBalanceTotals {
    double debit = 0.0;   // sum of the balances of zero or more
    double credit = 0.0;  // sum of the negated balances below zero
    // Whether the totals differ by more than 0.005 either way.
    bool hasDifference() const;
    // The "Diff in Books" amounts: under Debit when the debit total is the smaller, under
    // Credit when the credit total is; 0 on the other side.
    double differenceDebit() const;
    double differenceCredit() const;
    // The larger of the two totals, shown under both columns of the "Total" line.
    double total() const;

    static TrialBalanceTotals of(const std::vector<TrialBalanceRow>& rows);
};

class TrialBalanceHelper {
  public:
    // Every ledgers row of the company in name_en order (byte order) with its stored opening
    // plus the debits less the credits of its lines dated from 2000-01-01 to `toDate` (both
    // included); cancelled vouchers and lines before 2000 never count. A balance that rounds
    // to no milli-rupee is a summation residue and the ledger is left out. Reads through the
    // database of the unit of work in force (LedgerReportHelper::_requireDb). Writes nothing
    // but the month totals a read recomputes. RAISES DataError.
    static std::vector<TrialBalanceRow> getTrialBalance(const QString& companyId,
                                                        const QString& toDate);
    static std::vector<TrialBalanceRow> getTrialBalance(SqliteDatabase& db,
                                                        const QString& companyId,
                                                        const QString& toDate);
};

}  // namespace orvanta
