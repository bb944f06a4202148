#pragma once
// A master-data CSV file as its readers check it: the header row, the data rows with their line
// numbers, and the refusals that name the file, the line and the column.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <limits>
#include <vector>

#include "utils/files/csv_reader.h"

namespace orvanta {

class MasterCsv {
  public:
    using Row = CsvReader::Row;
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    // The rows of `text` (a leading byte-order mark dropped). RAISES DataError naming the file
    // for a quote that is never closed.
    MasterCsv(QString fileName, const QString& text);

    bool isEmpty() const { return header_.isEmpty(); }
    // The first row's cells; empty when the text has no row.
    const QStringList& header() const { return header_; }
    // The rows after the first, in file order, without the blank ones (every cell empty after
    // trimming).
    const std::vector<Row>& rows() const { return rows_; }

    // RAISES DataError unless the row has as many cells as the header.
    void requireHeaderWidth(const Row& row) const;
    // The trimmed cell `column` (from 0) read as a finite decimal number from `min` to `max`.
    // RAISES DataError naming the cell otherwise (an empty cell included).
    double number(const Row& row, qsizetype column, double min, double max) const;
    // RAISES DataError "<file> line L, column C (<header>): <why>".
    [[noreturn]] void refuse(const Row& row, qsizetype column, const QString& why) const;
    // The message of refuse() without raising it.
    QString problem(int line, qsizetype column, const QString& why) const;

    // `text` as a finite decimal number from `min` to `max`, trimmed first; false otherwise.
    static bool readNumber(const QString& text, double min, double max, double* out);

  private:
    QString file_;
    QStringList header_;
    std::vector<Row> rows_;
};

}  // namespace orvanta
