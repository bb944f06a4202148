#pragma once
// Indexes that keep the ledger engine and the bill-wise queries off full table scans on real
// books. They are not part of the versioned schema: every open of a company database makes the
// missing ones, for new and upgraded files alike. On the first open of a large file that takes
// seconds, so the open reports it (DatabaseHelper::setPreparingBooksHandler).
#include <QtCore/QStringList>

#include <functional>

namespace orvanta {

class SqliteDatabase;

class LedgerIndexes {
  public:
    // Called before each missing index is built with how many were built so far and how many
    // were missing; and once more with built == missing when all are made.
    using Progress = std::function<void(int built, int missing)>;

    // Creates each missing index. `progress` is not called when none is missing.
    // RAISES DataError.
    static void ensure(SqliteDatabase& db, const Progress& progress = {});
    // Their names, in creation order.
    static QStringList names();
    // The names of those the database lacks, in creation order.
    static QStringList missing(SqliteDatabase& db);
};

}  // namespace orvanta
