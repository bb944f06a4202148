/*
 * Creates the tables and indexes in which a company's invoices, payments, TDS challans, journals
 * and contra vouchers are stored. One array pairs each object's name with its CREATE text;
 * create() runs the texts in array order and objectNames() lists the names from the same array, so
 * a new entry reaches both. An index has to follow its table, as SQLite refuses an index on a
 * table that is not there yet. References may point at tables this array does not create, such as
 * ledgers and opening_balance_bills, because SQLite does not look for the referenced table when it
 * runs CREATE TABLE.
 */
#include "services/db/voucher_schema.h"

#include "services/db/schema_statement.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

// The declared references are documentation only: enforcement stays off, and with it on the
// one-column reference of journal_entries to ledgers (whose key has two columns) would refuse
// every journal line.
constexpr SchemaStatement kVoucherStatements[] = {
    {"invoice_master", R"sql(CREATE TABLE invoice_master (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  voucher_type TEXT NOT NULL,
  invoice_no TEXT NOT NULL,
  invoice_date TEXT NOT NULL,
  account_code TEXT NOT NULL,
  company_state_code TEXT NOT NULL,
  customer_state_code TEXT NOT NULL,
  supply_type TEXT NOT NULL,
  original_invoice_id INTEGER,
  taxable_amount REAL NOT NULL,
  cgst_total REAL NOT NULL,
  sgst_total REAL NOT NULL,
  igst_total REAL NOT NULL,
  round_off REAL NOT NULL DEFAULT 0.0,
  grand_total REAL NOT NULL,
  narration TEXT,
  is_cancelled INTEGER NOT NULL DEFAULT 0,
  payment_status TEXT NOT NULL DEFAULT 'UNPAID',
  source TEXT NOT NULL DEFAULT 'MANUAL',
  eway_bill_no TEXT,
  eway_bill_date TEXT,
  company_snapshot_json TEXT,
  party_snapshot_json TEXT,
  FOREIGN KEY (original_invoice_id) REFERENCES invoice_master (id),
  FOREIGN KEY (company_id, account_code) REFERENCES ledgers (company_id, account_code)
))sql"},
    {"idx_invoice_master_lookup",
     "CREATE INDEX idx_invoice_master_lookup ON invoice_master "
     "(company_id, voucher_type, account_code, invoice_no)"},
    {"invoice_item_entries", R"sql(CREATE TABLE invoice_item_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  item_name TEXT NOT NULL,
  hsn_cd TEXT NOT NULL,
  uqc_code TEXT NOT NULL,
  quantity REAL NOT NULL,
  rate REAL NOT NULL,
  discount_amount REAL NOT NULL DEFAULT 0.0,
  gst_rate REAL NOT NULL,
  cgst_amount REAL NOT NULL,
  sgst_amount REAL NOT NULL,
  igst_amount REAL NOT NULL,
  item_description TEXT,
  FOREIGN KEY (invoice_id) REFERENCES invoice_master (id) ON DELETE CASCADE
))sql"},
    {"invoice_extra_charges", R"sql(CREATE TABLE invoice_extra_charges (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  account_code TEXT NOT NULL,
  description TEXT,
  amount REAL NOT NULL,
  FOREIGN KEY (invoice_id) REFERENCES invoice_master (id) ON DELETE CASCADE
))sql"},
    {"idx_invoice_extra_charges_invoice",
     "CREATE INDEX idx_invoice_extra_charges_invoice ON invoice_extra_charges (invoice_id)"},
    {"payment_voucher_master", R"sql(CREATE TABLE payment_voucher_master (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  voucher_type TEXT NOT NULL,
  voucher_no TEXT NOT NULL,
  voucher_date TEXT NOT NULL,
  account_code TEXT NOT NULL,
  bank_cash_account_code TEXT NOT NULL,
  total_amount REAL NOT NULL,
  inst_type TEXT,
  inst_no TEXT,
  bank_name TEXT,
  narration TEXT,
  is_cancelled INTEGER NOT NULL DEFAULT 0,
  main_narration TEXT,
  bank_narration TEXT,
  FOREIGN KEY (company_id, account_code) REFERENCES ledgers (company_id, account_code)
))sql"},
    {"idx_payment_voucher_lookup",
     "CREATE INDEX idx_payment_voucher_lookup ON payment_voucher_master "
     "(company_id, voucher_type, voucher_no)"},
    {"payment_clearance_entries", R"sql(CREATE TABLE payment_clearance_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  payment_voucher_id INTEGER NOT NULL,
  clearance_type TEXT NOT NULL,
  against_invoice_id INTEGER,
  against_clearance_id INTEGER,
  against_opening_bill_id INTEGER,
  against_journal_id INTEGER,
  ref_no TEXT,
  ref_date TEXT,
  due_date TEXT,
  dr_cr TEXT,
  amount_cleared REAL NOT NULL,
  FOREIGN KEY (payment_voucher_id) REFERENCES payment_voucher_master (id) ON DELETE CASCADE,
  FOREIGN KEY (against_invoice_id) REFERENCES invoice_master (id),
  FOREIGN KEY (against_clearance_id) REFERENCES payment_clearance_entries (id),
  FOREIGN KEY (against_opening_bill_id) REFERENCES opening_balance_bills (id)
))sql"},
    {"payment_voucher_extra_lines", R"sql(CREATE TABLE IF NOT EXISTS payment_voucher_extra_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  payment_voucher_id INTEGER NOT NULL,
  account_code TEXT NOT NULL,
  amount REAL NOT NULL,
  line_side TEXT NOT NULL DEFAULT 'MAIN',
  narration TEXT,
  FOREIGN KEY (payment_voucher_id) REFERENCES payment_voucher_master (id) ON DELETE CASCADE
))sql"},
    {"tds_challans", R"sql(CREATE TABLE IF NOT EXISTS tds_challans (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  payment_voucher_id INTEGER NOT NULL,
  tds_ledger_code TEXT NOT NULL,
  tds_month TEXT NOT NULL,
  tds_amount REAL NOT NULL,
  interest_amount REAL NOT NULL DEFAULT 0,
  bsr_code TEXT,
  challan_no TEXT,
  challan_date TEXT
))sql"},
    {"journal_master", R"sql(CREATE TABLE journal_master (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  voucher_no TEXT NOT NULL UNIQUE,
  voucher_date TEXT NOT NULL,
  narration TEXT,
  is_cancelled INTEGER NOT NULL DEFAULT 0,
  party_bill_no TEXT,
  tds_against_invoice_id INTEGER,
  tds_against_journal_id INTEGER
))sql"},
    {"journal_entries", R"sql(CREATE TABLE journal_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  journal_id INTEGER NOT NULL,
  account_code TEXT NOT NULL,
  entry_type TEXT NOT NULL,
  amount REAL NOT NULL,
  tds_section_code TEXT,
  tds_base_amount REAL,
  tds_party_code TEXT,
  narration TEXT,
  FOREIGN KEY (journal_id) REFERENCES journal_master (id) ON DELETE CASCADE,
  FOREIGN KEY (account_code) REFERENCES ledgers (account_code)
))sql"},
    {"contra_voucher_master", R"sql(CREATE TABLE contra_voucher_master (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id TEXT NOT NULL,
  voucher_no TEXT NOT NULL UNIQUE,
  voucher_date TEXT NOT NULL,
  dr_account_code TEXT NOT NULL,
  cr_account_code TEXT NOT NULL,
  total_amount REAL NOT NULL,
  inst_type TEXT,
  inst_no TEXT,
  narration TEXT,
  is_cancelled INTEGER NOT NULL DEFAULT 0,
  dr_narration TEXT,
  cr_narration TEXT,
  FOREIGN KEY (company_id, dr_account_code) REFERENCES ledgers (company_id, account_code),
  FOREIGN KEY (company_id, cr_account_code) REFERENCES ledgers (company_id, account_code)
))sql"},
};

}  // namespace

// Not repeatable on the same file: a second run stops at invoice_master, whose plain CREATE finds
// the name taken. SQLite's CREATE takes part in transactions, so a caller that wants the set whole
// or not at all opens one around this call. Without it each CREATE commits on its own: if the name
// journal_master were taken, the ten objects before it would stay in the file and the two after it
// would not be made.
void VoucherSchema::create(SqliteDatabase& db) {
    // Each entry must hold a single statement, since execute() runs one per call; an index
    // therefore has an entry of its own. IF NOT EXISTS skips the whole text without comparing
    // columns, so a column added to tds_challans here does not reach a table that already exists.
    // The UNIQUE on voucher_no in journal_master and contra_voucher_master spans the table,
    // whatever the company_id, while the lookup indexes of invoices and payments are plain and let
    // a number repeat.
    for (const auto& s : kVoucherStatements) db.execute(QString::fromUtf8(s.sql));
}

// Reads the array and no database, so it answers the same names whether or not the objects exist,
// with the indexes among the tables. Every name stands twice in its entry, once by itself and once
// inside the SQL, and nothing here compares the two: a rename must change both, or this list would
// name an object that create() does not make.
QStringList VoucherSchema::objectNames() { return schemaStatementNames(kVoucherStatements); }

}  // namespace orvanta
