#pragma once
// The reconciliation of one bank ledger over a period.
namespace orvanta {

struct BankReconSummary {
    double bookBalance = 0.0;      // as per books on the ending date, debit positive
    double issuedBefore = 0.0;     // uncleared payments dated before the starting date
    double issuedWithin = 0.0;     // ... dated in the period
    double depositedBefore = 0.0;  // uncleared deposits dated before the starting date
    double depositedWithin = 0.0;
    double bankBalance = 0.0;      // as per bank on the ending date
};

}  // namespace orvanta
