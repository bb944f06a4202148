#pragma once
// Reading the figures of a printed document back: a grouped amount in paise, the text of a
// PDF, the figures of a line by the column they stand under, and a table's rows by column.
#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <optional>
#include <vector>

namespace orvanta::test {

// A printed figure with Indian digit grouping ("-1,23,456.78") in paise.
qint64 groupedPaise(const QString& text);

// The text of a printed document (`pdftotext -layout`), its ligatures ("ﬁ") written out as
// letters.
QString printedText(const QByteArray& pdf);

// A printed amount: digits, grouping commas, two decimals, perhaps a leading minus.
const QRegularExpression& printedAmount();

// The figures of a `pdftotext -layout` line, each summed under the column whose title ends
// nearest its end (`ends`: each title's end on its line).
std::map<QString, qint64> figuresByColumn(const QString& line, const std::map<QString, int>& ends);

// The rows of a printed table whose title line holds every one of `titles`: each line opening
// with a serial number, and the line opening with `totalLabel`; a figure goes to the title
// whose end it lies nearest. The titles repeat atop every page and may move with it.
struct PrintedColumns {
    std::vector<std::map<QString, qint64>> rows;
    std::optional<std::map<QString, qint64>> total;
};
PrintedColumns printedColumns(const QString& text, const QStringList& titles,
                              const QString& totalLabel);

}  // namespace orvanta::test
