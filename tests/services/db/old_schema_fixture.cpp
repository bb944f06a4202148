/*
 * Builds databases as they stood at an earlier schema version, fills them with a small set of
 * books and works out ledger balances from the raw rows. buildOldSchema takes the current
 * catalogue's CREATE statements, leaves out columns that came later and adds back, by ALTER TABLE,
 * those the wanted version already had. fillOldRows then goes on the same database with the same
 * version number. insertRow drops fields the table does not have, so one description of a row
 * serves all versions. ledgerBalances reads either layout, so its results can be compared before
 * and after an upgrade.
 */
#include "services/db/old_schema_fixture.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <set>
#include <vector>

#include "services/db/schema_catalogue.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test {

namespace {

// A column that version `step` added to a table after its creation, as that version's ALTER
// TABLE defined it. Step 41 marks the columns that no upgrade step ever added.
struct AddedColumn {
    // Compared with the version at which the table was made or last rebuilt: a higher step keeps
    // the column out of the CREATE statement.
    int step;
    const char* table;
    const char* name;
    // Used as it stands after the column name in ALTER TABLE, so it must be something SQLite
    // accepts there; a NOT NULL column, for instance, needs a default that is not NULL.
    const char* definition;
};

// Columns are added back in the order of this list, which fixes their order at the end of the
// table. A new upgrade step that adds a column needs its row here, or databases built for older
// versions would already have that column. For versions up to 40, the rows marked 41 are taken out
// of the CREATE statement and not added back.
const AddedColumn kAddedColumns[] = {
    {5, "ledgers", "payment_terms_days", "INTEGER"},
    {7, "invoice_master", "eway_bill_no", "TEXT"},
    {7, "invoice_master", "eway_bill_date", "TEXT"},
    {8, "payment_voucher_master", "inst_type", "TEXT"},
    {8, "payment_voucher_master", "inst_no", "TEXT"},
    {8, "payment_voucher_master", "bank_name", "TEXT"},
    {8, "payment_voucher_master", "bank_cash_account_code", "TEXT"},
    {8, "payment_clearance_entries", "ref_no", "TEXT"},
    {8, "payment_clearance_entries", "ref_date", "TEXT"},
    {8, "payment_clearance_entries", "due_date", "TEXT"},
    {8, "payment_clearance_entries", "dr_cr", "TEXT"},
    {8, "payment_clearance_entries", "against_clearance_id", "INTEGER"},
    {10, "ledgers", "asset_code", "TEXT"},
    {10, "ledgers", "block_id", "TEXT"},
    {10, "ledgers", "depreciation_rate", "REAL"},
    {10, "ledgers", "purchase_date", "TEXT"},
    {10, "ledgers", "disposal_date", "TEXT"},
    {10, "ledgers", "disposal_value", "REAL"},
    {10, "ledgers", "current_wdv", "REAL"},
    {15, "payment_clearance_entries", "against_opening_bill_id", "INTEGER"},
    {21, "financial_years", "is_closed", "INTEGER NOT NULL DEFAULT 0"},
    {23, "ledgers", "bank_account_no", "TEXT"},
    {23, "ledgers", "bank_ifsc_code", "TEXT"},
    {23, "ledgers", "bank_branch_address", "TEXT"},
    {24, "ledgers", "is_default_bank", "INTEGER DEFAULT 0"},
    {25, "companies", "pan", "TEXT"},
    {25, "companies", "street", "TEXT"},
    {25, "companies", "area", "TEXT"},
    {25, "companies", "district", "TEXT"},
    {25, "companies", "proprietor_name", "TEXT"},
    {25, "companies", "father_name", "TEXT"},
    {25, "companies", "proprietor_address", "TEXT"},
    {25, "companies", "dob", "TEXT"},
    {25, "companies", "upi_id", "TEXT"},
    {25, "companies", "bill_terms", "TEXT"},
    {25, "companies", "financial_year", "TEXT"},
    {25, "companies", "is_job_worker", "INTEGER DEFAULT 0"},
    {25, "companies", "show_bank_details", "INTEGER DEFAULT 1"},
    {25, "companies", "show_upi_setup", "INTEGER DEFAULT 0"},
    {25, "companies", "show_msme_number", "INTEGER DEFAULT 0"},
    {25, "sync_log", "record_key", "TEXT"},
    {26, "companies", "google_account_email", "TEXT"},
    {27, "companies", "tan_no", "TEXT"},
    {28, "ledgers", "pan_no", "TEXT"},
    {30, "journal_master", "party_bill_no", "TEXT"},
    {30, "journal_master", "tds_against_invoice_id", "INTEGER"},
    {30, "journal_master", "tds_against_journal_id", "INTEGER"},
    {30, "payment_clearance_entries", "against_journal_id", "INTEGER"},
    {32, "companies", "tds_mode", "TEXT"},
    {32, "ledgers", "transporter_declaration", "INTEGER DEFAULT 0"},
    {32, "journal_entries", "tds_section_code", "TEXT"},
    {32, "journal_entries", "tds_base_amount", "REAL"},
    {32, "journal_entries", "tds_party_code", "TEXT"},
    {33, "companies", "security_user", "TEXT"},
    {33, "companies", "security_pass_hash", "TEXT"},
    {33, "companies", "security_salt", "TEXT"},
    {37, "payment_voucher_extra_lines", "line_side", "TEXT NOT NULL DEFAULT 'MAIN'"},
    {37, "payment_voucher_extra_lines", "narration", "TEXT"},
    {37, "payment_voucher_master", "main_narration", "TEXT"},
    {37, "payment_voucher_master", "bank_narration", "TEXT"},
    {37, "journal_entries", "narration", "TEXT"},
    {37, "contra_voucher_master", "dr_narration", "TEXT"},
    {37, "contra_voucher_master", "cr_narration", "TEXT"},
    {39, "ledgers", "net_banking_url", "TEXT"},
    {40, "ledgers", "gstin_verified", "TEXT"},
    {41, "invoice_master", "company_snapshot_json", "TEXT"},
    {41, "invoice_master", "party_snapshot_json", "TEXT"},
    {41, "invoice_item_entries", "item_description", "TEXT"},
};

// The version that made each table, and the version that last rebuilt it in a new layout.
struct TableVersion {
    const char* name;
    int created;
    // 0 means the table was never rebuilt.
    int rebuilt;
};

// A rebuild takes in the columns added before it. payment_voucher_master at version 17 is created
// as of 4 and gets its four step 8 columns by ALTER TABLE; at version 18 it is created as of 18
// with those columns inside the CREATE statement. Its two step 37 columns are missing in both
// cases.
const TableVersion kTables[] = {
    {"companies", 1, 0},
    {"account_groups", 1, 0},
    {"ledgers", 1, 0},
    {"hsn_sac_master", 2, 0},
    {"items", 3, 0},
    {"invoice_master", 4, 6},
    {"invoice_item_entries", 4, 0},
    {"payment_voucher_master", 4, 18},
    {"payment_clearance_entries", 4, 0},
    {"journal_master", 4, 0},
    {"journal_entries", 4, 0},
    {"contra_voucher_master", 4, 0},
    {"fixed_asset_blocks", 10, 0},
    {"asset_depreciation_schedule", 11, 0},
    {"bank_reconciliation_status", 12, 0},
    {"stock_snapshots", 13, 0},
    {"opening_balance_bills", 15, 0},
    {"opening_balance_bank_items", 16, 0},
    {"invoice_extra_charges", 19, 0},
    {"financial_years", 20, 0},
    {"sync_log", 22, 0},
    {"payment_voucher_extra_lines", 31, 0},
    {"tds_challans", 31, 0},
};

// The first version that has each index. The two lookup indexes start with the rebuild of their
// tables, at 6 and 18.
const std::pair<const char*, int> kIndexes[] = {
    {"idx_invoice_master_lookup", 6},
    {"idx_payment_voucher_lookup", 18},
    {"idx_invoice_extra_charges_invoice", 19},
    {"idx_sync_log_status", 22},
    {"idx_sync_log_batch", 22},
};

// Splits the body of a CREATE TABLE at the commas outside parentheses and quotes.
QStringList splitDefinitions(const QString& body) {
    // For example, "a TEXT DEFAULT 'x,y', CHECK (b IN (1,2))" gives two parts: the first comma is
    // inside quotes and the last one inside parentheses, so only the one between them splits.
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : body) {
        // Inside quotes, commas and parentheses are plain text. A doubled quote closes and reopens
        // at once, so it needs no case of its own.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // The separating comma belongs to neither part, so the loop moves on before the
            // character is appended.
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last definition has no comma after it and is added here; a blank rest is dropped.
    if (!current.trimmed().isEmpty()) parts << current.trimmed();
    return parts;
}

// The create schema's statement for a table without the given columns.
QString createWithout(const CatalogueObject& table, const std::set<QString>& dropped) {
    QString sql = table.sql;
    // Comments go first, because a comma, quote or parenthesis in one would upset the split, and a
    // comment kept in the joined line would swallow the definitions after it. The pattern does not
    // look at quotes, so a catalogue statement must not have "--" inside a literal.
    sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    // The first opening and the last closing parenthesis enclose the definitions, even with nested
    // ones such as CHECK (...) between them. Text outside the pair is not carried over.
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    const qsizetype close = sql.lastIndexOf(QLatin1Char(')'));
    QStringList kept;
    static const QRegularExpression foreignKey(QStringLiteral("^FOREIGN\\s+KEY\\s*\\(([^)]*)\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& def : splitDefinitions(sql.mid(open + 1, close - open - 1))) {
        // The first word is the column name, with its double quotes removed below so that it
        // matches the plain names in the set. A table constraint starts with a keyword such as
        // PRIMARY or FOREIGN and so passes this test.
        QString first = def.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        first.remove(QLatin1Char('"'));
        if (dropped.count(first)) continue;
        // A reference from a column that came later came with that column.
        if (const auto m = foreignKey.match(def); m.hasMatch()) {
            // One dropped column is enough to drop the whole clause, since SQLite refuses a
            // foreign key that names a column the table lacks. A clause on against_journal_id
            // would go this way whenever that column is left out of the CREATE statement.
            bool later = false;
            for (QString column : m.captured(1).split(QLatin1Char(',')))
                later = later || dropped.count(column.remove(QLatin1Char('"')).trimmed());
            if (later) continue;
        }
        kept << def;
    }
    return QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (") +
           kept.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

// Expects a database without these tables, since the statements have no IF NOT EXISTS. The tables
// come out empty; fillOldRows adds the rows.
void buildOldSchema(SqliteDatabase& db, int version) {
    const SchemaCatalogue& current = SchemaCatalogue::current();
    for (const TableVersion& t : kTables) {
        if (t.created > version) continue;
        const QString name = QString::fromUtf8(t.name);
        // The version whose layout the CREATE statement should show: the rebuild if it has
        // happened by now, otherwise the creation. For invoice_master that is 4 at version 5, and
        // 6 from version 6 on.
        const int madeAt = t.rebuilt && t.rebuilt <= version ? t.rebuilt : t.created;
        std::set<QString> dropped;
        std::vector<const AddedColumn*> later;
        for (const AddedColumn& c : kAddedColumns) {
            // A column no newer than that layout stays in the CREATE statement. For ledgers at
            // version 10, payment_terms_days and the seven step 10 columns are dropped and then
            // added back, while those of step 23 and later are dropped for good.
            if (name != QLatin1String(c.table) || c.step <= madeAt) continue;
            dropped.insert(QString::fromUtf8(c.name));
            // The pointers stay valid because kAddedColumns is a constant array that outlives the
            // call.
            if (c.step <= version) later.push_back(&c);
        }
        db.executeScript(createWithout(current.require(name), dropped));
        // ALTER TABLE puts a column at the end, so the column order matches a file that really
        // went through the upgrades, not one created in a single step.
        for (const AddedColumn* c : later) {
            db.executeScript(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") +
                             QString::fromUtf8(c->name) + QLatin1Char(' ') +
                             QString::fromUtf8(c->definition));
        }
    }
    // Indexes come after all the tables, since an index can be created only on a table that exists
    // and has the indexed columns.
    for (const auto& [index, since] : kIndexes) {
        if (since <= version) db.executeScript(current.require(QString::fromUtf8(index)).sql);
    }
    // Set last, so the number is written once the tables and indexes it stands for are there.
    db.setUserVersion(version);
}

// Returns the new row's rowid, which callers use to link child rows. Keys the table has no column
// for are skipped without a message, so a misspelt key is lost silently. At least one key must
// match, or the statement would have an empty column list.
qint64 insertRow(SqliteDatabase& db, const QString& table, const QVariantMap& values) {
    const QStringList columns = db.tableColumns(table);
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // pan_no, for example, is left out at version 27 and stored from version 28 on.
        if (!columns.contains(it.key())) continue;
        // Name, mark and value are added together, so the three lists stay in step whichever keys
        // were skipped.
        names << it.key();
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                   names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
               params);
    return db.lastInsertRowId();
}

namespace {

// The values may be of mixed types. A key given twice keeps its last value.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [k, v] : fields) m.insert(QString::fromUtf8(k), v);
    return m;
}

// The one company that owns all the rows below; pass the same id to ledgerBalances to read them.
const QString kCompany = QStringLiteral("OVCOMP001");

void group(SqliteDatabase& db, const char* code, const char* name, const char* nature,
           QVariant under) {
    // Two flags are derived: a null parent makes the group primary, and the GRP_ prefix makes it a
    // system group. USR_GRP_1, which has a parent and another prefix, gets N for both.
    insertRow(db, QStringLiteral("account_groups"),
              row({{"company_id", kCompany}, {"group_code", QString::fromUtf8(code)},
                   {"name_en", QString::fromUtf8(name)}, {"name_hi", QString::fromUtf8(name)},
                   {"nature", QString::fromUtf8(nature)}, {"under_group_code", under},
                   {"is_primary", under.isNull() ? QStringLiteral("Y") : QStringLiteral("N")},
                   {"is_system", QString::fromUtf8(code).startsWith(QStringLiteral("GRP_")) ? QStringLiteral("Y") : QStringLiteral("N")}}));
}

void ledger(SqliteDatabase& db, const char* code, const char* name, const char* groupCode,
            double opening) {
    // A positive opening balance is a debit and a negative one a credit, the sign ledgerBalances
    // works with. The PAN and payment terms are the same for all ledgers and are dropped where the
    // version has no such column.
    insertRow(db, QStringLiteral("ledgers"),
              row({{"company_id", kCompany}, {"account_code", QString::fromUtf8(code)},
                   {"name_en", QString::fromUtf8(name)}, {"name_hi", QString::fromUtf8(name)},
                   {"group_code", QString::fromUtf8(groupCode)},
                   {"is_system", QString::fromUtf8(code).startsWith(QStringLiteral("ACC_")) ? QStringLiteral("Y") : QStringLiteral("N")},
                   {"opening_balance", opening}, {"pan_no", QStringLiteral("ABCDE1234F")},
                   {"payment_terms_days", 30}}));
}

qint64 bill(SqliteDatabase& db, const char* type, const char* no, const char* date,
            const char* party, double taxable, double igst) {
    // An igst above 0 makes the bill interstate: customer state 29 against company state 27, and
    // no CGST or SGST. Otherwise each of those two is 9% of the taxable amount, so 1000 gives 90 +
    // 90 and a total of 1180. The total is always taxable * 1.18, so a caller passing igst has to
    // pass 18% of taxable, as S-2 does with 90 on 500.
    const qint64 id = insertRow(
        db, QStringLiteral("invoice_master"),
        row({{"company_id", kCompany}, {"voucher_type", QString::fromUtf8(type)},
             {"invoice_no", QString::fromUtf8(no)}, {"invoice_date", QString::fromUtf8(date)},
             {"account_code", QString::fromUtf8(party)}, {"company_state_code", QStringLiteral("27")},
             {"customer_state_code", igst > 0 ? QStringLiteral("29") : QStringLiteral("27")},
             {"supply_type", QStringLiteral("B2B")}, {"taxable_amount", taxable},
             {"cgst_total", igst > 0 ? 0.0 : taxable * 0.09}, {"sgst_total", igst > 0 ? 0.0 : taxable * 0.09},
             {"igst_total", igst}, {"grand_total", taxable * 1.18},
             {"eway_bill_no", QStringLiteral("EWB1")}}));
    // One line of two pieces at half the taxable amount each, so quantity times rate comes back to
    // the bill's taxable amount.
    insertRow(db, QStringLiteral("invoice_item_entries"),
              row({{"invoice_id", id}, {"item_name", QStringLiteral("Widget")},
                   {"hsn_cd", QStringLiteral("8471")}, {"uqc_code", QStringLiteral("NOS")},
                   {"quantity", 2.0}, {"rate", taxable / 2}, {"gst_rate", 18.0},
                   {"cgst_amount", 0.0}, {"sgst_amount", 0.0}, {"igst_amount", igst}}));
    return id;
}

// For a RECEIPT the money goes into the bank or cash account, for a PAYMENT it comes out. An empty
// bank code is allowed and is counted as cash by ledgerBalances. Before version 8 the table has no
// column for that code, so insertRow drops it.
qint64 payment(SqliteDatabase& db, const char* type, const char* no, const char* party,
               const char* bank, double amount) {
    return insertRow(db, QStringLiteral("payment_voucher_master"),
                     row({{"company_id", kCompany}, {"voucher_type", QString::fromUtf8(type)},
                          {"voucher_no", QString::fromUtf8(no)}, {"voucher_date", QStringLiteral("2024-06-15")},
                          {"account_code", QString::fromUtf8(party)},
                          {"bank_cash_account_code", QString::fromUtf8(bank)}, {"total_amount", amount},
                          {"inst_type", QStringLiteral("CHEQUE")}, {"narration", QStringLiteral("part payment")}}));
}

}  // namespace

// Needs the tables of buildOldSchema for the same version: the version checks below decide which
// tables are written to, and a number too high would name a table that does not exist.
void fillOldRows(SqliteDatabase& db, int version) {
    insertRow(db, QStringLiteral("companies"),
              row({{"id", kCompany}, {"name", QStringLiteral("Test Traders")},
                   {"gstin", QStringLiteral("27ABCDE1234F1Z5")}, {"pan", QStringLiteral("ABCDE1234F")}}));
    // Groups and ledgers in the names and places of the earlier default chart.
    group(db, "GRP_CURRENT_ASSETS", "Current Assets", "asset", QVariant());
    // A parent group is inserted before the groups under it, and the groups before the ledgers
    // that use them.
    group(db, "GRP_SUNDRY_DEBTORS", "Sundry Debtors", "asset", QStringLiteral("GRP_CURRENT_ASSETS"));
    group(db, "GRP_CASH_IN_HAND", "Cash-in-Hand", "asset", QStringLiteral("GRP_CURRENT_ASSETS"));
    group(db, "GRP_BANK_ACCOUNTS", "Bank Accounts", "asset", QStringLiteral("GRP_CURRENT_ASSETS"));
    group(db, "GRP_SALES", "Sales Accounts", "income", QVariant());
    group(db, "GRP_PURCHASE", "Purchase Accounts", "expense", QVariant());
    group(db, "GRP_INDIRECT_INCOME", "Indirect Incomes", "income", QVariant());
    // A user's own group under a system group, which makes the chart three levels deep: Current
    // Assets, Sundry Debtors, Retail Customers.
    group(db, "USR_GRP_1", "Retail Customers", "asset", QStringLiteral("GRP_SUNDRY_DEBTORS"));
    ledger(db, "ACC_CASH", "Cash", "GRP_CASH_IN_HAND", 1000.0);
    ledger(db, "ACC_PRIMARY_BANK", "State Bank", "GRP_BANK_ACCOUNTS", 5000.0);
    ledger(db, "ACC_SALES_LOCAL", "Sales - Local", "GRP_SALES", 0.0);
    // A credit opening balance on a system ledger, so carrying it over with the wrong sign would
    // show up in the balances.
    ledger(db, "ACC_SALES_INTERSTATE", "Sales - Interstate", "GRP_SALES", -75.0);
    ledger(db, "ACC_PURCHASE_LOCAL", "Purchase", "GRP_PURCHASE", 0.0);
    ledger(db, "ACC_ROUND_OFF", "Round Off", "GRP_INDIRECT_INCOME", 0.0);
    ledger(db, "USR_ACC_1", "Mehta Stores", "USR_GRP_1", 500.0);
    // A supplier kept under the debtors group with a credit balance, next to a customer in a group
    // of the user's own.
    ledger(db, "USR_ACC_2", "Gupta Suppliers", "GRP_SUNDRY_DEBTORS", -300.0);
    // The voucher tables start at version 4, so older databases hold just the company, its groups
    // and its ledgers.
    if (version < 4) return;

    // The id is kept because the clearance entry and the extra charge below refer to this bill.
    const qint64 sale = bill(db, "SALE", "S-1", "2024-06-01", "USR_ACC_1", 1000.0, 0.0);
    bill(db, "SALE", "S-2", "2024-06-02", "USR_ACC_1", 500.0, 90.0);
    bill(db, "CREDIT_NOTE", "CN-1", "2024-06-20", "USR_ACC_1", 100.0, 0.0);
    // Before version 8 payments had no bank or cash account of their own.
    const qint64 receipt = payment(db, "RECEIPT", "R-1", "USR_ACC_1", "ACC_PRIMARY_BANK", 400.0);
    payment(db, "PAYMENT", "P-1", "USR_ACC_2", "ACC_CASH", 200.0);
    // The empty account covers a payment that names no bank or cash ledger.
    payment(db, "PAYMENT", "P-2", "USR_ACC_2", "", 25.0);
    // The receipt settles 400 of the 1180 on S-1, so the bill is left partly paid with 780 open.
    insertRow(db, QStringLiteral("payment_clearance_entries"),
              row({{"payment_voucher_id", receipt}, {"clearance_type", QStringLiteral("AGAINST_BILL")},
                   {"against_invoice_id", sale}, {"amount_cleared", 400.0}, {"ref_no", QStringLiteral("S-1")}}));
    // The journal's two entries are equal, 50 debit and 50 credit, so it balances.
    const qint64 journal = insertRow(
        db, QStringLiteral("journal_master"),
        row({{"company_id", kCompany}, {"voucher_no", QStringLiteral("JV-1")},
             {"voucher_date", QStringLiteral("2024-07-01")}, {"narration", QStringLiteral("adjustment")}}));
    insertRow(db, QStringLiteral("journal_entries"),
              row({{"journal_id", journal}, {"account_code", QStringLiteral("USR_ACC_2")},
                   {"entry_type", QStringLiteral("DEBIT")}, {"amount", 50.0}}));
    insertRow(db, QStringLiteral("journal_entries"),
              row({{"journal_id", journal}, {"account_code", QStringLiteral("ACC_SALES_INTERSTATE")},
                   {"entry_type", QStringLiteral("CREDIT")}, {"amount", 50.0}}));
    // Moves 100 from cash to the bank: the debited account gains and the credited one loses.
    insertRow(db, QStringLiteral("contra_voucher_master"),
              row({{"company_id", kCompany}, {"voucher_no", QStringLiteral("C-1")},
                   {"voucher_date", QStringLiteral("2024-07-02")}, {"dr_account_code", QStringLiteral("ACC_PRIMARY_BANK")},
                   {"cr_account_code", QStringLiteral("ACC_CASH")}, {"total_amount", 100.0}}));
    // The version numbers from here on are those at which kTables creates the tables, and the two
    // have to agree.
    if (version >= 12) {
        insertRow(db, QStringLiteral("bank_reconciliation_status"),
                  row({{"company_id", kCompany}, {"bank_account_code", QStringLiteral("ACC_PRIMARY_BANK")},
                       {"src_table", QStringLiteral("PAYMENT")}, {"src_id", receipt},
                       {"clr_date", QStringLiteral("2024-06-18")}}));
    }
    if (version >= 15) {
        // The bill of 500 equals the opening balance of USR_ACC_1, so the bill list and the ledger
        // agree.
        insertRow(db, QStringLiteral("opening_balance_bills"),
                  row({{"company_id", kCompany}, {"account_code", QStringLiteral("USR_ACC_1")},
                       {"bill_ref", QStringLiteral("OB-1")}, {"bill_date", QStringLiteral("2024-03-31")},
                       {"amount", 500.0}}));
    }
    if (version >= 19) {
        insertRow(db, QStringLiteral("invoice_extra_charges"),
                  row({{"invoice_id", sale}, {"account_code", QStringLiteral("ACC_ROUND_OFF")},
                       {"description", QStringLiteral("rounding")}, {"amount", 0.4}}));
    }
    if (version >= 20) {
        insertRow(db, QStringLiteral("financial_years"),
                  row({{"company_id", kCompany}, {"fy_start_year", 2024},
                       {"start_date", QStringLiteral("2024-04-01")}, {"end_date", QStringLiteral("2025-03-31")},
                       {"is_active", 1}}));
    }
    if (version >= 22) {
        // record_key came in version 25, so from 22 to 24 the row is stored without it.
        insertRow(db, QStringLiteral("sync_log"),
                  row({{"batch_id", QStringLiteral("b-1")}, {"table_name", QStringLiteral("ledgers")},
                       {"record_key", QStringLiteral("USR_ACC_1")}, {"operation", QStringLiteral("INSERT")},
                       {"company_id", kCompany}, {"created_at", QStringLiteral("2024-06-01 10:00:00")}}));
    }
    if (version >= 31) {
        // No side is given here, so from version 37 the column's default MAIN applies. The line
        // below names BANK, which is stored from 37 on and dropped before that.
        insertRow(db, QStringLiteral("payment_voucher_extra_lines"),
                  row({{"payment_voucher_id", receipt}, {"account_code", QStringLiteral("USR_ACC_2")},
                       {"amount", 30.0}}));
        insertRow(db, QStringLiteral("payment_voucher_extra_lines"),
                  row({{"payment_voucher_id", receipt}, {"account_code", QStringLiteral("ACC_CASH")},
                       {"amount", 5.0}, {"line_side", QStringLiteral("BANK")}}));
    }
}

// Debits add and credits subtract, starting from the opening balances. Journals, contra vouchers
// and payment headers are posted; bills, extra charges and extra payment lines are not. With the
// rows of fillOldRows from version 8 on, ACC_CASH is 1000 - 100 - 200 - 25 = 675 and
// ACC_PRIMARY_BANK is 5000 + 100 + 400 = 5500. At versions 4 to 7 the receipt counts as cash too,
// which gives 1075 and 5100.
std::map<QString, double> ledgerBalances(SqliteDatabase& db, const QString& companyId) {
    std::map<QString, double> balance;
    for (const QVariantMap& r : db.query(QStringLiteral("SELECT account_code, opening_balance FROM "
                                                        "ledgers WHERE company_id = ?"),
                                         {companyId}))
        balance[r.value(QStringLiteral("account_code")).toString()] +=
            r.value(QStringLiteral("opening_balance")).toDouble();
    // A code with no ledger row gets an entry starting at 0, so the map can hold accounts the
    // ledgers table does not have.
    auto post = [&balance](const QString& code, double amount) { balance[code] += amount; };
    // Below version 4 there are no voucher tables, and a query on them would fail; the opening
    // balances are then the whole result.
    if (db.tableExists(QStringLiteral("journal_entries"))) {
        // The company is taken from the journal's header, so the entries are joined to it.
        for (const QVariantMap& r : db.query(
                 QStringLiteral("SELECT je.account_code AS a, je.entry_type AS t, je.amount AS x "
                                "FROM journal_entries je JOIN journal_master jm ON jm.id = "
                                "je.journal_id WHERE jm.company_id = ?"),
                 {companyId})) {
            const double x = r.value(QStringLiteral("x")).toDouble();
            // Any entry type other than DEBIT counts as a credit.
            post(r.value(QStringLiteral("a")).toString(),
                 r.value(QStringLiteral("t")).toString() == QLatin1String("DEBIT") ? x : -x);
        }
    }
    if (db.tableExists(QStringLiteral("contra_voucher_master"))) {
        for (const QVariantMap& r : db.query(QStringLiteral("SELECT dr_account_code AS d, "
                                                            "cr_account_code AS c, total_amount AS x "
                                                            "FROM contra_voucher_master WHERE "
                                                            "company_id = ?"),
                                             {companyId})) {
            const double x = r.value(QStringLiteral("x")).toDouble();
            post(r.value(QStringLiteral("d")).toString(), x);
            post(r.value(QStringLiteral("c")).toString(), -x);
        }
    }
    if (db.tableExists(QStringLiteral("payment_voucher_master"))) {
        // Naming a column the table lacks would fail the query, so an older layout selects NULL
        // under the same alias and the loop can treat both alike.
        const bool hasBank = db.tableColumns(QStringLiteral("payment_voucher_master"))
                                 .contains(QStringLiteral("bank_cash_account_code"));
        for (const QVariantMap& r : db.query(
                 QStringLiteral("SELECT voucher_type AS t, account_code AS a, ") +
                     (hasBank ? QStringLiteral("bank_cash_account_code") : QStringLiteral("NULL")) +
                     QStringLiteral(" AS b, total_amount AS x FROM payment_voucher_master WHERE "
                                    "company_id = ?"),
                 {companyId})) {
            QString bank = r.value(QStringLiteral("b")).toString();
            // A missing column, a NULL and an empty code all end up here and are posted to cash,
            // so P-2 takes its 25 from ACC_CASH.
            if (bank.isEmpty()) bank = QStringLiteral("ACC_CASH");
            const double x = r.value(QStringLiteral("x")).toDouble();
            // Every other voucher type is treated as a payment.
            const bool receipt = r.value(QStringLiteral("t")).toString() == QLatin1String("RECEIPT");
            // The two postings have opposite signs, so a voucher adds nothing to the sum of all
            // balances. Receipt R-1 takes 400 off USR_ACC_1, leaving 100 of its opening 500.
            post(r.value(QStringLiteral("a")).toString(), receipt ? -x : x);
            post(bank, receipt ? x : -x);
        }
    }
    return balance;
}

}  // namespace orvanta::test
