#pragma once
// Comma-separated text as the master-data files write it: fields in double quotes where they
// need them ("" inside quotes is one quote), rows ended by LF or CRLF.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class CsvText {
public:
    // The rows of `text`, every cell as text (never converted). A leading byte-order mark is
    // dropped; a blank line gives a row of one empty cell; a final line end adds no row.
    static QList<QStringList> parse(const QString& text);
};

}  // namespace orvanta
