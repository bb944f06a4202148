#pragma once
#include <QtCore/QString>

#include <optional>

namespace orvanta {

// One row of the TDS section master.
struct TdsSection {
    QString code;                       // "1023": the first column up to its first space
    QString title;                      // the whole first column, trimmed
    std::optional<double> rate;         // a fraction (0.01 is 1 %); none when not a number
    std::optional<QString> ledgerCode;  // the TDS payable account; none for an unknown label
};

// The TDS rule for one party on one account.
struct PartyTds {
    TdsSection section;
    double rate = 0;          // the section's rate, or 0.2 when the higher rate applies
    bool higherRate = false;  // the party has no valid PAN
};

}  // namespace orvanta
