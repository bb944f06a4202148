/*
 * Brings an existing company database up to the current layout by running numbered steps in
 * ascending order, from the first one above the version it was at. A table pairs each number with
 * its function; the runner wraps each step in a savepoint, reports a failure to the debug output
 * and goes on with the next step. Most steps add columns or create tables, while others seed
 * account rows, rebuild a table or merge ledgers. Later steps count on earlier ones, since some
 * add columns that an earlier layout leaves out or read rows and columns that an earlier step
 * wrote. The version reached is not stored here.
 */
#include "services/db/migration_steps.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <map>

#include "services/db/chart/ledger_merges.h"
#include "utils/data_error.h"
#include "services/db/hsn_master_helper.h"
#include "services/db/schema_catalogue.h"
#include "services/db/schema_tools.h"
#include "services/db/sqlite_database.h"
#include "services/db/voucher_schema.h"

namespace orvanta {

namespace {

// The debug output is the only place a failed step or statement leaves its reason: callers get at
// most a false, never the message.
void report(int step, const QString& error) {
    qDebug().noquote() << QStringLiteral("Upgrade error version ") + QString::number(step) +
                              QStringLiteral(": ") + error;
}

// Steps whose statements are guarded one by one: a statement that fails is reported and the
// list goes on with its next statement.
void guardedList(SqliteDatabase& db, int step, const std::vector<std::function<void()>>& list) {
    // A failure here does not reach runStep, so a step made of such a list returns true even when
    // some of its statements were undone. This suits columns that do not depend on each other.
    // Statements that must succeed or fail together belong directly in the step instead.
    for (const auto& statement : list) {
        try {
            // This savepoint nests inside the step's own. A statement that throws leaves the block
            // before release(), which undoes that statement alone and keeps what the earlier ones
            // in the list did.
            SqlSavepoint savepoint(db);
            statement();
            savepoint.release();
        } catch (const std::exception& e) {
            report(step, messageOf(e));
        }
    }
}

// A column that is already there is left as it is, so a table that an earlier step created in the
// current layout can pass through the later steps that add its columns one by one.
void addColumn(SqliteDatabase& db, const char* table, const char* column, const char* definition) {
    SchemaTools::addColumnIfMissing(db, QString::fromUtf8(table), QString::fromUtf8(column),
                                    QString::fromUtf8(definition));
}

// Builds the addition without running it, so that guardedList can run it inside its own savepoint.
// Calling addColumn directly in the list would run it while the list is being built, outside that
// guard.
std::function<void()> column(SqliteDatabase& db, const char* table, const char* name,
                             const char* definition) {
    // The database is held by reference and the texts as bare pointers, so the function must not
    // outlive them. The steps pass string literals and run the list at once, which keeps both
    // valid.
    return [&db, table, name, definition] { addColumn(db, table, name, definition); };
}

// The table gets the layout of today's catalogue, not that of the step's version, so it may
// already have columns that later steps add. A table that exists is not altered here.
void createCurrent(SqliteDatabase& db, const char* name) {
    SchemaCatalogue::current().createIfMissing(db, QString::fromUtf8(name));
}

// ---- rows that the seeding steps write, with the names and flags of their version --------

struct StepGroupRow {
    const char* code;
    const char* nameEn;
    const char* nameHi;
    const char* nature;
    const char* underGroupCode;  // nullptr: a root group
    // "Y" for a root group and "N" for one under another group. It is stored apart from
    // under_group_code, so the two must be kept in agreement by hand in the rows below.
    const char* isPrimary;
};

struct StepLedgerRow {
    const char* code;
    const char* nameEn;
    const char* nameHi;
    const char* groupCode;
    // Written as given, "Y" or "N". Groups have no such field because seedStepRows marks every
    // group it writes as a system group.
    const char* isSystem;
};

const std::vector<StepLedgerRow> kStep9Ledgers = {
    {"ACC_PURCHASE_RETURN", "Purchase Return (Debit Note)", "खरीद वापसी (डेबिट नोट)", "GRP_PURCHASE",
     "Y"},
};

// GRP_DEPRECIATION hangs under GRP_INDIRECT_EXPENSE, which no step here seeds, so that parent has
// to come from the company's existing chart. GRP_CAPITAL_GAINS is a root and is the group of both
// ledgers of this step.
const std::vector<StepGroupRow> kStep10Groups = {
    {"GRP_DEPRECIATION", "Depreciation", "मूल्यह्रास", "expense", "GRP_INDIRECT_EXPENSE", "N"},
    {"GRP_CAPITAL_GAINS", "Capital Gains / Loss", "पूंजीगत लाभ / हानि", "income", nullptr, "Y"},
};

const std::vector<StepLedgerRow> kStep10Ledgers = {
    {"ACC_STCG_ASSETS", "Short Term Capital Gain (Assets)", "अल्पकालिक पूंजीगत लाभ (संपत्ति)",
     "GRP_CAPITAL_GAINS", "Y"},
    {"ACC_STCL_ASSETS", "Short Term Capital Loss (Assets)", "अल्पकालिक पूंजीगत हानि (संपत्ति)",
     "GRP_CAPITAL_GAINS", "Y"},
};

const std::vector<StepGroupRow> kStep14Groups = {
    {"GRP_PROFIT_LOSS", "Profit & Loss Account", "लाभ व हानि खाता", "liability", nullptr, "Y"},
};

// These are ordinary ledgers, not system ones. Their groups are expected in the company's chart
// already, except GRP_PROFIT_LOSS, which the same step writes just before them for
// ACC_PROFIT_LOSS.
const std::vector<StepLedgerRow> kStep14Ledgers = {
    {"ACC_ADVANCE_TAX", "Advance Tax", "अग्रिम कर", "GRP_CURRENT_ASSETS", "N"},
    {"ACC_BANK_CHARGES", "Bank Charges", "बैंक शुल्क", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_BOOKS_PERIODICALS", "Books & Periodicals", "पुस्तकें व पत्रिकाएँ", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_CHARITY_DONATIONS", "Charity & Donations", "दान", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_COMMISSION_SALES", "Commission on Sales", "बिक्री कमीशन", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_CONSUMABLE_STORES", "Consumable Stores", "उपभोज्य सामग्री", "GRP_DIRECT_EXPENSE", "N"},
    {"ACC_CONVEYANCE", "Conveyance", "यात्रा भत्ता", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_INTEREST_PAID", "Interest Paid", "दिया गया ब्याज", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_INTEREST_RECEIVED", "Interest Received", "प्राप्त ब्याज", "GRP_INDIRECT_INCOME", "N"},
    {"ACC_LEGAL_PROFESSIONAL", "Legal & Professional Exp", "कानूनी व व्यावसायिक व्यय",
     "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_MISC_EXPENSES", "Miscellaneous Expenses", "विविध व्यय", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_OFFICE_MAINTENANCE", "Office Maintenance", "कार्यालय रखरखाव", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_OFFICE_RENT", "Office Rent", "कार्यालय किराया", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_POSTAL_EXPENSES", "Postal Expenses", "डाक व्यय", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_POWER_FUEL_EXP", "Power & Fuel Exp", "बिजली व ईंधन व्यय", "GRP_DIRECT_EXPENSE", "N"},
    {"ACC_PRINTING_STATIONERY", "Printing & Stationery", "मुद्रण व स्टेशनरी", "GRP_INDIRECT_EXPENSE",
     "N"},
    {"ACC_REPAIR_MAINTENANCE", "Repair & Maintenance Exp", "मरम्मत व रखरखाव व्यय",
     "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_SALARY", "Salary", "वेतन", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_SALARY_BONUS_PAYABLE", "Salary & Bonus Payable", "वेतन व बोनस देय", "GRP_CURRENT_LIAB", "N"},
    {"ACC_SALES_PROMOTION", "Sales Promotion Expenses", "बिक्री संवर्धन व्यय", "GRP_INDIRECT_EXPENSE",
     "N"},
    {"ACC_SECURITY_DEPOSIT", "Security Deposit", "सुरक्षा जमा", "GRP_CURRENT_ASSETS", "N"},
    {"ACC_SERVICE_CHARGES_PAID", "Service Charges Paid", "सेवा शुल्क भुगतान", "GRP_INDIRECT_EXPENSE",
     "N"},
    {"ACC_SERVICE_CHARGES_RECEIPTS", "Service Charges Receipts", "सेवा शुल्क प्राप्ति",
     "GRP_INDIRECT_INCOME", "N"},
    {"ACC_SOFTWARE_IT_SUBSCRIPTION", "Software & IT Subscription", "सॉफ्टवेयर व आईटी सदस्यता",
     "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_STAFF_WELFARE", "Staff Welfare Exp", "कर्मचारी कल्याण व्यय", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_INTERNET_TELEPHONE", "Internet & Telephone", "इंटरनेट व टेलीफोन", "GRP_INDIRECT_EXPENSE",
     "N"},
    {"ACC_TDS_RECEIVABLE", "TDS Receivable", "टीडीएस प्राप्य", "GRP_CURRENT_ASSETS", "N"},
    {"ACC_TRAVELLING_EXP", "Travelling Exp", "यात्रा व्यय", "GRP_INDIRECT_EXPENSE", "N"},
    {"ACC_POWER_FUEL_PAYABLE", "Power & Fuel Payable", "बिजली व ईंधन देय", "GRP_CURRENT_LIAB", "N"},
    {"ACC_PROFIT_LOSS", "Profit & Loss", "लाभ व हानि", "GRP_PROFIT_LOSS", "N"},
};

const std::vector<StepLedgerRow> kStep17Ledgers = {
    {"ACC_STOCK_IN_HAND", "Stock-in-Hand", "स्टॉक (माल)", "GRP_STOCK_IN_HAND", "Y"},
    {"ACC_STOCK_ADJUSTMENT", "Increase/Decrease in Stock", "स्टॉक में वृद्धि/कमी", "GRP_DIRECT_INCOME",
     "Y"},
};

// A null pointer becomes a null value rather than an empty text, so a root group is stored with no
// parent instead of with a parent whose code is empty.
QVariant utf8OrNull(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); }

// Writes the rows for every company with insert-or-ignore: a row whose code exists keeps all
// its values.
void seedStepRows(SqliteDatabase& db, const std::vector<StepGroupRow>& groups,
                  const std::vector<StepLedgerRow>& ledgers) {
    // The ids are gathered before anything is written. A database without companies gets no rows,
    // and a company added later does not get them from this step.
    QStringList companies;
    for (const QVariantMap& row : db.query(QStringLiteral("SELECT id FROM companies")))
        companies << row.value(QStringLiteral("id")).toString();
    for (const QString& companyId : companies) {
        // Groups go in before ledgers because a step may add a ledger to a group it has only just
        // made, as steps 10 and 14 do.
        for (const StepGroupRow& g : groups) {
            db.execute(QStringLiteral("INSERT OR IGNORE INTO account_groups (company_id, "
                                      "group_code, name_en, name_hi, nature, under_group_code, "
                                      "is_primary, is_system) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {companyId, utf8OrNull(g.code), utf8OrNull(g.nameEn), utf8OrNull(g.nameHi),
                        utf8OrNull(g.nature), utf8OrNull(g.underGroupCode),
                        utf8OrNull(g.isPrimary), QStringLiteral("Y")});
        }
        for (const StepLedgerRow& l : ledgers) {
            // The new ledger starts with a zero opening balance and is not a GST ledger. Since an
            // existing code is skipped, a ledger that the user already renamed or gave an opening
            // balance keeps both.
            db.execute(QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, "
                                      "name_en, name_hi, group_code, is_system, is_gst_ledger, "
                                      "opening_balance) VALUES (?, ?, ?, ?, ?, ?, 0, 0.0)"),
                       {companyId, utf8OrNull(l.code), utf8OrNull(l.nameEn), utf8OrNull(l.nameHi),
                        utf8OrNull(l.groupCode), utf8OrNull(l.isSystem)});
        }
    }
}

// Copies every row of `from` into `to`, then drops `from`. Payments that had no bank or cash
// account are copied with ACC_CASH and their ids written to the debug output.
void moveRows(SqliteDatabase& db, int step, const QString& from, const QString& to) {
    // The list returned holds only the payments whose missing account was filled in, not every row
    // copied, so it is empty for the other tables and for payments that all had an account.
    const QStringList defaulted = SchemaTools::copyRows(db, from, to, false);
    if (!defaulted.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Upgrade version ") + QString::number(step) +
                                  QStringLiteral(": payments without a bank or cash account were "
                                                 "given ACC_CASH, ids ") +
                                  defaulted.join(QStringLiteral(", "));
    }
    // The drop comes only after the copy has returned: if the copy throws, this line is not
    // reached and the rows are still in the old table. Dropping the table also removes its
    // indexes, which frees their names.
    db.executeScript(QStringLiteral("DROP TABLE ") + quoteIdentifier(from));
}

// Rebuilds `table` in `createSql`'s layout: rename, create, copy, drop. Runs inside the step's
// savepoint, so a copy that fails leaves the original table as it was.
void rebuild(SqliteDatabase& db, int step, const QString& table, const QString& oldName,
             const QString& createSql) {
    // The old table must give up its name first, since createSql creates a table called `table`.
    // Only columns that both layouts have carry their values over; any other column of the old
    // table is lost when it is dropped, so createSql has to name every column worth keeping.
    SchemaTools::renameTable(db, table, oldName);
    db.executeScript(createSql);
    moveRows(db, step, oldName, table);
}

using StepFunction = void (*)(SqliteDatabase&);

// The map is ordered by key, and that order is the order in which steps run. There is no step 29,
// so a database at version 28 and one at version 29 both continue with step 30. A new step needs
// its entry here, or upgrade never reaches it.
const std::map<int, StepFunction>& stepTable() {
    static const std::map<int, StepFunction> table = {
        {2, &MigrationSteps::step2},   {3, &MigrationSteps::step3},   {4, &MigrationSteps::step4},
        {5, &MigrationSteps::step5},   {6, &MigrationSteps::step6},   {7, &MigrationSteps::step7},
        {8, &MigrationSteps::step8},   {9, &MigrationSteps::step9},   {10, &MigrationSteps::step10},
        {11, &MigrationSteps::step11}, {12, &MigrationSteps::step12}, {13, &MigrationSteps::step13},
        {14, &MigrationSteps::step14}, {15, &MigrationSteps::step15}, {16, &MigrationSteps::step16},
        {17, &MigrationSteps::step17}, {18, &MigrationSteps::step18}, {19, &MigrationSteps::step19},
        {20, &MigrationSteps::step20}, {21, &MigrationSteps::step21}, {22, &MigrationSteps::step22},
        {23, &MigrationSteps::step23}, {24, &MigrationSteps::step24}, {25, &MigrationSteps::step25},
        {26, &MigrationSteps::step26}, {27, &MigrationSteps::step27}, {28, &MigrationSteps::step28},
        {30, &MigrationSteps::step30}, {31, &MigrationSteps::step31}, {32, &MigrationSteps::step32},
        {33, &MigrationSteps::step33}, {34, &MigrationSteps::step34}, {35, &MigrationSteps::step35},
        {36, &MigrationSteps::step36}, {37, &MigrationSteps::step37}, {38, &MigrationSteps::step38},
        {39, &MigrationSteps::step39}, {40, &MigrationSteps::step40},
    };
    return table;
}

}  // namespace

// The numbers are taken from the step table once, on first use, so the list cannot drift from the
// functions that exist.
const std::vector<int>& MigrationSteps::stepNumbers() {
    static const std::vector<int> numbers = [] {
        std::vector<int> n;
        for (const auto& entry : stepTable()) n.push_back(entry.first);
        return n;
    }();
    return numbers;
}

// A step runs when its number is above fromVersion, so a database at version 17 runs 18 to 28 and
// then 30 to 40, and one at version 40 runs nothing. The result of runStep is not looked at: a
// failed step does not stop those after it, and the caller is not told.
void MigrationSteps::upgrade(SqliteDatabase& db, int fromVersion) {
    for (int step : stepNumbers()) {
        if (fromVersion < step) runStep(db, step);
    }
}

// False means either that no step has this number or that the step failed. Only the second is
// reported, so runStep(db, 29) returns false silently.
bool MigrationSteps::runStep(SqliteDatabase& db, int step) {
    const auto found = stepTable().find(step);
    if (found == stepTable().end()) return false;
    try {
        // SQLite can roll back changes of tables as well as of rows, so a step that throws halfway
        // leaves neither a renamed table nor a part of its rows behind. The savepoint ends with
        // the try block, so the undoing is done before the failure is reported.
        SqlSavepoint savepoint(db);
        found->second(db);
        savepoint.release();
        return true;
    } catch (const std::exception& e) {
        report(step, messageOf(e));
        return false;
    }
}

// ---- the steps --------------------------------------------------------------------------

void MigrationSteps::step2(SqliteDatabase& db) {
    HsnMasterHelper::createHsnTable(db);
    // The rows need the table made on the line before.
    HsnMasterHelper::seedHsnMasterData(db);
}

void MigrationSteps::step3(SqliteDatabase& db) { createCurrent(db, "items"); }

void MigrationSteps::step4(SqliteDatabase& db) {
    // Voucher tables of the layout before version 4 make way under another name; their rows
    // come back into the tables of the current layout, by the columns both layouts have.
    const char* const earlier[] = {"invoice_item_entries", "invoice_master",
                                   "payment_clearance_entries", "payment_voucher_master"};
    // Only tables that were found are remembered, so a database that lacks some of them simply
    // gets those new and empty, with nothing to copy back.
    QStringList moved;
    for (const char* name : earlier) {
        const QString table = QString::fromUtf8(name);
        if (!db.tableExists(table)) continue;
        SchemaTools::renameTable(db, table, table + QStringLiteral("_pre_v4"));
        moved << table;
    }
    const QStringList voucherObjects = VoucherSchema::objectNames();
    for (const QString& name : voucherObjects) SchemaCatalogue::current().createIfMissing(db, name);
    for (const QString& table : moved) moveRows(db, 4, table + QStringLiteral("_pre_v4"), table);
    // An index of the same name on a table that made way went with it.
    for (const QString& name : voucherObjects) SchemaCatalogue::current().createIfMissing(db, name);
}

void MigrationSteps::step5(SqliteDatabase& db) {
    addColumn(db, "ledgers", "payment_terms_days", "INTEGER");
}

void MigrationSteps::step6(SqliteDatabase& db) {
    // Without the table there is nothing to convert, and the step still counts as done.
    if (!db.tableExists(QStringLiteral("invoice_master"))) return;
    // This layout has no e-way bill columns; step 7 adds them, so it has to come after this
    // rebuild.
    rebuild(db, 6, QStringLiteral("invoice_master"), QStringLiteral("invoice_master_old_v5"),
            QStringLiteral(
                "CREATE TABLE invoice_master (id INTEGER PRIMARY KEY AUTOINCREMENT, company_id "
                "TEXT NOT NULL, voucher_type TEXT NOT NULL, invoice_no TEXT NOT NULL, "
                "invoice_date TEXT NOT NULL, account_code TEXT NOT NULL, company_state_code TEXT "
                "NOT NULL, customer_state_code TEXT NOT NULL, supply_type TEXT NOT NULL, "
                "original_invoice_id INTEGER, taxable_amount REAL NOT NULL, cgst_total REAL NOT "
                "NULL, sgst_total REAL NOT NULL, igst_total REAL NOT NULL, round_off REAL NOT "
                "NULL DEFAULT 0.0, grand_total REAL NOT NULL, narration TEXT, is_cancelled "
                "INTEGER NOT NULL DEFAULT 0, payment_status TEXT NOT NULL DEFAULT 'UNPAID', "
                "source TEXT NOT NULL DEFAULT 'MANUAL', FOREIGN KEY (original_invoice_id) "
                "REFERENCES invoice_master (id), FOREIGN KEY (company_id, account_code) "
                "REFERENCES ledgers (company_id, account_code))"));
    // An index keeps its name when its table is renamed, and IF NOT EXISTS looks only at the name.
    // Created before the old table was dropped, this index would have been skipped and then lost
    // with that table.
    db.executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_master_lookup ON "
                                    "invoice_master (company_id, voucher_type, account_code, "
                                    "invoice_no)"));
}

void MigrationSteps::step7(SqliteDatabase& db) {
    addColumn(db, "invoice_master", "eway_bill_no", "TEXT");
    addColumn(db, "invoice_master", "eway_bill_date", "TEXT");
}

void MigrationSteps::step8(SqliteDatabase& db) {
    addColumn(db, "payment_voucher_master", "inst_type", "TEXT");
    addColumn(db, "payment_voucher_master", "inst_no", "TEXT");
    addColumn(db, "payment_voucher_master", "bank_name", "TEXT");
    // The column has to allow NULL here, because SQLite does not add a NOT NULL column without a
    // default. Step 18 makes it required, once every payment has an account.
    addColumn(db, "payment_voucher_master", "bank_cash_account_code", "TEXT");
    addColumn(db, "payment_clearance_entries", "ref_no", "TEXT");
    addColumn(db, "payment_clearance_entries", "ref_date", "TEXT");
    addColumn(db, "payment_clearance_entries", "due_date", "TEXT");
    addColumn(db, "payment_clearance_entries", "dr_cr", "TEXT");
    addColumn(db, "payment_clearance_entries", "against_clearance_id", "INTEGER");
}

void MigrationSteps::step9(SqliteDatabase& db) { seedStepRows(db, {}, kStep9Ledgers); }

void MigrationSteps::step10(SqliteDatabase& db) {
    addColumn(db, "ledgers", "asset_code", "TEXT");
    addColumn(db, "ledgers", "block_id", "TEXT");
    addColumn(db, "ledgers", "depreciation_rate", "REAL");
    addColumn(db, "ledgers", "purchase_date", "TEXT");
    addColumn(db, "ledgers", "disposal_date", "TEXT");
    addColumn(db, "ledgers", "disposal_value", "REAL");
    addColumn(db, "ledgers", "current_wdv", "REAL");
    createCurrent(db, "fixed_asset_blocks");
    seedStepRows(db, kStep10Groups, kStep10Ledgers);
}

void MigrationSteps::step11(SqliteDatabase& db) { createCurrent(db, "asset_depreciation_schedule"); }

void MigrationSteps::step12(SqliteDatabase& db) { createCurrent(db, "bank_reconciliation_status"); }

void MigrationSteps::step13(SqliteDatabase& db) { createCurrent(db, "stock_snapshots"); }

void MigrationSteps::step14(SqliteDatabase& db) { seedStepRows(db, kStep14Groups, kStep14Ledgers); }

void MigrationSteps::step15(SqliteDatabase& db) {
    createCurrent(db, "opening_balance_bills");
    addColumn(db, "payment_clearance_entries", "against_opening_bill_id", "INTEGER");
}

void MigrationSteps::step16(SqliteDatabase& db) { createCurrent(db, "opening_balance_bank_items"); }

void MigrationSteps::step17(SqliteDatabase& db) { seedStepRows(db, {}, kStep17Ledgers); }

void MigrationSteps::step18(SqliteDatabase& db) {
    // The rebuild makes bank_cash_account_code required. A payment whose account is still NULL
    // from step 8 is given ACC_CASH during the copy and is listed in the debug output, so that its
    // real bank can be set by hand. The narrations of the two sides are not in this layout and
    // come with step 37.
    rebuild(db, 18, QStringLiteral("payment_voucher_master"),
            QStringLiteral("payment_voucher_master_old_v17"),
            QStringLiteral(
                "CREATE TABLE payment_voucher_master (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "company_id TEXT NOT NULL, voucher_type TEXT NOT NULL, voucher_no TEXT NOT NULL, "
                "voucher_date TEXT NOT NULL, account_code TEXT NOT NULL, bank_cash_account_code "
                "TEXT NOT NULL, total_amount REAL NOT NULL, inst_type TEXT, inst_no TEXT, "
                "bank_name TEXT, narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, "
                "FOREIGN KEY (company_id, account_code) REFERENCES ledgers (company_id, "
                "account_code))"));
    // As in step 6, the index follows the rebuild so that the dropped table no longer holds its
    // name.
    db.executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payment_voucher_lookup ON "
                                    "payment_voucher_master (company_id, voucher_type, "
                                    "voucher_no)"));
}

void MigrationSteps::step19(SqliteDatabase& db) {
    createCurrent(db, "invoice_extra_charges");
    db.executeScript(QStringLiteral("CREATE INDEX IF NOT EXISTS "
                                    "idx_invoice_extra_charges_invoice ON invoice_extra_charges "
                                    "(invoice_id)"));
}

void MigrationSteps::step20(SqliteDatabase& db) {
    db.executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS financial_years (company_id TEXT NOT NULL, fy_start_year "
        "INTEGER NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, is_active INTEGER "
        "NOT NULL DEFAULT 0, PRIMARY KEY (company_id, fy_start_year))"));
}

void MigrationSteps::step21(SqliteDatabase& db) {
    // The default fills the rows already there, so every existing year counts as not closed.
    addColumn(db, "financial_years", "is_closed", "INTEGER NOT NULL DEFAULT 0");
}

void MigrationSteps::step22(SqliteDatabase& db) {
    db.executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_log (id INTEGER PRIMARY KEY AUTOINCREMENT, batch_id "
        "TEXT NOT NULL, table_name TEXT NOT NULL, record_id INTEGER, operation TEXT NOT NULL, "
        "company_id TEXT NOT NULL, created_at TEXT NOT NULL, sync_status TEXT NOT NULL DEFAULT "
        "'PENDING')"));
    db.executeScript(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sync_log_status ON sync_log (sync_status)"));
    db.executeScript(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sync_log_batch ON sync_log (batch_id)"));
}

void MigrationSteps::step23(SqliteDatabase& db) {
    addColumn(db, "ledgers", "bank_account_no", "TEXT");
    addColumn(db, "ledgers", "bank_ifsc_code", "TEXT");
    addColumn(db, "ledgers", "bank_branch_address", "TEXT");
}

void MigrationSteps::step24(SqliteDatabase& db) {
    addColumn(db, "ledgers", "is_default_bank", "INTEGER DEFAULT 0");
    // There is no condition on the company, so the ledger with this code becomes the default bank
    // in each company of the file. Other ledgers keep the 0 they got from the column's default.
    db.execute(QStringLiteral("UPDATE ledgers SET is_default_bank = 1 WHERE account_code = ?"),
               {QStringLiteral("ACC_PRIMARY_BANK")});
}

void MigrationSteps::step25(SqliteDatabase& db) {
    // These additions are not guarded one by one: if any of them fails, the whole step is undone,
    // including the sync_log column at its end. The defaults decide what existing companies start
    // with, which is bank details shown and the other switches off.
    addColumn(db, "companies", "pan", "TEXT");
    addColumn(db, "companies", "street", "TEXT");
    addColumn(db, "companies", "area", "TEXT");
    addColumn(db, "companies", "district", "TEXT");
    addColumn(db, "companies", "proprietor_name", "TEXT");
    addColumn(db, "companies", "father_name", "TEXT");
    addColumn(db, "companies", "proprietor_address", "TEXT");
    addColumn(db, "companies", "dob", "TEXT");
    addColumn(db, "companies", "upi_id", "TEXT");
    addColumn(db, "companies", "bill_terms", "TEXT");
    addColumn(db, "companies", "financial_year", "TEXT");
    addColumn(db, "companies", "is_job_worker", "INTEGER DEFAULT 0");
    addColumn(db, "companies", "show_bank_details", "INTEGER DEFAULT 1");
    addColumn(db, "companies", "show_upi_setup", "INTEGER DEFAULT 0");
    addColumn(db, "companies", "show_msme_number", "INTEGER DEFAULT 0");
    addColumn(db, "sync_log", "record_key", "TEXT");
}

void MigrationSteps::step26(SqliteDatabase& db) {
    addColumn(db, "companies", "google_account_email", "TEXT");
}

void MigrationSteps::step27(SqliteDatabase& db) { addColumn(db, "companies", "tan_no", "TEXT"); }

void MigrationSteps::step28(SqliteDatabase& db) { addColumn(db, "ledgers", "pan_no", "TEXT"); }

void MigrationSteps::step30(SqliteDatabase& db) {
    guardedList(db, 30,
                {column(db, "journal_master", "party_bill_no", "TEXT"),
                 column(db, "journal_master", "tds_against_invoice_id", "INTEGER"),
                 column(db, "journal_master", "tds_against_journal_id", "INTEGER"),
                 column(db, "payment_clearance_entries", "against_journal_id", "INTEGER")});
}

void MigrationSteps::step31(SqliteDatabase& db) {
    // The lines have no side yet. Step 37 adds line_side and gives the lines stored until then the
    // side MAIN.
    db.executeScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS payment_voucher_extra_lines (id INTEGER PRIMARY KEY "
        "AUTOINCREMENT, payment_voucher_id INTEGER NOT NULL, account_code TEXT NOT NULL, amount "
        "REAL NOT NULL, FOREIGN KEY (payment_voucher_id) REFERENCES payment_voucher_master (id) "
        "ON DELETE CASCADE)"));
    createCurrent(db, "tds_challans");
}

void MigrationSteps::step32(SqliteDatabase& db) {
    guardedList(db, 32,
                {column(db, "companies", "tds_mode", "TEXT"),
                 column(db, "ledgers", "transporter_declaration", "INTEGER DEFAULT 0"),
                 column(db, "journal_entries", "tds_section_code", "TEXT"),
                 column(db, "journal_entries", "tds_base_amount", "REAL"),
                 column(db, "journal_entries", "tds_party_code", "TEXT")});
}

void MigrationSteps::step33(SqliteDatabase& db) {
    guardedList(db, 33,
                {column(db, "companies", "security_user", "TEXT"),
                 column(db, "companies", "security_pass_hash", "TEXT"),
                 column(db, "companies", "security_salt", "TEXT")});
}

// This merge and the two after it have numbers of their own, so each has its own savepoint: a
// failure in one undoes only that one, and the next is still tried.
void MigrationSteps::step34(SqliteDatabase& db) { LedgerMerges::mergeReturnLedgers(db); }

void MigrationSteps::step35(SqliteDatabase& db) { LedgerMerges::mergeInterstateLedgers(db); }

void MigrationSteps::step36(SqliteDatabase& db) { LedgerMerges::applyBusyStyleMasters(db); }

void MigrationSteps::step37(SqliteDatabase& db) {
    // line_side needs its default because the table may already hold lines. Step 38 reads this
    // column, so it must stay in an earlier step.
    guardedList(db, 37,
                {column(db, "payment_voucher_extra_lines", "line_side",
                        "TEXT NOT NULL DEFAULT 'MAIN'"),
                 column(db, "payment_voucher_extra_lines", "narration", "TEXT"),
                 column(db, "payment_voucher_master", "main_narration", "TEXT"),
                 column(db, "payment_voucher_master", "bank_narration", "TEXT"),
                 column(db, "journal_entries", "narration", "TEXT"),
                 column(db, "contra_voucher_master", "dr_narration", "TEXT"),
                 column(db, "contra_voucher_master", "cr_narration", "TEXT")});
}

void MigrationSteps::step38(SqliteDatabase& db) {
    db.execute(QStringLiteral(
                   "INSERT OR IGNORE INTO bank_reconciliation_status (company_id, "
                   "bank_account_code, src_table, src_id, clr_date) SELECT b.company_id, "
                   "b.bank_account_code, ?, l.id, b.clr_date FROM bank_reconciliation_status b "
                   "JOIN payment_voucher_extra_lines l ON l.payment_voucher_id = b.src_id WHERE "
                   "b.src_table = ? AND b.clr_date IS NOT NULL AND l.line_side IS NOT ? ORDER BY "
                   "b.id, l.id"),
               {QStringLiteral("PAYMENT_LINE"), QStringLiteral("PAYMENT"), QStringLiteral("BANK")});
}

void MigrationSteps::step39(SqliteDatabase& db) {
    addColumn(db, "ledgers", "net_banking_url", "TEXT");
}

void MigrationSteps::step40(SqliteDatabase& db) {
    // Existing ledgers get NULL, which keeps them apart from any whose value has been written
    // since.
    addColumn(db, "ledgers", "gstin_verified", "TEXT");
}

}  // namespace orvanta
