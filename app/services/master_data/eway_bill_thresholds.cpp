/*
 * Reads the e-way bill limits into two maps keyed by state code, one for sales within the state
 * and one for sales to other states. MasterCsv splits the rows and checks the numbers; parse()
 * fills the maps and keeps no state between calls.
 */
#include "eway_bill_thresholds.h"

#include <optional>

#include "utils/files/master_csv.h"

namespace orvanta {

QStringList EwayBillThresholds::_parseCsvLine(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        // Doubled quotes just switch quoting twice and vanish: "a ""b""",c gives a b and c.
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else
            field += c;
    }
    fields << field;
    return fields;
}

EwayBillThresholds EwayBillThresholds::parse(const QString& text) {
    const MasterCsv csv(QStringLiteral("eway_bill_state_thresholds.csv"), text);
    EwayBillThresholds out;
    for (const MasterCsv::Row& row : csv.rows()) {
        // The limit to other states is optional: three or four cells.
        if (row.cells.size() != 3 && row.cells.size() != 4)
            csv.refuse(row, -1,
                       QStringLiteral("%1 cells where a state has 3 or 4").arg(row.cells.size()));
        const QString code = row.cells.at(0).trimmed();
        const double intra = csv.number(row, 2, 0, MasterCsv::kNoLimit);
        std::optional<double> inter;
        // A missing or blank fourth cell leaves no interState entry, which keeps "no limit given"
        // apart from a limit of 0.
        if (row.cells.size() == 4 && !row.cells.at(3).trimmed().isEmpty())
            inter = csv.number(row, 3, 0, MasterCsv::kNoLimit);
        if (code.isEmpty()) continue;
        out.intraState[code] = intra;
        if (inter) out.interState[code] = *inter;
    }
    return out;
}

}  // namespace orvanta
