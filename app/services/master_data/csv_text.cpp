#include "csv_text.h"

#include "utils/files/csv_reader.h"

namespace orvanta {

QList<QStringList> CsvText::parse(const QString& text) {
    // A file saved with a byte-order mark reads as if it had none.
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    const auto rows = CsvReader::parse(body);
    return QList<QStringList>(rows.begin(), rows.end());
}

}  // namespace orvanta
