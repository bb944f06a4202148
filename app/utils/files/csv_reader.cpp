/*
 * One pass splits the text into rows and counts lines as it goes, so a row knows where it starts
 * and an open quote can be reported where it began. The plain parse runs the same pass and drops
 * the line numbers, so it raises the same error.
 */
#include "csv_reader.h"

#include "utils/data_error.h"

namespace orvanta {

std::vector<CsvReader::Row> CsvReader::readRows(const QString& text) {
    std::vector<Row> rows;
    Row row;
    QString cell;
    bool quoted = false;      // inside a quoted stretch
    bool rowStarted = false;  // the current row holds at least one character or comma
    int line = 1;
    int quoteLine = 0;  // where the open quote stands, for the error
    qsizetype quoteColumn = 0;
    row.line = 1;
    const qsizetype n = text.size();
    auto endRow = [&]() {
        row.cells << cell;
        rows.push_back(std::move(row));
        row = Row();
        row.line = line;
        cell.clear();
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A quoted CR LF counts as one line, at its LF, while both characters go into the
                // cell.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text.at(i + 1) == u'\n'))) ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted stretch only in an empty cell; in ab"c it is an ordinary
        // character.
        if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            rowStarted = true;
            quoteLine = line;
            // The column counts cells, not characters: with two cells already ended, the quote
            // stands in column 3.
            quoteColumn = row.cells.size() + 1;
        } else if (c == u',') {
            row.cells << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
            ++line;
            endRow();
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    if (quoted)
        throw DataError(QStringLiteral("line %1, column %2: the quote that opens this cell is "
                                       "never closed")
                            .arg(quoteLine)
                            .arg(quoteColumn));
    if (rowStarted) endRow();
    return rows;
}

std::vector<QStringList> CsvReader::parse(const QString& text) {
    std::vector<QStringList> rows;
    for (Row& row : readRows(text)) rows.push_back(std::move(row.cells));
    return rows;
}

}  // namespace orvanta
