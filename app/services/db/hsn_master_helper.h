#pragma once
// The HSN/SAC code list (hsn_sac_master) that every company database carries: made and filled
// once when the database is created, from the master-data file "hsn_sac.csv", or from three
// sample rows when the file cannot be used.
namespace orvanta {

class SqliteDatabase;

class HsnMasterHelper {
public:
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
