#pragma once
// The table of the closed years' snapshots (fy_change_snapshots). It stands outside the
// versioned schema, like the ledger engine's indexes, and is made at every open, so that a new
// file can take a restored snapshot's rows.
namespace orvanta {

class SqliteDatabase;

class SnapshotTable {
  public:
    // Creates fy_change_snapshots when the file lacks it. RAISES DataError.
    static void ensure(SqliteDatabase& db);
};

}  // namespace orvanta
