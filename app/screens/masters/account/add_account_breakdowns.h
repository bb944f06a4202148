#pragma once
// The account master's breakdowns: the bills of a party's opening balance (the editable
// bill-wise breakdown), the carried settlements shown beside them, and the baseline the
// "Diff in Books" banner adds the typed opening to.
#include <QtCore/QString>

#include <vector>

#include "services/accounts/account_master.h"

namespace orvanta {

class AccountBreakdowns {
  public:
    // The editable bill-wise breakdown: the account's own opening bills.
    std::vector<OpeningBill> _openingBills;
    // Read-only beside it: the carried settlements of the account (edit mode only).
    std::vector<CarriedSettlement> _carriedSettlements;
    // The opening balances of the company's other ledgers, summed.
    double _diffBaseline = 0;

    // The opening amount as typed, a number; 0 when blank or not a number.
    static double parseAmount(const QString& text);
    // The amount text of a stored opening: shortest form with at least one decimal.
    static QString amountText(double value);
    // Whether the bills sum to the opening amount (within a paisa).
    static bool billsMatch(const std::vector<OpeningBill>& bills, double target);
    static double billsSum(const std::vector<OpeningBill>& bills);
};

}  // namespace orvanta
