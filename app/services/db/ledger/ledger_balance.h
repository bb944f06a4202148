#pragma once
// The balances of one account over a period, as the ledger engine totals them: debit positive.
#include <QtCore/QHash>
#include <QtCore/QString>

namespace orvanta {

struct LedgerBalance {
    QString accountCode;
    double opening = 0.0;  // stored opening balance plus every line dated before the period
    double debit = 0.0;    // debits of the lines dated within the period
    double credit = 0.0;   // credits of the lines dated within the period
    double closing = 0.0;  // opening + debit - credit
};

// The debits and credits of one account's lines over some dates.
struct LedgerMovement {
    double debit = 0.0;
    double credit = 0.0;
};

// Account code -> balance; value() of a code without a balance is 0.
using LedgerBalanceMap = QHash<QString, double>;

}  // namespace orvanta
