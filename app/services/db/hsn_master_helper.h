#pragma once
// The HSN/SAC code list (hsn_sac_master) that every company database carries: made and filled
// once when the database is created, from the master-data file "hsn_sac.csv", or from three
// sample rows when the file cannot be used.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

class SqliteDatabase;

class HsnMasterHelper {
  public:
    // One usable row of the file, cells trimmed.
    struct FileRow {
        QString code, description;
        double gstRate = 0;
        qint64 isDynamic = 0;
        QString unit;                         // "PCS" for an empty cell
        QString keywords, category, remarks;  // empty: NULL
    };
    struct FileRows {
        enum class Shape { ok, noDataRow, headerMismatch };
        Shape shape = Shape::ok;
        QStringList headers;  // the header cells, trimmed
        std::vector<FileRow> rows;
        int skipped = 0;  // rows without a code or a description
    };
    // The rows of an HSN/SAC file's text (columns found by header name). RAISES DataError naming
    // file, line and column for a row of another width than the header, a gst_rate (with any
    // "%" removed) that is not a number from 0 to 100, an is_dynamic other than empty, 0 or 1,
    // or a quote that is never closed.
    static FileRows parseFile(const QString& text);

    // CREATE TABLE IF NOT EXISTS hsn_sac_master. RAISES DataError.
    static void createHsnTable(SqliteDatabase& db);
    // Fills an empty table from "hsn_sac.csv" (rows with a code and a description; a later row
    // with the same code wins); a table that holds any row is left alone. A file that is
    // missing, unreadable, without data rows or without a required header gives the three
    // sample rows instead, with a line on the debug output. Its inserts join the caller's
    // transaction. RAISES DataError only when counting the rows or inserting the samples fails.
    static void seedHsnMasterData(SqliteDatabase& db);

  private:
    // The three sample rows, insert-or-ignore. RAISES DataError.
    static void _seedFallbackSample(SqliteDatabase& db);
};

}  // namespace orvanta
