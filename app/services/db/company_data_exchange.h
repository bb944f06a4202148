#pragma once
// A whole company's rows as one exchange map, for the cloud-drive full snapshot and its
// restore: table name -> list of rows, each row column name -> value (integer, real, text or
// null), tables in the order of the database's catalogue, a table present only when the
// company has rows in it.
//
// A company's rows are: the rows of every table with a company_id column that names it, its own
// companies row, and the line rows whose header row is the company's (invoice_item_entries and
// invoice_extra_charges by invoice_id, payment_clearance_entries and
// payment_voucher_extra_lines by payment_voucher_id, journal_entries by journal_id), so that a
// snapshot holds every bill line and journal entry too.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

class QFileDevice;

#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;
class SqlTransaction;

class CompanyDataExchange {
  public:
    // Every row of the company. A table that cannot be read is left out with
    // "Export-company skipped for <table>: <error>" on the debug output.
    // RAISES DataError when the catalogue cannot be read.
    static Json exportCompany(SqliteDatabase& db, const QString& companyId);

    // The text of exportCompany's map (compact, invalid UTF-8 replaced), byte for byte, written
    // to `out` a row at a time, so that the books never lie in memory whole. A table that
    // cannot be read is left out as there, its text already written taken back.
    // RAISES DataError when the catalogue cannot be read or `out` cannot be written.
    static void writeCompany(SqliteDatabase& db, const QString& companyId, QFileDevice& out);

    // Writes the rows of `tables` (insert or replace, ids kept) through the caller's
    // transaction. The map comes from outside and is checked: a row is written only into a
    // table of this database's catalogue, only with columns of that table, only with plain
    // values, and only when it belongs to `targetCompanyId` (its company_id, its companies.id,
    // or for a line row its header row's company_id, header rows being written first). A row
    // replaces only rows of the company: one that meets a row of another company on its id or
    // a unique key (a journal's voucher number), or a line that meets another company's line on
    // its id, is skipped. Every other row, and every row whose insert fails, is skipped with
    // "Import-company row skipped for <table>: <reason>" on the debug output.
    // Returns how many rows were skipped. RAISES DataError when the catalogue cannot be read.
    static int importRows(SqlTransaction& txn, const Json& tables, const QString& targetCompanyId);

    // A map of tables in a file (a snapshot of the backup), read as it streams, one row built
    // at a time, so that a file of any length never lies in memory whole.
    class MapFile {
      public:
        // Reads the file once for its outline, which is its check as an outside file too.
        // RAISES DataError when it cannot be read, does not hold one JSON object, or holds a
        // value nested deeper than OutsideJson::kMaxDepth.
        explicit MapFile(QString path);
        // The first row of its companies table's id when that is a text, empty otherwise.
        const QString& firstCompanyId() const { return firstCompanyId_; }

      private:
        friend class CompanyDataExchange;
        QString path_;
        std::size_t rows_ = 0;  // the rows of its tables, as importRows counts them
        QString firstCompanyId_;
        // Each table's last place among the map's keys: a name given twice keeps its last rows.
        std::map<std::string, std::size_t> lastPlace_;
    };
    // As importRows for the map in `tables`, the file read once more when the rows are written
    // in bulk and every line table comes after its header table (as writeCompany writes them),
    // twice otherwise (the header rows, then the line rows). RAISES DataError as importRows, and
    // when the file no longer reads.
    static int importRows(SqlTransaction& txn, const MapFile& tables, const QString& targetCompanyId);
    // As above, and when the rows were written in bulk and `movedTo` has no vouchers, `move`
    // is run before the bulk write ends: it moves every row of `targetCompanyId` to `movedTo`
    // (the caller's rename) while the indexes and the month cache's triggers are still lifted,
    // and the months marked are `movedTo`'s. Whether `move` ran is put in `moved`; when it did
    // not, the caller moves the rows itself. RAISES DataError as above, and what `move` raises.
    static int importRows(SqlTransaction& txn, const MapFile& tables,
                          const QString& targetCompanyId, const QString& movedTo,
                          const std::function<void()>& move, bool& moved);

    // Deletes the row of `table` whose `id` is `id`, only when `table` is a table of this
    // database's catalogue and the row is the company's (its company_id, its companies.id, or
    // for a line row its header's company_id). Returns false, deleting nothing, when the table
    // or the row's company does not allow it; true otherwise (also when no row matched).
    // RAISES DataError when the statement fails.
    static bool deleteCompanyRow(SqlTransaction& txn, const QString& table, const QVariant& id,
                                 const QString& companyId);

    // Deletes every row of the company (line rows before their headers) through the caller's
    // transaction. A table that fails is left with "Delete-company cleanup skipped for
    // <table>: <error>" on the debug output. RAISES DataError when the catalogue cannot be read.
    static void deleteCompany(SqlTransaction& txn, const QString& companyId);
};

}  // namespace orvanta
