/*
 * Turns a report into rows of plain cell text for a spreadsheet: the constructor lays down the
 * letterhead rows, then each call to add() appends one row.
 */
#include "documents/report_sheet.h"


#include <cmath>

#include "utils/money.h"

namespace orvanta {

ReportSheet::ReportSheet(const QString& companyName, const QString& address, const QString& gstin,
                         const QString& title, const QStringList& headings) {
    add({companyName}, true);
    if (!address.trimmed().isEmpty()) add({address});
    if (!gstin.trimmed().isEmpty()) add({QStringLiteral("GSTIN : ") + gstin});
    add({title}, true);
    for (const QString& h : headings) add({h});
    // Pushed directly, because this separator row has no cells at all.
    rows.emplace_back();
}

void ReportSheet::add(const std::vector<SheetValue>& cells, bool bold) {
    // Must run before the push_back() below: rows.size() is still the index the new row will take.
    if (bold) boldRows.insert(int(rows.size()));
    QStringList row;
    for (const SheetValue& v : cells) {
        if (const auto* text = std::get_if<QString>(&v)) {
            row << *text;
        } else if (const auto* whole = std::get_if<qint64>(&v)) {
            row << QString::number(*whole);
        } else if (const auto* real = std::get_if<double>(&v)) {
            // Tested first, since NaN fails the size comparison and would otherwise reach
            // fixedText().
            if (std::isnan(*real))
                row << QStringLiteral("NaN");
            else if (std::fabs(*real) >= 1e21)
                row << QString::number(*real, 'g', 17);
            else
                row << money::fixedText(*real, 2);
        } else {
            row << QString();
        }
    }
    rows.push_back(row);
}

}  // namespace orvanta
