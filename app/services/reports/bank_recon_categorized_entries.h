#pragma once
// The merged uncleared entries of a bank ledger by direction and period.
#include <vector>

#include "services/reports/bank_txn_row.h"

namespace orvanta {

struct BankReconCategorizedEntries {
    std::vector<BankTxnRow> depositedBefore;
    std::vector<BankTxnRow> depositedWithin;
    std::vector<BankTxnRow> issuedBefore;
    std::vector<BankTxnRow> issuedWithin;
};

}  // namespace orvanta
