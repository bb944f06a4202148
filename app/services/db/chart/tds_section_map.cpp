/*
 * Keeps the ledger and section code pairs in one constant list and derives the ledger code list
 * from it, so the two cannot disagree.
 */
#include "services/db/chart/tds_section_map.h"

namespace orvanta {

const std::vector<std::pair<QString, QString>>& tdsSectionMap() {
    // Built on the first call and kept until the program exits, so callers may hold the returned
    // reference.
    static const std::vector<std::pair<QString, QString>> map = {
        {QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("1009")},
        {QStringLiteral("ACC_MACHINERY_HIRE"), QStringLiteral("1008")},
        {QStringLiteral("ACC_LEGAL_PROFESSIONAL"), QStringLiteral("1027")},
        {QStringLiteral("ACC_TECHNICAL_FEES"), QStringLiteral("1026")},
        {QStringLiteral("ACC_INTEREST_PAID"), QStringLiteral("1022")},
        {QStringLiteral("ACC_COMMISSION_SALES"), QStringLiteral("1019")},
        {QStringLiteral("ACC_FREIGHT_OUTWARD"), QStringLiteral("1025")},
    };
    return map;
}

QStringList tdsMappedLedgerCodes() {
    QStringList codes;
    for (const auto& entry : tdsSectionMap()) codes << entry.first;
    return codes;
}

}  // namespace orvanta
