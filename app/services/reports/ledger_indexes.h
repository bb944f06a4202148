#pragma once
// Indexes that keep the ledger engine off full table scans on real books. They are not part of
// the versioned schema: every open of a company database makes the missing ones, for new and
// upgraded files alike.
#include <QtCore/QStringList>

namespace orvanta {

class SqliteDatabase;

class LedgerIndexes {
public:
    // Creates each index IF NOT EXISTS. RAISES DataError.
    static void ensure(SqliteDatabase& db);
    // Their names, in creation order.
    static QStringList names();
};

}  // namespace orvanta
