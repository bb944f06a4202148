/*
 * A single pass moves characters into a cell, cells into a row and rows into the result, with one
 * flag telling whether commas and line breaks are data or structure.
 */
#include "csv_reader.h"

namespace orvanta {

std::vector<QStringList> CsvReader::parse(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;      // inside a quoted stretch
    bool rowStarted = false;  // the current row holds at least one character or comma
    const qsizetype n = text.size();
    auto endRow = [&]() {
        row << cell;
        rows.push_back(row);
        row.clear();
        cell.clear();
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // The second quote of a pair is skipped here, or the next round would take it as
                // the closing one.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            rowStarted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
            endRow();
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    // A last row without a line break is still open here: "a," gives "a" and an empty cell, while
    // "a\n" has nothing left to add.
    if (rowStarted || quoted) endRow();
    return rows;
}

}  // namespace orvanta
