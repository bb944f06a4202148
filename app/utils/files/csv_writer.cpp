/*
 * Rows become text field by field, quoted where needed, and the whole is converted to UTF-8 once
 * at the end. Encoding applies neither the amount format nor the formula guard, so callers use
 * those while building the cells.
 */
#include "utils/files/csv_writer.h"

#include "utils/money.h"

namespace orvanta {

QString CsvWriter::field(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote) return text;
    QString inner = text;
    // Inner quotes are doubled before the outer pair goes on, or the outer ones would be doubled
    // too: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray CsvWriter::encode(const std::vector<QStringList>& rows) {
    QString out;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) out += QLatin1String("\r\n");
        const QStringList& cells = rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            if (c) out += QLatin1Char(',');
            out += field(cells[c]);
        }
    }
    return out.toUtf8();
}

QString CsvWriter::amount(double rupees, int decimals) {
    return money::fixedText(rupees, decimals);
}

QString CsvWriter::name(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar first = text.front();
    // Meant for names only: a negative amount passed through here would turn from -5 into '-5.
    if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
        first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        return QLatin1Char('\'') + text;
    return text;
}

}  // namespace orvanta
