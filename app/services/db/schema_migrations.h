#pragma once
// The upgrade of a company database written by an earlier version (user version 1 to 39) to
// the tables of version 40. DatabaseHelper::openDatabase calls upgrade() inside the open's
// exclusive transaction and stores version 40 afterwards (also when steps failed).
namespace orvanta {

class SqliteDatabase;

class SchemaMigrations {
public:
    // Runs every upgrade step above `fromVersion`, in ascending order; each step reports its own
    // error on the debug output and the next step runs. Never raises.
    // Work only on `db`: asking DatabaseHelper for the database here would reach the file that
    // is being opened.
    // REQUIRES: 1 <= fromVersion < 40; db is inside the open's transaction.
    static void upgrade(SqliteDatabase& db, int fromVersion);
};

}  // namespace orvanta
