#pragma once
// The changes found in one year by the change check.
#include <vector>

#include "services/fy/fy_balance_change.h"
#include "services/fy/fy_voucher_change.h"

namespace orvanta {

struct FyChangeReport {
    int fyStartYear = 0;
    std::vector<FyVoucherChange> voucherChanges;  // ascending date
    std::vector<FyBalanceChange> balanceChanges;  // ascending ledger name, case folded
    bool closingRedone = false;  // the year's closing was posted again by the check
    double netProfitLoss = 0.0;  // of the closing posted again; 0 when not redone
};

}  // namespace orvanta
