#pragma once
// The spreadsheet form of one report: rows of cell texts and the rows written in bold. The
// letterhead rows come first (name, address, GSTIN, title, heading lines, an empty row).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <set>
#include <variant>
#include <vector>

#include "utils/files/sheet_file.h"

namespace orvanta {

// A cell as a report hands it over: absent, text, whole number or real number.
using SheetValue = std::variant<std::monostate, QString, qint64, double>;

struct ReportSheet {
    std::vector<QStringList> rows;
    std::set<int> boldRows;

    ReportSheet(const QString& companyName, const QString& address, const QString& gstin,
                const QString& title, const QStringList& headings = {});
    // Appends one row: absent -> "", a real -> two decimals without grouping, rounded as bills
    // round (money::fixedText: 2.675 -> "2.68", -0.004 -> "0.00", -12 -> "-12.00"; NaN "NaN";
    // from 10^21 its exponential text), anything else its plain text.
    void add(const std::vector<SheetValue>& cells, bool bold = false);
};

}  // namespace orvanta
