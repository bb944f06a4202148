#pragma once
// The shared CSV reader: comma-separated cells, double quotes around a cell that holds commas,
// quotes or line breaks, a doubled quote inside them standing for one.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

class CsvReader {
  public:
    // Every row of `text` as its cells, always text (never numbers). Rows end at "\r\n", "\n" or
    // "\r" outside quotes; a line break at the very end adds no row, so "" gives no rows and a
    // blank line inside the text gives a row of one empty cell. Text after a closing quote up to
    // the next comma is kept in the cell rather than rejected.
    static std::vector<QStringList> parse(const QString& text);
};

}  // namespace orvanta
