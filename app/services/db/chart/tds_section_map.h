#pragma once
// The constant map from the TDS-bearing expense ledgers to their TDS section codes. The TDS
// rules resolve a section from it; the default chart uses its keys to keep these ledgers system
// ledgers.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

namespace orvanta {

// (ledger code, section code) in a fixed order: ACC_OFFICE_RENT "1009", ACC_MACHINERY_HIRE
// "1008", ACC_LEGAL_PROFESSIONAL "1027", ACC_TECHNICAL_FEES "1026", ACC_INTEREST_PAID "1022",
// ACC_COMMISSION_SALES "1019", ACC_FREIGHT_OUTWARD "1025".
const std::vector<std::pair<QString, QString>>& tdsSectionMap();
// The ledger codes of the map, in its order.
QStringList tdsMappedLedgerCodes();

}  // namespace orvanta
