#pragma once
// The shared CSV reader: comma-separated cells, double quotes around a cell that holds commas,
// quotes or line breaks, a doubled quote inside them standing for one.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

class CsvReader {
  public:
    struct Row {
        QStringList cells;
        int line = 0;  // the line the row starts on, from 1
    };

    // Every row of `text` as its cells, always text (never numbers). Rows end at "\r\n", "\n" or
    // "\r" outside quotes; a line break at the very end adds no row, so "" gives no rows and a
    // blank line inside the text gives a row of one empty cell. Text after a closing quote up to
    // the next comma is kept in the cell rather than rejected.
    // RAISES DataError "line L, column C: ..." when a quote that opens a cell is never closed.
    static std::vector<QStringList> parse(const QString& text);
    // The same rows with the line each starts on (a quoted line break makes a row span lines).
    static std::vector<Row> readRows(const QString& text);
};

}  // namespace orvanta
