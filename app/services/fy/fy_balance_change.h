#pragma once
// One ledger whose closing balance of a year moved since the year's snapshot. Both balances
// use the present opening balance of the year, so they differ exactly by the change in movement.
#include <QtCore/QString>

namespace orvanta {

struct FyBalanceChange {
    QString ledgerName;  // present name_en, or the account code without a row or name
    double oldBalance = 0.0;  // debit positive
    double newBalance = 0.0;
};

}  // namespace orvanta
