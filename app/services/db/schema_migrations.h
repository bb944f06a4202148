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
    // Run after every open of a file at version 40 (upgraded or not): creates the tables and
    // indexes of a new database that the file lacks, adds each column that PRAGMA table_info
    // lacks, and copies back payments or bills stranded in a failed rebuild's working table.
    // Never raises.
    // REQUIRES: db is inside the open's transaction.
    static void repair(SqliteDatabase& db);
};

}  // namespace orvanta
