#pragma once
// The values the TDS engine passes about: a journal's lines going in, the bill's TDS heads, a
// section's limits, what a party booked and was taxed in a year, and the decision per head.
#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "services/master_data/tds_section.h"

namespace orvanta {

// One journal line as the engine reads it.
struct TdsLineInput {
    QString accountCode;
    bool isDebit = false;
    double amount = 0;  // rupees
};

// The bill amount under one TDS section, with the rule that taxes it.
struct TdsBillHead {
    QString sectionCode;
    QString tdsLedgerCode;  // the section's TDS payable ledger
    PartyTds partyTds;
    double base = 0;  // rupees
};

// The party a journal bill credits and its heads, in the order the sections first appear.
struct TdsBillHeads {
    QString partyCode;
    std::vector<TdsBillHead> heads;
};

// The limit of a section: `limit` over the period (calendar month when `monthly`, else the
// financial year), and optionally `singleLimit` for one bill alone. Rupees.
struct TdsThreshold {
    double limit = 0;
    std::optional<double> singleLimit;
    bool monthly = false;
};

// A party's earlier bills of a year, by period key ("1009|2025-05", "1027|FY2025"): the base
// booked and the base TDS was already taken on. Rupees.
struct TdsPartyHistory {
    QHash<QString, double> booked;
    QHash<QString, double> taxed;
};

// What one head is taxed on now (earlier untaxed bills of the period included once its limit is
// crossed) and the TDS in whole rupees.
struct TdsDecision {
    TdsBillHead head;
    double baseNow = 0;
    double tds = 0;
    std::optional<TdsThreshold> threshold;
    double periodTotal = 0;  // the party's base of the period, this bill included
};

}  // namespace orvanta
