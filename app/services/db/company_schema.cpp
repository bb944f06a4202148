/*
 * Holds the SQL that lays out a new company database and runs it in a fixed order. Each table or
 * index is an entry in one constant list, found by name, so the text that a lookup returns is the
 * same text that creation runs. Creation hands over to VoucherSchema and HsnMasterHelper partway
 * through for the tables they own, which are not in this list. An entry added to the list is not
 * created until a call for it is added to the creation sequence too.
 */
#include "company_schema.h"

#include "utils/data_error.h"
#include "services/db/hsn_master_helper.h"
#include "services/db/schema_statement.h"
#include "services/db/sqlite_database.h"
#include "services/db/voucher_schema.h"

namespace orvanta {

namespace {

// Column order matters to nobody (every statement names its columns) but is kept as the tables
// were first laid out, so that a new database and an upgraded one differ only where upgrades
// appended columns.
constexpr SchemaStatement kStatements[] = {
    {"companies", R"sql(CREATE TABLE companies (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  trade_name TEXT,
  gstin TEXT,
  mobile TEXT,
  email TEXT,
  pincode TEXT,
  state TEXT,
  city TEXT,
  address TEXT,
  jurisdiction TEXT,
  msme_reg_no TEXT,
  composition_scheme INTEGER DEFAULT 0,
  bank_name TEXT,
  bank_acc_no TEXT,
  bank_ifsc TEXT,
  bank_branch TEXT,
  logo_path TEXT,
  pan TEXT,
  street TEXT,
  area TEXT,
  district TEXT,
  proprietor_name TEXT,
  father_name TEXT,
  proprietor_address TEXT,
  dob TEXT,
  upi_id TEXT,
  bill_terms TEXT,
  financial_year TEXT,
  is_job_worker INTEGER DEFAULT 0,
  show_bank_details INTEGER DEFAULT 1,
  show_upi_setup INTEGER DEFAULT 0,
  show_msme_number INTEGER DEFAULT 0,
  google_account_email TEXT,
  tan_no TEXT,
  tds_mode TEXT,
  security_user TEXT,
  security_pass_hash TEXT,
  security_salt TEXT
))sql"},
    {"account_groups", R"sql(CREATE TABLE account_groups (
  company_id TEXT NOT NULL,
  group_code TEXT NOT NULL,
  name_en TEXT NOT NULL,
  name_hi TEXT NOT NULL,
  nature TEXT NOT NULL,
  under_group_code TEXT,
  is_primary TEXT DEFAULT 'N',
  is_system TEXT DEFAULT 'N',
  PRIMARY KEY (company_id, group_code)
))sql"},
    {"ledgers", R"sql(CREATE TABLE ledgers (
  company_id TEXT NOT NULL,
  account_code TEXT NOT NULL,
  name_en TEXT NOT NULL,
  name_hi TEXT NOT NULL,
  group_code TEXT NOT NULL,
  is_system TEXT DEFAULT 'N',
  is_gst_ledger INTEGER DEFAULT 0,
  opening_balance REAL DEFAULT 0.0,
  phone TEXT,
  email TEXT,
  gstin TEXT,
  pan_no TEXT,
  address TEXT,
  pincode TEXT,
  city TEXT,
  state TEXT,
  msme_no TEXT,
  payment_terms_days INTEGER,
  asset_code TEXT,
  block_id TEXT,
  depreciation_rate REAL,
  purchase_date TEXT,
  disposal_date TEXT,
  disposal_value REAL,
  current_wdv REAL,
  bank_account_no TEXT,
  bank_ifsc_code TEXT,
  bank_branch_address TEXT,
  net_banking_url TEXT,
  gstin_verified TEXT,
  is_default_bank INTEGER DEFAULT 0,
  transporter_declaration INTEGER DEFAULT 0,
  PRIMARY KEY (company_id, account_code)
))sql"},
    {"fixed_asset_blocks", R"sql(CREATE TABLE IF NOT EXISTS fixed_asset_blocks (
  company_id TEXT NOT NULL,
  block_id TEXT NOT NULL,
  financial_year TEXT NOT NULL,
  block_rate REAL NOT NULL,
  opening_wdv REAL NOT NULL DEFAULT 0.0,
  additions_full_rate REAL NOT NULL DEFAULT 0.0,
  additions_half_rate REAL NOT NULL DEFAULT 0.0,
  disposals_value REAL NOT NULL DEFAULT 0.0,
  depreciation_amount REAL NOT NULL DEFAULT 0.0,
  closing_wdv REAL NOT NULL DEFAULT 0.0,
  stcg_stcl_amount REAL NOT NULL DEFAULT 0.0,
  is_finalized INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (company_id, block_id, financial_year)
))sql"},
    {"asset_depreciation_schedule", R"sql(CREATE TABLE IF NOT EXISTS asset_depreciation_schedule (
  company_id TEXT NOT NULL,
  account_code TEXT NOT NULL,
  financial_year TEXT NOT NULL,
  rate REAL NOT NULL DEFAULT 0.0,
  opening_wdv REAL NOT NULL DEFAULT 0.0,
  additions_full_rate REAL NOT NULL DEFAULT 0.0,
  additions_half_rate REAL NOT NULL DEFAULT 0.0,
  deletions REAL NOT NULL DEFAULT 0.0,
  value_before_dep REAL NOT NULL DEFAULT 0.0,
  depreciation_amount REAL NOT NULL DEFAULT 0.0,
  closing_wdv REAL NOT NULL DEFAULT 0.0,
  PRIMARY KEY (company_id, account_code, financial_year)
))sql"},
    {"bank_reconciliation_status", R"sql(CREATE TABLE IF NOT EXISTS bank_reconciliation_status (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  bank_account_code TEXT NOT NULL,
  src_table TEXT NOT NULL,
  src_id INTEGER NOT NULL,
  clr_date TEXT,
  UNIQUE (company_id, bank_account_code, src_table, src_id)
))sql"},
    {"stock_snapshots", R"sql(CREATE TABLE IF NOT EXISTS stock_snapshots (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  as_on_date TEXT NOT NULL,
  closing_amount REAL NOT NULL,
  UNIQUE (company_id, as_on_date)
))sql"},
    // An opening bill that names an item (settles_kind "invoice", "journal", "clearance",
    // "invoice_tds" or "journal_tds", and its id) is no open item of its own: it is a settlement
    // of that kept item by a voucher of a deleted year, counted as the item's clearance (or TDS).
    {"opening_balance_bills", R"sql(CREATE TABLE IF NOT EXISTS opening_balance_bills (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  account_code TEXT NOT NULL,
  bill_ref TEXT,
  bill_date TEXT NOT NULL,
  amount REAL NOT NULL,
  dr_cr TEXT NOT NULL DEFAULT 'DR',
  settles_kind TEXT,
  settles_id INTEGER
))sql"},
    {"opening_balance_bank_items", R"sql(CREATE TABLE IF NOT EXISTS opening_balance_bank_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  account_code TEXT NOT NULL,
  item_type TEXT NOT NULL,
  ref_no TEXT,
  ref_date TEXT NOT NULL,
  amount REAL NOT NULL,
  clr_date TEXT
))sql"},
    {"financial_years", R"sql(CREATE TABLE IF NOT EXISTS financial_years (
  company_id TEXT NOT NULL,
  fy_start_year INTEGER NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 0,
  is_closed INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (company_id, fy_start_year)
))sql"},
    {"items", R"sql(CREATE TABLE items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  item_name TEXT NOT NULL,
  purchase_price REAL NOT NULL DEFAULT 0.0,
  selling_price REAL NOT NULL DEFAULT 0.0,
  hsn_code TEXT,
  gst_rate REAL NOT NULL DEFAULT 0.0,
  unit TEXT
))sql"},
    {"sync_log", R"sql(CREATE TABLE sync_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  batch_id TEXT NOT NULL,
  table_name TEXT NOT NULL,
  record_id INTEGER,
  record_key TEXT,
  operation TEXT NOT NULL,
  company_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  sync_status TEXT NOT NULL DEFAULT 'PENDING'
))sql"},
    {"idx_sync_log_status", "CREATE INDEX idx_sync_log_status ON sync_log (sync_status)"},
    {"idx_sync_log_batch", "CREATE INDEX idx_sync_log_batch ON sync_log (batch_id)"},
};

// The name is looked up before anything is executed, so a misspelt one raises DataError at run
// time with no SQL sent for it; the compiler cannot catch it.
void run(SqliteDatabase& db, const char* name) {
    db.execute(CompanySchema::statement(QString::fromUtf8(name)));
}

}  // namespace

// Returns the text without running it. Some entries say IF NOT EXISTS and others, such as
// companies, ledgers and items, do not, so a caller that runs one against an existing database
// must know which kind it has.
QString CompanySchema::statement(const QString& name) {
    for (const auto& s : kStatements) {
        // The whole name must match, case included: "ledgers" is found, "Ledgers" is not, although
        // SQLite itself ignores case in table names.
        if (name == QLatin1String(s.name)) return QString::fromUtf8(s.sql);
    }
    // Reached when no entry matches, an empty name included. Raising here keeps a caller from
    // executing an empty statement and believing the table was made.
    throw DataError(QStringLiteral("No schema statement named ") + name);
}

// The names come from the same list that statement() searches, so each can be passed back to it.
// Indexes are among them, so not every name is a table.
QStringList CompanySchema::statementNames() {
    return schemaStatementNames(kStatements);
}

// Meant for an empty database: the companies statement has no IF NOT EXISTS, so SQLite refuses it
// where that table is already present. The tables listed here declare no foreign keys, but their
// order still matters, because CompanyDataExchange exports tables in catalogue order.
void CompanySchema::create(SqliteDatabase& db) {
    run(db, "companies");
    run(db, "account_groups");
    // The key pairs company_id with account_code, so two companies can both hold an account
    // "1001", while a second "1001" in one company conflicts.
    run(db, "ledgers");
    run(db, "fixed_asset_blocks");
    run(db, "asset_depreciation_schedule");
    // One row per company, bank account, source table and source id; clr_date may stay null, so a
    // row can exist without a clearing date.
    run(db, "bank_reconciliation_status");
    run(db, "stock_snapshots");
    // No unique key covers bill_ref, so an account may hold several rows with the same reference,
    // and only id tells them apart.
    run(db, "opening_balance_bills");
    run(db, "opening_balance_bank_items");
    VoucherSchema::create(db);
    run(db, "financial_years");
    // Must come before seedHsnMasterData, which needs the table to exist.
    HsnMasterHelper::createHsnTable(db);
    run(db, "items");
    HsnMasterHelper::seedHsnMasterData(db);
    // Must precede its two indexes, since SQLite cannot index a table that does not exist yet.
    run(db, "sync_log");
    run(db, "idx_sync_log_status");
    run(db, "idx_sync_log_batch");
}

}  // namespace orvanta
