#include "csv_text.h"

namespace orvanta {

QList<QStringList> CsvText::parse(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowStarted = false;
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        rowStarted = true;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            if (cell.endsWith(QLatin1Char('\r'))) cell.chop(1);
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            rowStarted = false;
        } else {
            cell += c;
        }
    }
    if (rowStarted) {
        row << cell;
        rows << row;
    }
    return rows;
}

}  // namespace orvanta
