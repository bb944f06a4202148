/*
 * Pins down the schema that company databases are created with, and how opening a file behaves
 * when its stored version is old or newer. The helpers read SQLite's own catalogue and turn
 * tables, objects and indexes into plain strings, which the tests compare with expected text, so a
 * changed column, default, key or creation order shows up as a readable difference. The tests then
 * insert rows to see defaults and unique keys at work, run the voucher table creation by itself,
 * and open prepared files through DatabaseHelper. A deliberate schema change has to be made in the
 * expected strings and lists here as well.
 */
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include "db_test_env.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/ledger_indexes.h"
#include "services/reports/ledger_month_totals.h"
#include "services/vouchers/voucher_db_helper.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every column as "name TYPE [NOT NULL] [DEFAULT x] [PK]", in table order.
struct TableLayout {
    const char* table;
    const char* columns;
};
// Each string must match the output of layoutOf() character for character, so column order,
// spacing and the quotes around text defaults all count. The order of the entries themselves is
// free, because each table is looked up by name; creation order is checked separately through
// catalogue(). fy_change_snapshots has no entry, so only its presence is tested, not its columns.
constexpr TableLayout kLayouts[] = {
    {"companies", "id TEXT PK, name TEXT NOT NULL, trade_name TEXT, gstin TEXT, mobile TEXT, email TEXT, pincode TEXT, state TEXT, city TEXT, address TEXT, jurisdiction TEXT, msme_reg_no TEXT, composition_scheme INTEGER DEFAULT 0, bank_name TEXT, bank_acc_no TEXT, bank_ifsc TEXT, bank_branch TEXT, logo_path TEXT, pan TEXT, street TEXT, area TEXT, district TEXT, proprietor_name TEXT, father_name TEXT, proprietor_address TEXT, dob TEXT, upi_id TEXT, bill_terms TEXT, financial_year TEXT, is_job_worker INTEGER DEFAULT 0, show_bank_details INTEGER DEFAULT 1, show_upi_setup INTEGER DEFAULT 0, show_msme_number INTEGER DEFAULT 0, google_account_email TEXT, tan_no TEXT, tds_mode TEXT, security_user TEXT, security_pass_hash TEXT, security_salt TEXT"},
    {"account_groups", "company_id TEXT NOT NULL PK, group_code TEXT NOT NULL PK, name_en TEXT NOT NULL, name_hi TEXT NOT NULL, nature TEXT NOT NULL, under_group_code TEXT, is_primary TEXT DEFAULT 'N', is_system TEXT DEFAULT 'N'"},
    {"ledgers", "company_id TEXT NOT NULL PK, account_code TEXT NOT NULL PK, name_en TEXT NOT NULL, name_hi TEXT NOT NULL, group_code TEXT NOT NULL, is_system TEXT DEFAULT 'N', is_gst_ledger INTEGER DEFAULT 0, opening_balance REAL DEFAULT 0.0, phone TEXT, email TEXT, gstin TEXT, pan_no TEXT, address TEXT, pincode TEXT, city TEXT, state TEXT, msme_no TEXT, payment_terms_days INTEGER, asset_code TEXT, block_id TEXT, depreciation_rate REAL, purchase_date TEXT, disposal_date TEXT, disposal_value REAL, current_wdv REAL, bank_account_no TEXT, bank_ifsc_code TEXT, bank_branch_address TEXT, net_banking_url TEXT, gstin_verified TEXT, is_default_bank INTEGER DEFAULT 0, transporter_declaration INTEGER DEFAULT 0"},
    {"fixed_asset_blocks", "company_id TEXT NOT NULL PK, block_id TEXT NOT NULL PK, financial_year TEXT NOT NULL PK, block_rate REAL NOT NULL, opening_wdv REAL NOT NULL DEFAULT 0.0, additions_full_rate REAL NOT NULL DEFAULT 0.0, additions_half_rate REAL NOT NULL DEFAULT 0.0, disposals_value REAL NOT NULL DEFAULT 0.0, depreciation_amount REAL NOT NULL DEFAULT 0.0, closing_wdv REAL NOT NULL DEFAULT 0.0, stcg_stcl_amount REAL NOT NULL DEFAULT 0.0, is_finalized INTEGER NOT NULL DEFAULT 0"},
    {"asset_depreciation_schedule", "company_id TEXT NOT NULL PK, account_code TEXT NOT NULL PK, financial_year TEXT NOT NULL PK, rate REAL NOT NULL DEFAULT 0.0, opening_wdv REAL NOT NULL DEFAULT 0.0, additions_full_rate REAL NOT NULL DEFAULT 0.0, additions_half_rate REAL NOT NULL DEFAULT 0.0, deletions REAL NOT NULL DEFAULT 0.0, value_before_dep REAL NOT NULL DEFAULT 0.0, depreciation_amount REAL NOT NULL DEFAULT 0.0, closing_wdv REAL NOT NULL DEFAULT 0.0"},
    {"bank_reconciliation_status", "id INTEGER PK, company_id TEXT NOT NULL, bank_account_code TEXT NOT NULL, src_table TEXT NOT NULL, src_id INTEGER NOT NULL, clr_date TEXT"},
    {"stock_snapshots", "id INTEGER PK, company_id TEXT NOT NULL, as_on_date TEXT NOT NULL, closing_amount REAL NOT NULL"},
    {"opening_balance_bills", "id INTEGER PK, company_id TEXT NOT NULL, account_code TEXT NOT NULL, bill_ref TEXT, bill_date TEXT NOT NULL, amount REAL NOT NULL, dr_cr TEXT NOT NULL DEFAULT 'DR', settles_kind TEXT, settles_id INTEGER"},
    {"opening_balance_bank_items", "id INTEGER PK, company_id TEXT NOT NULL, account_code TEXT NOT NULL, item_type TEXT NOT NULL, ref_no TEXT, ref_date TEXT NOT NULL, amount REAL NOT NULL, clr_date TEXT"},
    {"financial_years", "company_id TEXT NOT NULL PK, fy_start_year INTEGER NOT NULL PK, start_date TEXT NOT NULL, end_date TEXT NOT NULL, is_active INTEGER NOT NULL DEFAULT 0, is_closed INTEGER NOT NULL DEFAULT 0"},
    {"hsn_sac_master", "hsn_cd TEXT PK, hsn_description TEXT NOT NULL, gst_rate REAL NOT NULL, is_dynamic INTEGER NOT NULL DEFAULT 0, uqc_code TEXT NOT NULL, keywords TEXT, business_category TEXT, remarks TEXT"},
    {"items", "id INTEGER PK, company_id TEXT NOT NULL, item_name TEXT NOT NULL, purchase_price REAL NOT NULL DEFAULT 0.0, selling_price REAL NOT NULL DEFAULT 0.0, hsn_code TEXT, gst_rate REAL NOT NULL DEFAULT 0.0, unit TEXT"},
    {"sync_log", "id INTEGER PK, batch_id TEXT NOT NULL, table_name TEXT NOT NULL, record_id INTEGER, record_key TEXT, operation TEXT NOT NULL, company_id TEXT NOT NULL, created_at TEXT NOT NULL, sync_status TEXT NOT NULL DEFAULT 'PENDING'"},
    {"invoice_master", "id INTEGER PK, company_id TEXT NOT NULL, voucher_type TEXT NOT NULL, invoice_no TEXT NOT NULL, invoice_date TEXT NOT NULL, account_code TEXT NOT NULL, company_state_code TEXT NOT NULL, customer_state_code TEXT NOT NULL, supply_type TEXT NOT NULL, original_invoice_id INTEGER, taxable_amount REAL NOT NULL, cgst_total REAL NOT NULL, sgst_total REAL NOT NULL, igst_total REAL NOT NULL, round_off REAL NOT NULL DEFAULT 0.0, grand_total REAL NOT NULL, narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, payment_status TEXT NOT NULL DEFAULT 'UNPAID', source TEXT NOT NULL DEFAULT 'MANUAL', eway_bill_no TEXT, eway_bill_date TEXT, company_snapshot_json TEXT, party_snapshot_json TEXT"},
    {"invoice_item_entries", "id INTEGER PK, invoice_id INTEGER NOT NULL, item_name TEXT NOT NULL, hsn_cd TEXT NOT NULL, uqc_code TEXT NOT NULL, quantity REAL NOT NULL, rate REAL NOT NULL, discount_amount REAL NOT NULL DEFAULT 0.0, gst_rate REAL NOT NULL, cgst_amount REAL NOT NULL, sgst_amount REAL NOT NULL, igst_amount REAL NOT NULL, item_description TEXT"},
    {"invoice_extra_charges", "id INTEGER PK, invoice_id INTEGER NOT NULL, account_code TEXT NOT NULL, description TEXT, amount REAL NOT NULL"},
    {"payment_voucher_master", "id INTEGER PK, company_id TEXT NOT NULL, voucher_type TEXT NOT NULL, voucher_no TEXT NOT NULL, voucher_date TEXT NOT NULL, account_code TEXT NOT NULL, bank_cash_account_code TEXT NOT NULL, total_amount REAL NOT NULL, inst_type TEXT, inst_no TEXT, bank_name TEXT, narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, main_narration TEXT, bank_narration TEXT"},
    {"payment_clearance_entries", "id INTEGER PK, payment_voucher_id INTEGER NOT NULL, clearance_type TEXT NOT NULL, against_invoice_id INTEGER, against_clearance_id INTEGER, against_opening_bill_id INTEGER, against_journal_id INTEGER, ref_no TEXT, ref_date TEXT, due_date TEXT, dr_cr TEXT, amount_cleared REAL NOT NULL"},
    {"payment_voucher_extra_lines", "id INTEGER PK, payment_voucher_id INTEGER NOT NULL, account_code TEXT NOT NULL, amount REAL NOT NULL, line_side TEXT NOT NULL DEFAULT 'MAIN', narration TEXT"},
    {"tds_challans", "id INTEGER PK, company_id TEXT NOT NULL, payment_voucher_id INTEGER NOT NULL, tds_ledger_code TEXT NOT NULL, tds_month TEXT NOT NULL, tds_amount REAL NOT NULL, interest_amount REAL NOT NULL DEFAULT 0, bsr_code TEXT, challan_no TEXT, challan_date TEXT"},
    {"journal_master", "id INTEGER PK, company_id TEXT NOT NULL, voucher_no TEXT NOT NULL, voucher_date TEXT NOT NULL, narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, party_bill_no TEXT, tds_against_invoice_id INTEGER, tds_against_journal_id INTEGER"},
    {"journal_entries", "id INTEGER PK, journal_id INTEGER NOT NULL, account_code TEXT NOT NULL, entry_type TEXT NOT NULL, amount REAL NOT NULL, tds_section_code TEXT, tds_base_amount REAL, tds_party_code TEXT, narration TEXT"},
    {"contra_voucher_master", "id INTEGER PK, company_id TEXT NOT NULL, voucher_no TEXT NOT NULL, voucher_date TEXT NOT NULL, dr_account_code TEXT NOT NULL, cr_account_code TEXT NOT NULL, total_amount REAL NOT NULL, inst_type TEXT, inst_no TEXT, narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, dr_narration TEXT, cr_narration TEXT"},
};

// Rebuilds the column list of a table as one line of text. For example, a row with name is_system,
// type TEXT, no NOT NULL flag, default 'N' and pk 0 becomes "is_system TEXT DEFAULT 'N'". A table
// that does not exist gives no rows and so an empty string, which fails the comparison instead of
// throwing.
QString layoutOf(SqliteDatabase& db, const QString& table) {
    QStringList cols;
    for (const auto& c : db.query(QStringLiteral("SELECT name, type, \"notnull\" AS nn, "
                                                 "dflt_value, pk FROM pragma_table_info(?)"),
                                  {table})) {
        QString s = c.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                    c.value(QStringLiteral("type")).toString();
        // SQLite reports the flag as declared: a primary key column without an explicit NOT NULL
        // has 0 here. That is why companies.id is expected as "id TEXT PK" while the composite
        // keys read "TEXT NOT NULL PK".
        if (c.value(QStringLiteral("nn")).toInt()) s += QStringLiteral(" NOT NULL");
        // A column without a default has NULL here, which must arrive as an invalid QVariant for
        // the clause to be left out. The value is the default's SQL text, so a string default
        // keeps its quotes and 0.0 stays "0.0" and does not become "0".
        if (c.value(QStringLiteral("dflt_value")).isValid())
            s += QStringLiteral(" DEFAULT ") + c.value(QStringLiteral("dflt_value")).toString();
        // pk is the 1-based position of the column within the primary key, and 0 outside it.
        // Testing for non-zero marks every part of a composite key, but the order of the parts
        // within the key is not recorded.
        if (c.value(QStringLiteral("pk")).toInt()) s += QStringLiteral(" PK");
        cols << s;
    }
    return cols.join(QStringLiteral(", "));
}

// Lists tables, indexes and other schema objects by name in the order they were created, which is
// the rowid order of sqlite_master in a freshly built database. The LIKE filter drops SQLite's
// internal objects, such as the automatic indexes behind unique and primary keys.
QStringList catalogue(SqliteDatabase& db) {
    QStringList names;
    for (const auto& r : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT "
                                                 "LIKE 'sqlite_%' ORDER BY rowid"))) {
        // The ledger engine's own indexes and its month totals (tables, their index and
        // triggers) come with every open, outside the schema.
        const QString name = r.value(QStringLiteral("name")).toString();
        // Skipping these by name keeps the expected lists limited to the schema proper. A new
        // object that is made at each open must either be filtered here or be added to the
        // expected order, or the exact comparisons fail.
        if (LedgerIndexes::names().contains(name) || name.startsWith(QStringLiteral("ledger_month_")) ||
            name == QStringLiteral("idx_ledger_month_account"))
            continue;
        names << name;
    }
    return names;
}

// Describes an index as "table(col1,col2)", for example "sync_log(sync_status)". Sorting by seqno
// keeps the columns in index order, which matters because SQLite can only use a multi-column index
// from its leading columns. The string does not tell whether the index is unique.
QString indexColumns(SqliteDatabase& db, const QString& index) {
    QStringList cols;
    for (const auto& r : db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                  {index}))
        cols << r.value(QStringLiteral("name")).toString();
    return db.scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = ?"), {index})
               ->toString() +
           QLatin1Char('(') + cols.join(QLatin1Char(',')) + QLatin1Char(')');
}

qint64 count(SqliteDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params)->toLongLong();
}

}  // namespace

// Selecting a company and asking for its database is enough to create the file, so everything
// checked below comes from that first open.
TEST(CompanySchema, NewCompanyDatabaseHoldsEveryTableAndIndexInCreationOrder) {
    test::DbTestEnv env;
    DatabaseHelper& helper = DatabaseHelper::instance();
    helper.selectCompany(QStringLiteral("OVCOMP001"));
    auto db = helper.database();
    EXPECT_EQ(db->path(), CompanyDataStore::dbPath(QStringLiteral("OVCOMP001")));
    EXPECT_TRUE(QFile::exists(db->path()));
    // The version stored in a newly created file. It goes together with the 41 in
    // NewerFileOpensWithoutHooksAndKeepsItsVersion, which has to stay above it for that file to
    // count as newer.
    EXPECT_EQ(db->userVersion(), 40);

    // The thirteen names from invoice_master to contra_voucher_master are the voucher objects,
    // whose number and end points are tested again in the VoucherDbHelper test. Indexes stand
    // directly after the table they belong to, except that both sync_log indexes follow that table
    // together.
    const QStringList order = {
        u"companies"_s, u"account_groups"_s, u"ledgers"_s, u"fixed_asset_blocks"_s,
        u"asset_depreciation_schedule"_s, u"bank_reconciliation_status"_s, u"stock_snapshots"_s,
        u"opening_balance_bills"_s, u"opening_balance_bank_items"_s, u"invoice_master"_s,
        u"idx_invoice_master_lookup"_s, u"invoice_item_entries"_s, u"invoice_extra_charges"_s,
        u"idx_invoice_extra_charges_invoice"_s, u"payment_voucher_master"_s,
        u"idx_payment_voucher_lookup"_s, u"payment_clearance_entries"_s, u"payment_voucher_extra_lines"_s,
        u"tds_challans"_s, u"journal_master"_s, u"journal_entries"_s, u"contra_voucher_master"_s,
        u"financial_years"_s, u"hsn_sac_master"_s, u"items"_s, u"sync_log"_s, u"idx_sync_log_status"_s,
        u"idx_sync_log_batch"_s,
        // Made at every open, outside the versioned schema.
        u"fy_change_snapshots"_s};
    EXPECT_EQ(catalogue(*db), order);
    // catalogue() hides the month totals, so they need this check of their own.
    EXPECT_TRUE(LedgerMonthTotals::intact(*db));

    for (const auto& layout : kLayouts) {
        const QString table = QString::fromUtf8(layout.table);
        EXPECT_EQ(layoutOf(*db, table), QString::fromUtf8(layout.columns)) << layout.table;
        // A new company starts with no rows in the listed tables, not even in companies itself.
        // hsn_sac_master is the exception, since it is filled on creation; its row count is
        // checked further down.
        if (table != QStringLiteral("hsn_sac_master")) {
            // A table name cannot be a bound parameter, so it is joined into the statement; it
            // comes from the constants in kLayouts.
            EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table), 0)
                << layout.table;
        }
    }
    EXPECT_EQ(indexColumns(*db, QStringLiteral("idx_invoice_master_lookup")),
              QStringLiteral("invoice_master(company_id,voucher_type,account_code,invoice_no)"));
    EXPECT_EQ(indexColumns(*db, QStringLiteral("idx_invoice_extra_charges_invoice")),
              QStringLiteral("invoice_extra_charges(invoice_id)"));
    EXPECT_EQ(indexColumns(*db, QStringLiteral("idx_payment_voucher_lookup")),
              QStringLiteral("payment_voucher_master(company_id,voucher_type,voucher_no)"));
    EXPECT_EQ(indexColumns(*db, QStringLiteral("idx_sync_log_status")),
              QStringLiteral("sync_log(sync_status)"));
    EXPECT_EQ(indexColumns(*db, QStringLiteral("idx_sync_log_batch")),
              QStringLiteral("sync_log(batch_id)"));
    // The rows of the shipped HSN file, nothing else.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM hsn_sac_master")), 5);
    // Foreign key enforcement is off on this connection. The inserts in the next test depend on
    // the same behaviour, as they name ledgers and parent vouchers that do not exist.
    EXPECT_EQ(count(*db, QStringLiteral("PRAGMA foreign_keys")), 0);
}

// Leaves optional columns out of the inserts, so that the values read back are those the schema
// supplies, then repeats some inserts to find out which tables refuse a duplicate.
TEST(CompanySchema, DefaultsFlagsAndUniqueKeys) {
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().database();  // the in-memory database has the schema too
    EXPECT_EQ(db->path(), QStringLiteral(":memory:"));
    auto& d = *db;
    d.execute(QStringLiteral("INSERT INTO companies (id, name) VALUES ('C1', 'Shop')"));
    // Bank details are the one option of these three that starts switched on, so a row inserted
    // with only id and name reads back as 1, 0, 0.
    EXPECT_EQ(d.query(QStringLiteral("SELECT show_bank_details AS b, show_upi_setup AS u, "
                                     "show_msme_number AS m FROM companies"))[0],
              (QVariantMap{{u"b"_s, qint64(1)}, {u"u"_s, qint64(0)}, {u"m"_s, qint64(0)}}));
    d.execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                             "name_hi, nature) VALUES ('C1', 'G', 'g', 'g', 'asset')"));
    d.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                             "group_code) VALUES ('C1', 'L', 'l', 'l', 'G')"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT is_system FROM account_groups"))->toString(), u"N"_s);
    // The || operator turns the integer into text, so one scalar checks both defaults: 'N', '/'
    // and 0 give "N/0".
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT is_system || '/' || is_gst_ledger FROM ledgers"))
                  ->toString(),
              u"N/0"_s);

    // Gives a value for every NOT NULL column that has no default, and leaves out id, round_off,
    // is_cancelled, payment_status and source. The amounts agree with each other: 100 + 9 + 9 + 0
    // = 118.
    const QString bill = QStringLiteral(
        "INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
        "account_code, company_state_code, customer_state_code, supply_type, taxable_amount, "
        "cgst_total, sgst_total, igst_total, grand_total) VALUES ('C1', 'SALE', 'S/1', "
        "'2025-04-01', 'NO_SUCH_LEDGER', '27', '27', 'B2B', 100, 9, 9, 0, 118)");
    d.execute(bill);
    d.execute(bill);  // bill numbers are not unique; references are not enforced
    // The table was empty, so the first insert received id 1 and the second id 2. Filtering on id
    // picks one of two rows that are otherwise equal.
    EXPECT_EQ(d.query(QStringLiteral("SELECT is_cancelled AS c, payment_status AS p, source AS s, "
                                     "round_off AS r FROM invoice_master WHERE id = 1"))[0],
              (QVariantMap{{u"c"_s, qint64(0)}, {u"p"_s, u"UNPAID"_s}, {u"s"_s, u"MANUAL"_s}, {u"r"_s, 0.0}}));
    // No payment voucher 99 has been inserted, so this also shows that a line can be stored
    // without its parent. line_side is left out and must come back as MAIN.
    d.execute(QStringLiteral("INSERT INTO payment_voucher_extra_lines (payment_voucher_id, "
                             "account_code, amount) VALUES (99, 'X', 5)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT line_side FROM payment_voucher_extra_lines"))
                  ->toString(),
              u"MAIN"_s);

    // A statement that is run twice unchanged, and whether the second run must fail.
    struct Twice {
        const char* sql;
        bool secondRefused;
    };
    // None of these statements sets id, so a refusal cannot come from a repeated id and has to
    // come from the other columns. Journal and contra numbers, reconciliation entries and stock
    // snapshots refuse the repeat. Payment vouchers accept the same number twice, which means
    // idx_payment_voucher_lookup is not a unique index, and a journal may hold two equal lines.
    const Twice cases[] = {
        {"INSERT INTO journal_master (company_id, voucher_no, voucher_date) VALUES "
         "('C1', 'JV/1', '2025-04-01')", true},
        {"INSERT INTO contra_voucher_master (company_id, voucher_no, voucher_date, "
         "dr_account_code, cr_account_code, total_amount) VALUES ('C1', 'CV/1', '2025-04-01', "
         "'A', 'B', 10)", true},
        {"INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, voucher_date, "
         "account_code, bank_cash_account_code, total_amount) VALUES ('C1', 'PAYMENT', 'P/1', "
         "'2025-04-01', 'A', 'B', 10)", false},
        {"INSERT INTO bank_reconciliation_status (company_id, bank_account_code, src_table, "
         "src_id) VALUES ('C1', 'B', 'PAYMENT', 1)", true},
        {"INSERT INTO stock_snapshots (company_id, as_on_date, closing_amount) VALUES "
         "('C1', '2025-03-31', 10)", true},
        {"INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) VALUES "
         "(77, 'NO_SUCH_LEDGER', 'DEBIT', 1)", false},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // The first run has to succeed in every case. It stands outside the expectations, so an
        // exception here ends the test as a failure and cannot be mistaken for the expected
        // refusal.
        d.execute(sql);
        if (c.secondRefused) {
            EXPECT_THROW(d.execute(sql), DataError) << c.sql;
        } else {
            EXPECT_NO_THROW(d.execute(sql)) << c.sql;
        }
    }
}

// Works on a bare in-memory connection without DatabaseHelper, which shows that the voucher tables
// can be created before companies or ledgers exist.
TEST(VoucherDbHelper, CreatesThirteenObjectsInOrderAndASecondRunStopsAtInvoiceMaster) {
    SqliteDatabase db(QStringLiteral(":memory:"));
    VoucherDbHelper::createVoucherTables(db);
    // voucherObjectNames() must list the objects in exactly the order in which
    // createVoucherTables() makes them, so a table or index added to one has to be added at the
    // same place in the other.
    EXPECT_EQ(catalogue(db), VoucherDbHelper::voucherObjectNames());
    EXPECT_EQ(VoucherDbHelper::voucherObjectNames().size(), 13);
    EXPECT_EQ(VoucherDbHelper::voucherObjectNames().first(), QStringLiteral("invoice_master"));
    EXPECT_EQ(VoucherDbHelper::voucherObjectNames().last(), QStringLiteral("contra_voucher_master"));

    QStringList ran;
    // Set only after the first run, so the list holds nothing but statements of the second one.
    // The hook is used here as a recorder of the SQL text passed to it.
    db.setFailureHook([&ran](const QString& sql) {
        ran << sql;
        return QString();
    });
    EXPECT_THROW(VoucherDbHelper::createVoucherTables(db), DataError);
    // A single recorded statement means the run gave up at once and did not go on to the later
    // tables. This is an ASSERT because first() below must not be called on an empty list.
    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran.first().startsWith(QStringLiteral("CREATE TABLE invoice_master")));
}

// Creation has to be all or nothing: when it fails on a file that already holds a conflicting
// table, none of the new tables and no new version number may remain.
TEST(DatabaseHelperOpen, CreateHookFailureLeavesTheFileUntouched) {
    test::DbTestEnv env;
    const QString path = env.path(QStringLiteral("stale.db"));
    {
        // The inner block closes this connection before the helper opens the same file. No version
        // is set, so the file keeps SQLite's initial value of 0 and is treated as one that still
        // needs its schema, although companies is already there.
        SqliteDatabase raw(path);
        raw.executeScript(QStringLiteral("CREATE TABLE companies (id TEXT)"));
    }
    EXPECT_THROW(DatabaseHelper::instance().openDatabase(path), DataError);
    // A fresh connection reads what is really stored in the file, independent of any state the
    // failed open had in memory.
    SqliteDatabase after(path);
    EXPECT_EQ(after.userVersion(), 0);
    // Any table left behind by a partly kept creation would show up as an extra name in this list.
    EXPECT_EQ(catalogue(after), QStringList{QStringLiteral("companies")});
}

// A file from a later schema version must be neither upgraded nor set back. Its unknown table
// stays, none of the tables of this schema are added, and the number is kept.
TEST(DatabaseHelperOpen, NewerFileOpensWithoutHooksAndKeepsItsVersion) {
    test::DbTestEnv env;
    const QString path = env.path(QStringLiteral("newer.db"));
    {
        SqliteDatabase raw(path);
        raw.executeScript(QStringLiteral("CREATE TABLE future_table (x INTEGER)"));
        // One above the 40 that a new database gets. If the schema version is raised, this number
        // has to rise too, or the file no longer counts as newer.
        raw.setUserVersion(41);
    }
    auto db = DatabaseHelper::instance().openDatabase(path);
    EXPECT_EQ(db->userVersion(), 41);
    // The comparison goes through catalogue(), so it says nothing about the ledger indexes and
    // month totals that are filtered out there.
    EXPECT_EQ(catalogue(*db), QStringList{QStringLiteral("future_table")});
    // Closed first so that the last check reads the version from the file through a new
    // connection, after everything the open and the close may have written.
    db->close();
    EXPECT_EQ(SqliteDatabase(path).userVersion(), 41);
}
