/*
 * Turns the text of a printed table back into figures in paise. The text is taken line by line: a
 * title line fixes where the columns end, and an amount on a later row goes to the column whose
 * end lies nearest. Those ends are kept from line to line, so rows standing before the first title
 * line are passed over.
 */
#include "books/printed_figures.h"

#include <QtCore/QString>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "fakes/pdf_tool.h"

namespace orvanta::test {

qint64 groupedPaise(const QString& text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    // Dropping the point turns rupees into paise, which relies on the two decimals: "-1,23,456.78"
    // is read as 12345678 and then negated, while "5" would come out as 5 paise.
    const qint64 p = QString(text)
                         .remove(QLatin1Char('-'))
                         .remove(QLatin1Char(','))
                         .remove(QLatin1Char('.'))
                         .toLongLong();
    return negative ? -p : p;
}

QString printedText(const QByteArray& pdf) {
    const PdfTool tool(pdf);
    return tool.text().normalized(QString::NormalizationForm_KC);
}

const QRegularExpression& printedAmount() {
    static const QRegularExpression amount(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]{2}"));
    return amount;
}

std::map<QString, qint64> figuresByColumn(const QString& line, const std::map<QString, int>& ends) {
    std::map<QString, qint64> cells;
    for (auto it = printedAmount().globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        QString column;
        int best = INT_MAX;
        for (const auto& [title, end] : ends)
            if (std::abs(int(m.capturedEnd()) - end) < best) {
                best = std::abs(int(m.capturedEnd()) - end);
                column = title;
            }
        // Adding keeps both figures when two lie nearest the same title; a plain assignment would
        // lose the first.
        cells[column] += groupedPaise(m.captured());
    }
    return cells;
}

PrintedColumns printedColumns(const QString& text, const QStringList& titles,
                              const QString& totalLabel) {
    static const QRegularExpression serial(QStringLiteral("^\\s*[0-9]+\\s+\\S"));
    PrintedColumns out;
    std::map<QString, int> ends;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (std::all_of(titles.begin(), titles.end(),
                        [&line](const QString& t) { return line.contains(t); })) {
            // A title inside another ("Total" in "Total Tax") is found after those before it.
            int from = 0;
            for (const QString& t : titles) {
                const int at = int(line.indexOf(t, from));
                ends[t] = at + int(t.size());
                from = at + int(t.size());
            }
            continue;
        }
        if (ends.empty()) continue;
        const bool isTotal = line.trimmed().startsWith(totalLabel);
        if (!isTotal && !serial.match(line).hasMatch()) continue;
        const std::map<QString, qint64> cells = figuresByColumn(line, ends);
        if (cells.empty()) continue;
        if (isTotal) {
            out.total = cells;
            // The first total line that carries figures ends the reading, so tables further down
            // add no rows.
            break;
        }
        out.rows.push_back(cells);
    }
    return out;
}

}  // namespace orvanta::test
