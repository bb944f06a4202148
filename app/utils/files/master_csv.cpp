/*
 * Splits the text of a CSV file into a header and data rows, and checks rows and cells for the
 * code that reads them. The constructor has CsvReader cut the text, keeps the first row as the
 * header and drops blank rows after it. requireHeaderWidth() and number() then check one row at a
 * time, and both fail through refuse(), which throws the message problem() builds.
 */
#include "master_csv.h"

#include <cmath>

#include "utils/data_error.h"

namespace orvanta {

namespace {
bool isBlankRow(const QStringList& cells) {
    for (const QString& cell : cells)
        if (!cell.trimmed().isEmpty()) return false;
    return true;
}

// A cell as an error quotes it: a cell that swallowed half the file is cut short.
QString quoted(const QString& cell) {
    const QString t = cell.trimmed();
    return QLatin1Char('"') + (t.size() > 40 ? t.left(40) + QStringLiteral("...") : t) +
           QLatin1Char('"');
}

QString rangeText(double min, double max) {
    if (min == -MasterCsv::kNoLimit && max == MasterCsv::kNoLimit)
        return QStringLiteral("a finite number");
    if (max == MasterCsv::kNoLimit) return QStringLiteral("a number of %1 or more").arg(min);
    return QStringLiteral("a number from %1 to %2").arg(min).arg(max);
}
}  // namespace

MasterCsv::MasterCsv(QString fileName, const QString& text) : file_(std::move(fileName)) {
    // trimmed() does not take U+FEFF off, so left in it would stay part of the first header name.
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    std::vector<Row> all;
    try {
        all = CsvReader::readRows(body);
    } catch (const DataError& e) {
        throw DataError(file_ + QLatin1Char(' ') + e.message());
    }
    // Header and rows both stay empty here, which isEmpty() reports.
    if (all.empty()) return;
    header_ = all.front().cells;
    // Dropping rows shifts the indexes in rows_, so messages take the line from Row::line.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (!isBlankRow(all[i].cells)) rows_.push_back(std::move(all[i]));
}

QString MasterCsv::problem(int line, qsizetype column, const QString& why) const {
    QString where = file_ + QStringLiteral(" line %1").arg(line);
    // A negative column means the whole row. Columns count from 0 but are shown from 1: column 2
    // reads "column 3".
    if (column >= 0) {
        where += QStringLiteral(", column %1").arg(column + 1);
        if (column < header_.size() && !header_.at(column).trimmed().isEmpty())
            where += QStringLiteral(" (") + header_.at(column).trimmed() + QLatin1Char(')');
    }
    return where + QStringLiteral(": ") + why;
}

void MasterCsv::refuse(const Row& row, qsizetype column, const QString& why) const {
    throw DataError(problem(row.line, column, why));
}

void MasterCsv::requireHeaderWidth(const Row& row) const {
    if (row.cells.size() != header_.size())
        refuse(row, -1,
               QStringLiteral("%1 cells where the header has %2")
                   .arg(row.cells.size())
                   .arg(header_.size()));
}

bool MasterCsv::readNumber(const QString& text, double min, double max, double* out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max) return false;
    *out = v;
    return true;
}

double MasterCsv::number(const Row& row, qsizetype column, double min, double max) const {
    // A cell missing from a short row reads as empty and is refused as such.
    const QString cell = column < row.cells.size() ? row.cells.at(column) : QString();
    double v = 0;
    if (!readNumber(cell, min, max, &v))
        refuse(row, column, quoted(cell) + QStringLiteral(" is not ") + rangeText(min, max));
    return v;
}

}  // namespace orvanta
