#pragma once
// Brings any company database that claims version 40 up to the tables, indexes and columns of a
// new database. Files that an older build stamped 40 after a step had failed may lack columns
// (sync_log.record_key, for instance), and no upgrade step ever added the bill snapshot
// columns; payments or bills left in the working table of a failed rebuild are copied back, and
// the clearance table the upgrade steps left without two of its references is rebuilt.
namespace orvanta {

class SchemaCatalogue;
class SqliteDatabase;

class SchemaRepair {
  public:
    // Run after every open: copies stranded rows back, then creates each table of the create
    // schema that the file lacks and adds each column that PRAGMA table_info lacks, then the
    // missing indexes; the clearance table is rebuilt before the indexes when it lacks a
    // reference. Each part (one per table) runs in its own savepoint; a part that fails is
    // written to the debug output ("Schema repair: ...") and the others still run. Never raises.
    static void run(SqliteDatabase& db);
    // Rebuilds payment_clearance_entries in `current`'s layout when it lacks the references of
    // against_clearance_id or against_opening_bill_id (the upgrade steps added them as plain
    // columns): rename, create, copy every row with its id, drop; its indexes, triggers and
    // AUTOINCREMENT counter are kept. Nothing happens when both references are there.
    // RAISES DataError.
    static void restoreClearanceReferences(SqliteDatabase& db, const SchemaCatalogue& current);
    // Copies the rows of a rebuild's working table (payment_voucher_master_old_v17,
    // invoice_master_old_v5) that the live table lacks into it and drops those that stand in it
    // as they are. A different row whose id the live table has taken is never merged nor
    // dropped: it stays in the working table, which is dropped only once it is empty, and each
    // run names the ids left ("Schema repair: <table> keeps rows ... ids 1, 4").
    // RAISES DataError (and changes nothing then).
    static void restoreStrandedRows(SqliteDatabase& db, const char* workingTable,
                                    const char* liveTable);
};

}  // namespace orvanta
