#pragma once
// The tables of a company database at schema version 40 (and of the in-memory database that
// stands in while no company is selected).
//
// For the schema upgrade and the chart of accounts:
//   - CompanySchema::create(db)           builds a new database (the create hook's steps).
//   - CompanySchema::statement(name)       the exact CREATE statement of one table or index made
//                                          here ("items", "sync_log", "idx_sync_log_batch", ...),
//                                          for upgrade steps that create a table in its current
//                                          layout.
//   - VoucherSchema::create(db)   the ten voucher tables and their three indexes.
//   - HsnMasterHelper::createHsnTable(db) / seedHsnMasterData(db)   the HSN/SAC master.
//   - SchemaMigrations::upgrade(db, fromVersion) is the upgrade hook's body, run by
//     DatabaseHelper::openDatabase inside the open's exclusive transaction.
//   - The default chart of accounts is not seeded here: a new database holds no group and no
//     ledger. Its seeding runs from the upgrade (the step that brings older files the chart,
//     inside SchemaMigrations::upgrade) and, for new companies, when the account master or the
//     import of another program's data first opens the company.
// Foreign-key enforcement stays off: the REFERENCES clauses only document relations.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class SqliteDatabase;

class CompanySchema {
public:
    static constexpr int kVersion = 40;

    // Creates every table and index of a new database, in this order: companies,
    // account_groups, ledgers, fixed_asset_blocks, asset_depreciation_schedule,
    // bank_reconciliation_status, stock_snapshots, opening_balance_bills,
    // opening_balance_bank_items, the voucher tables, financial_years, hsn_sac_master, items,
    // the HSN/SAC rows, sync_log, idx_sync_log_status, idx_sync_log_batch.
    // Writes no company, group, ledger or year. RAISES DataError with the first failing
    // statement's error (the caller's transaction then rolls everything back).
    // REQUIRES: db is inside the open's transaction.
    static void create(SqliteDatabase& db);

    // The CREATE statement of a table or index made by create() itself (not the voucher tables
    // nor hsn_sac_master). RAISES DataError for another name.
    static QString statement(const QString& name);
    // The names statement() knows, in creation order.
    static QStringList statementNames();
};

}  // namespace orvanta
