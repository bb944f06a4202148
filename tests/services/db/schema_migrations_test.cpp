/*
 * Builds company databases as earlier schema versions left them, or damages a current one by hand,
 * runs the upgrade or the repair on them and checks what comes out. Row values, ledger balances
 * and group codes are read before the run and compared afterwards, and the resulting schema is
 * compared with that of a newly made company database. Only the tests that work on a file go
 * through DatabaseHelper; the others hold their database themselves and call the steps or the
 * repair directly, which lets them inject a failure or leave out a stage. Captured debug lines are
 * part of the checked result, so the wording of those messages matters here.
 */
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fakes/company_db.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/migration_steps.h"
#include "services/db/old_schema_fixture.h"
#include "services/db/schema_catalogue.h"
#include "services/db/ledger_indexes.h"
#include "services/reports/ledger_month_totals.h"
#include "services/db/schema_migrations.h"
#include "services/db/schema_repair.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

namespace {

// The hand-written SQL further down spells this id out as a literal, so a change here has to be
// made there too.
const QString kCompany = QStringLiteral("OVCOMP001");

// Keeps the lines in the order they were logged. Callers expecting silence compare the result with
// an empty list, so a failing test prints the unexpected messages themselves.
QStringList matching(const test::DebugCapture& capture, const QString& prefix) {
    QStringList out;
    for (const QString& line : capture.lines())
        if (line.startsWith(prefix)) out << line;
    return out;
}

// The upgrade as the open runs it, on a database the test holds: one exclusive transaction,
// the steps, the repair, then version 40.
void upgradeLikeTheOpen(SqliteDatabase& db) {
    SqlTransaction tx(db, TransactionMode::Exclusive);
    // The starting version is the one stored in the database, which is why buildOldSchema has to
    // stamp it before this is called.
    SchemaMigrations::upgrade(db, db.userVersion());
    SchemaMigrations::repair(db);
    db.setUserVersion(40);
    tx.commit();
}

// Each table's columns by name (an upgrade appends the columns it adds, so positions differ)
// with type, NOT NULL, default and primary-key place; its references (foreign_key_list) and its
// indexes (index_list: uniqueness, origin, partial, columns): what a statement can rely on.
struct Signature {
    // Keyed by table; each entry starts with the column name and a space, as in "pan TEXT DEFAULT
    // - PK " followed by the key place. expectSameSchemaAsNew relies on that beginning to
    // recognise a column, so the name must stay first.
    std::map<QString, std::set<QString>> columns;
    std::set<QString> references;
    std::set<QString> indexes;
    // Compares the three members in full; the repair test uses it to show that a second run
    // changed nothing.
    bool operator==(const Signature&) const = default;
};

// Reduces a schema to sets of strings, so that two databases built along different routes compare
// equal whatever order their columns, references and indexes were made in. Views and triggers are
// not looked at, and of a partial index only the flag is kept, not its condition.
Signature signatureOf(SqliteDatabase& db) {
    Signature s;
    const SchemaCatalogue catalogue = SchemaCatalogue::read(db);
    for (const CatalogueObject& o : catalogue.objects()) {
        if (o.type != QLatin1String("table")) continue;
        // Made by every open, outside the versioned schema.
        if (o.name == QLatin1String("fy_change_snapshots")) continue;
        if (LedgerMonthTotals::tableNames().contains(o.name)) continue;
        // A dash stands for a column that has no default, so gaining or losing a default changes
        // the entry just as a new type would.
        for (const CatalogueColumn& c : o.columns)
            s.columns[o.name].insert(c.name + QLatin1Char(' ') + c.type +
                                     (c.notNull ? QStringLiteral(" NOT NULL") : QString()) +
                                     QStringLiteral(" DEFAULT ") +
                                     (c.defaultSql.isValid() ? c.defaultSql.toString()
                                                             : QStringLiteral("-")) +
                                     QStringLiteral(" PK ") + QString::number(c.primaryKeyIndex));
        // The names in double quotes are SQL keywords and would not parse bare as column names. A
        // reference over several columns gives one row for each column pair, and its number is
        // left out of the entry because it depends on the order of declaration.
        for (const QVariantMap& fk : db.query(QStringLiteral(
                 "SELECT \"from\", \"table\", \"to\", on_update, on_delete, \"match\" FROM "
                 "pragma_foreign_key_list(?) ORDER BY id, seq"),
                 {o.name})) {
            s.references.insert(o.name + QLatin1Char('.') + fk.value(QStringLiteral("from")).toString() +
                                QStringLiteral(" -> ") + fk.value(QStringLiteral("table")).toString() +
                                QLatin1Char('.') + fk.value(QStringLiteral("to")).toString() +
                                QStringLiteral(" update ") + fk.value(QStringLiteral("on_update")).toString() +
                                QStringLiteral(" delete ") + fk.value(QStringLiteral("on_delete")).toString() +
                                QStringLiteral(" match ") + fk.value(QStringLiteral("match")).toString());
        }
        // Origin tells how SQLite came by the index: c for CREATE INDEX, u for a UNIQUE clause, pk
        // for a primary key. A UNIQUE clause replaced by a separate unique index therefore shows
        // up as a difference.
        for (const QVariantMap& ix : db.query(QStringLiteral("SELECT name, \"unique\", origin, partial "
                                                             "FROM pragma_index_list(?)"),
                                              {o.name})) {
            QString name = ix.value(QStringLiteral("name")).toString();
            // The ledger engine's own indexes come with every open, outside the schema.
            if (LedgerIndexes::names().contains(name)) continue;
            // Unlike table columns, the columns of an index keep their order here, because an
            // index on (a, b) serves other lookups than one on (b, a).
            QStringList cols;
            for (const QVariantMap& c : db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) "
                                                                "ORDER BY seqno"),
                                                 {name}))
                cols << c.value(QStringLiteral("name")).toString();
            // SQLite numbers the indexes of UNIQUE and PRIMARY KEY clauses in creation order.
            if (name.startsWith(QLatin1String("sqlite_autoindex_"))) name = QStringLiteral("auto");
            // A UNIQUE (a, b) clause on table t gives "t|auto|1|u|0|a,b". With the number gone
            // from the automatic name, only the columns and flags tell such indexes apart.
            s.indexes.insert(o.name + QLatin1Char('|') + name + QLatin1Char('|') +
                             ix.value(QStringLiteral("unique")).toString() + QLatin1Char('|') +
                             ix.value(QStringLiteral("origin")).toString() + QLatin1Char('|') +
                             ix.value(QStringLiteral("partial")).toString() + QLatin1Char('|') +
                             cols.join(QLatin1Char(',')));
        }
    }
    return s;
}

// One-sided: returns what a has and b lacks, so a full comparison needs a call in each direction.
// A column whose type changed turns up in both, once in its wanted and once in its actual form.
std::set<QString> diff(const Signature& a, const Signature& b) {
    std::set<QString> out;
    // The table is looked up with count before at, which throws for an absent key. A table that b
    // lacks altogether is thus reported column by column.
    for (const auto& [t, cols] : a.columns)
        for (const QString& c : cols)
            if (!b.columns.count(t) || !b.columns.at(t).count(c)) out.insert(t + QLatin1Char('.') + c);
    for (const QString& r : a.references)
        if (!b.references.count(r)) out.insert(r);
    for (const QString& i : a.indexes)
        if (!b.indexes.count(i)) out.insert(i);
    return out;
}

// `looserColumn` ("table.column") may differ in its NOT NULL and default: a column that the
// repair had to add to a table whose rebuild failed (SQLite adds NOT NULL only with a default).
void expectSameSchemaAsNew(SqliteDatabase& db, const QString& looserColumn = QString()) {
    // The yardstick is made anew by the current code at each call, so a schema change needs no
    // expected listing to be updated here.
    auto fresh = test::newCompanyDatabase();
    const Signature want = signatureOf(*fresh);
    const Signature got = signatureOf(db);
    // The added space ends the column name; without it a column whose name merely begins with the
    // excused one would be excused as well.
    auto known = [&looserColumn](const QString& d) {
        return !looserColumn.isEmpty() && d.startsWith(looserColumn + QLatin1Char(' '));
    };
    // ADD_FAILURE does not stop the test, so one run lists all the differences instead of the
    // first.
    for (const QString& d : diff(want, got))
        if (!known(d)) ADD_FAILURE() << "missing: " << d.toStdString();
    for (const QString& d : diff(got, want))
        if (!known(d)) ADD_FAILURE() << "extra: " << d.toStdString();
}

// Every row of the tables the upgrade must not touch, by table and rowid.
using Rows = std::map<QString, std::map<qint64, QVariantMap>>;
// Ledgers and account groups are left out on purpose: the upgrade renames, merges and seeds them,
// so the tests check those by separate queries.
const QStringList kKeptTables = {
    QStringLiteral("companies"), QStringLiteral("invoice_master"), QStringLiteral("invoice_item_entries"),
    QStringLiteral("invoice_extra_charges"), QStringLiteral("payment_voucher_master"),
    QStringLiteral("payment_clearance_entries"), QStringLiteral("payment_voucher_extra_lines"),
    QStringLiteral("journal_master"), QStringLiteral("journal_entries"),
    QStringLiteral("contra_voucher_master"), QStringLiteral("bank_reconciliation_status"),
    QStringLiteral("opening_balance_bills"), QStringLiteral("financial_years"), QStringLiteral("sync_log")};

// Reads the listed tables into memory, so the copy outlives the connection it came from and can be
// held against a later state of the same file.
Rows snapshot(SqliteDatabase& db) {
    Rows rows;
    for (const QString& t : kKeptTables) {
        // A table that the old version did not have gets no entry, and the comparison, which walks
        // the earlier snapshot, then asks nothing of it.
        if (!db.tableExists(t)) continue;
        // The entry is made even when the table holds no rows, so an empty table must still exist
        // after the upgrade.
        auto& table = rows[t];
        // The alias matters: where id is an INTEGER PRIMARY KEY it is the rowid itself, and SQLite
        // would report the plain rowid column under the name id. The loop takes each row by value
        // because the next line changes it.
        for (QVariantMap r : db.query(QStringLiteral("SELECT rowid AS rowid_, * FROM ") + t)) {
            // Taking the alias out leaves only the table's real columns for the value comparison.
            const qint64 id = r.take(QStringLiteral("rowid_")).toLongLong();
            table[id] = r;
        }
    }
    return rows;
}

// The ledger that a ledger's entries stand on after the upgrade: the interstate ledgers fold
// into the local ones at version 35.
QString successor(const QString& code, int fromVersion) {
    // A file that starts at 35 or later is past the merge, so its codes are expected unchanged:
    // ACC_SALES_INTERSTATE becomes ACC_SALES_LOCAL from version 20 but stays itself from version
    // 37.
    if (fromVersion >= 35) return code;
    if (code == QLatin1String("ACC_SALES_INTERSTATE")) return QStringLiteral("ACC_SALES_LOCAL");
    if (code == QLatin1String("ACC_PURCHASE_INTERSTATE")) return QStringLiteral("ACC_PURCHASE_LOCAL");
    return code;
}

// The parameter is the schema version the database starts from.
class UpgradeFromVersion : public ::testing::TestWithParam<int> {};

// Writes an old file, records its rows, balances and groups, closes it, and then opens it the way
// the program does. The checks under a version condition cover what particular steps leave behind,
// and run only for databases old enough to pass through those steps.
TEST_P(UpgradeFromVersion, EndsWithTheNewSchemaAndKeepsEveryRowAndBalance) {
    const int version = GetParam();
    test::DbTestEnv env;
    // A real file is needed because the open takes a path, and because an in-memory SQLite
    // database cannot be in WAL mode, which is checked below.
    const QString file = env.path(QStringLiteral("company.db"));
    Rows before;
    std::map<QString, double> balancesBefore;
    QStringList groupsBefore;
    {
        // The inner block closes this connection before the file is opened again; the upgrade
        // wants the database to itself. What has to survive the block is declared outside it.
        SqliteDatabase old(file);
        test::buildOldSchema(old, version);
        test::fillOldRows(old, version);
        before = snapshot(old);
        balancesBefore = test::ledgerBalances(old, kCompany);
        for (const QVariantMap& r : old.query(QStringLiteral("SELECT group_code FROM account_groups")))
            groupsBefore << r.value(QStringLiteral("group_code")).toString();
    }

    // The capture has to exist before the open, since the upgrade's messages are logged during it.
    test::DebugCapture capture;
    const auto opened = DatabaseHelper::instance().openDatabase(file);
    SqliteDatabase& db = *opened;
    EXPECT_EQ(matching(capture, QStringLiteral("Upgrade error")), QStringList());
    EXPECT_EQ(db.userVersion(), 40);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("wal"));
    expectSameSchemaAsNew(db);

    // Rows keep every value they had; only the merged ledger codes are re-pointed and payments
    // stored without a bank or cash account are on ACC_CASH.
    const Rows after = snapshot(db);
    // Walks the earlier snapshot, not the later one, so tables, rows and columns that the upgrade
    // added are not mistaken for changes. The ASSERT guards the calls to at that follow.
    for (const auto& [table, rows] : before) {
        ASSERT_TRUE(after.count(table)) << table.toStdString();
        // Step 38 adds clearing rows; every other table keeps its number of rows.
        if (table != QLatin1String("bank_reconciliation_status")) {
            EXPECT_EQ(after.at(table).size(), rows.size()) << table.toStdString();
        }
        for (const auto& [id, values] : rows) {
            ASSERT_TRUE(after.at(table).count(id)) << table.toStdString() << " " << id;
            const QVariantMap& now = after.at(table).at(id);
            // Only the columns the row had before are compared. A column that the upgrade lost
            // reads as an empty text afterwards and fails if it had held a value.
            for (auto it = values.begin(); it != values.end(); ++it) {
                QVariant expected = it.value();
                // The suffix also covers bank_cash_account_code, so such a value passes through
                // this rule and the next. Null values are left alone here, which lets the next
                // rule still see them as empty.
                if (it.key().endsWith(QLatin1String("account_code")) && !expected.isNull())
                    expected = successor(expected.toString(), version);
                if (table == QLatin1String("payment_voucher_master") &&
                    it.key() == QLatin1String("bank_cash_account_code") && version < 18 &&
                    expected.toString().isEmpty())
                    expected = QStringLiteral("ACC_CASH");
                // Compared as text, so a number that moved between an integer and a real column
                // still matches; null and empty text count as equal too.
                EXPECT_EQ(now.value(it.key()).toString(), expected.toString())
                    << table.toStdString() << " " << id << " " << it.key().toStdString();
            }
        }
    }
    if (version >= 4 && version < 8) {
        // R-1, P-1 and P-2 (ids 1 to 3) had no bank or cash account before version 8.
        const QStringList notes = matching(capture, QStringLiteral("Upgrade version 18: payments"));
        // ASSERT, because front needs an element. The ids close the message, so matching its end
        // also rules out a fourth payment in the list.
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.front().endsWith(QStringLiteral("ids 1, 2, 3"))) << notes.front().toStdString();
    }

    // Opening + debits - credits of every account is unchanged (the interstate sales ledger's
    // now stands on the local one).
    std::map<QString, double> expected;
    // Adds rather than assigns because two old codes can share a successor: -1000 on the
    // interstate and -500 on the local sales ledger must come to -1500 on the local one.
    for (const auto& [code, amount] : balancesBefore) expected[successor(code, version)] += amount;
    const auto balancesAfter = test::ledgerBalances(db, kCompany);
    // The tolerance allows for rounding in sums of doubles, which may be added in another order
    // after the upgrade.
    for (const auto& [code, amount] : expected) {
        ASSERT_TRUE(balancesAfter.count(code)) << code.toStdString();
        EXPECT_NEAR(balancesAfter.at(code), amount, 0.001) << code.toStdString();
    }
    // Seeding and renaming may add groups or change their names, but no group code that was in the
    // file may vanish, since ledgers refer to groups by code.
    for (const QString& g : groupsBefore) {
        EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE group_code = ?"), {g})
                        .has_value());
    }

    // The chart ends as the merges leave it.
    if (version < 35) {
        EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE account_code = ?"),
                               {QStringLiteral("ACC_SALES_INTERSTATE")}).has_value());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name_en FROM ledgers WHERE account_code = "
                                           "'ACC_SALES_LOCAL'"))->toString(),
                  QStringLiteral("Sales"));
    }
    if (version < 36) {
        // The 92 default ledgers besides the company's bank; the return ledgers that steps 9
        // and 14 once seeded are retired again, unused.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ledgers WHERE account_code LIKE "
                                           "'ACC~_%' ESCAPE '~' AND account_code <> "
                                           "'ACC_PRIMARY_BANK'"))->toInt(),
                  92);
        // In LIKE a bare underscore matches any one character; escaped with ~ it is literal, so
        // only codes that begin with GRP_ are counted. The ledger count above does the same, and
        // codes such as USR_ACC_1 stay out of it.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM account_groups WHERE group_code "
                                           "LIKE 'GRP~_%' ESCAPE '~'"))->toInt(),
                  33);
        // Joining name and parent lets one check cover both. A null in either makes the whole
        // expression null, which reads as empty text and fails.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name_en || '|' || under_group_code FROM "
                                           "account_groups WHERE group_code = 'GRP_SALES'"))->toString(),
                  QStringLiteral("Sale|GRP_REVENUE"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name_en || '|' || group_code FROM ledgers WHERE "
                                           "account_code = 'ACC_ROUND_OFF'"))->toString(),
                  QStringLiteral("Rounded Off|GRP_INDIRECT_EXPENSE"));
        for (const char* code : {"ACC_OFFICE_RENT", "ACC_COMMISSION_SALES", "ACC_INTEREST_PAID"}) {
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT is_system FROM ledgers WHERE account_code = ?"),
                                {QString::fromUtf8(code)})->toString(),
                      QStringLiteral("Y")) << code;
        }
    }
    // All default banks are gathered into one text, so a second default would show as a comma list
    // and none at all as empty text; both fail.
    if (version < 24) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(account_code) FROM ledgers WHERE "
                                           "is_default_bank = 1"))->toString(),
                  QStringLiteral("ACC_PRIMARY_BANK"));
    }
    if (version < 17) {
        // Seeded by step 17 as "Stock-in-Hand", renamed by step 36.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT name_en FROM ledgers WHERE account_code = "
                                           "'ACC_STOCK_IN_HAND'"))->toString(),
                  QStringLiteral("Stock"));
    }
    // Of the starting versions listed below, only 37 falls in this range, so removing it there
    // would leave this check without a run.
    if (version >= 31 && version < 38) {
        // The cleared receipt's party-side extra line is cleared with it; its bank line is not.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(src_table || ':' || src_id || ':' || "
                                           "clr_date) FROM bank_reconciliation_status WHERE src_table "
                                           "= 'PAYMENT_LINE'"))->toString(),
                  QStringLiteral("PAYMENT_LINE:1:2024-06-18"));
    }

    // The rebuilt tables' children still name them.
    for (const char* child : {"invoice_item_entries", "invoice_extra_charges",
                              "payment_clearance_entries", "payment_voucher_extra_lines"}) {
        // Renaming a table in SQLite can also rewrite the references that other tables hold to it.
        // A rebuild that moves its parent aside could so leave a child pointing at a working table
        // such as payment_voucher_master_old_v17, which would show in the child's stored CREATE
        // text.
        const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                                      {QString::fromUtf8(child)})->toString();
        EXPECT_FALSE(sql.contains(QStringLiteral("_old_"))) << sql.toStdString();
        EXPECT_TRUE(db.query(QStringLiteral("PRAGMA foreign_key_check(") + QString::fromUtf8(child) +
                             QLatin1Char(')')).empty()) << child;
    }
}

// The values sit around the steps that need care: 4 is the first version with vouchers, 5 and 17
// are the last before the rebuilds of steps 6 and 18, and 39 has a single step to go. The version
// conditions in the test decide which extra checks a newly added value gets.
INSTANTIATE_TEST_SUITE_P(OldVersions, UpgradeFromVersion,
                         ::testing::Values(1, 4, 5, 8, 10, 17, 18, 20, 28, 29, 30, 37, 39));

// Each case adds a column before the upgrade gets to add it, so that statement meets a column
// already there. The other columns due from the upgrade must arrive all the same, and no error may
// be logged.
TEST(SchemaMigrations, AColumnThatExistsDoesNotStopTheRestOfItsStep) {
    struct Case {
        int version;
        const char* existing;  // ALTER TABLE ... ADD COLUMN ... run on the fixture
        // The table whose columns are checked, not always the altered one: the first case changes
        // companies and then looks for record_key in sync_log.
        const char* table;
        QStringList expected;
    };
    const Case cases[] = {
        {24, "ALTER TABLE companies ADD COLUMN pan TEXT", "sync_log", {QStringLiteral("record_key")}},
        {24, "ALTER TABLE companies ADD COLUMN pan TEXT", "companies",
         {QStringLiteral("pan"), QStringLiteral("street"), QStringLiteral("show_msme_number")}},
        {29, "ALTER TABLE journal_master ADD COLUMN party_bill_no TEXT", "journal_master",
         {QStringLiteral("party_bill_no"), QStringLiteral("tds_against_invoice_id"),
          QStringLiteral("tds_against_journal_id")}},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps the columns added by one from hiding a failure in the
        // next.
        SqliteDatabase db(QStringLiteral(":memory:"));
        test::buildOldSchema(db, c.version);
        db.executeScript(QString::fromUtf8(c.existing));
        test::DebugCapture capture;
        // Only the steps, without the repair that would add missing columns anyway.
        SqlTransaction tx(db, TransactionMode::Exclusive);
        MigrationSteps::upgrade(db, c.version);
        tx.commit();
        EXPECT_EQ(matching(capture, QStringLiteral("Upgrade error")), QStringList()) << c.existing;
        const QStringList columns = db.tableColumns(QString::fromUtf8(c.table));
        for (const QString& col : c.expected) EXPECT_TRUE(columns.contains(col)) << col.toStdString();
    }
}

// Makes the statement that copies rows back during a table rebuild fail, then lets the rest of the
// upgrade run. The error must be logged once, under its step, while rows and balances come through
// and the schema still ends as a new one.
TEST(SchemaMigrations, AFailingCopyInARebuildKeepsEveryRow) {
    test::DbTestEnv env;
    // The step is the one right after the starting version (17 leads to 18, 5 to 6), and the
    // working name is the table that holds the rows during that step's rebuild.
    struct Case {
        int version;
        const char* table;
        const char* working;
        int step;
    };
    const Case cases[] = {{17, "payment_voucher_master", "payment_voucher_master_old_v17", 18},
                          {5, "invoice_master", "invoice_master_old_v5", 6}};
    for (const Case& c : cases) {
        SqliteDatabase db(QStringLiteral(":memory:"));
        test::buildOldSchema(db, c.version);
        test::fillOldRows(db, c.version);
        const QString table = QString::fromUtf8(c.table);
        // Ordered by id because the rows are compared by position afterwards.
        const auto rowsBefore = db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
        const auto balancesBefore = test::ledgerBalances(db, kCompany);
        // The closing quote is part of the prefix, so an insert into a table whose name merely
        // begins the same, as the working table's does, is not matched.
        const QString copy = QStringLiteral("INSERT INTO \"") + table + QLatin1Char('"');
        // The hook sees the text of a statement and returns the error to fail it with, or an empty
        // string to let it run. Both conditions are needed: the statement must write to the live
        // table and also name the working one, so ordinary inserts into the live table go through.
        db.setFailureHook([copy, working = QString::fromUtf8(c.working)](const QString& sql) {
            return sql.startsWith(copy) && sql.contains(working) ? QStringLiteral("disk I/O error")
                                                                 : QString();
        });
        test::DebugCapture capture;
        upgradeLikeTheOpen(db);
        // Taken out before the checks, so that they run on a database that behaves normally.
        db.setFailureHook({});

        // The full list is compared, so a second error logged under the same step would fail as
        // well as a missing one.
        EXPECT_EQ(matching(capture, QStringLiteral("Upgrade error version ") + QString::number(c.step)),
                  QStringList{QStringLiteral("Upgrade error version ") + QString::number(c.step) +
                              QStringLiteral(": disk I/O error")});
        EXPECT_FALSE(db.tableExists(QString::fromUtf8(c.working)));
        const auto rowsAfter = db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
        ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
        for (size_t i = 0; i < rowsBefore.size(); ++i) {
            for (auto it = rowsBefore[i].begin(); it != rowsBefore[i].end(); ++it) {
                // Account codes may rightly change on the way, through the merge of the interstate
                // ledgers or the move to ACC_CASH, so they are left out here.
                if (it.key().endsWith(QLatin1String("account_code"))) continue;
                EXPECT_EQ(rowsAfter[i].value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        const auto balancesAfter = test::ledgerBalances(db, kCompany);
        // USR_ACC_1 is not among the merged codes, so its balance can be compared directly,
        // without successor.
        EXPECT_NEAR(balancesAfter.at(QStringLiteral("USR_ACC_1")),
                    balancesBefore.at(QStringLiteral("USR_ACC_1")), 0.001);
        // The payments kept their old table, to which the repair added the bank column.
        expectSameSchemaAsNew(db, c.version == 17
                                      ? QStringLiteral("payment_voucher_master.bank_cash_account_code")
                                      : QString());
    }
}

TEST(SchemaMigrations, VoucherTablesOfTheEarliestLayoutBringTheirRowsIntoTheCurrentOne) {
    test::DbTestEnv env;
    SqliteDatabase db(QStringLiteral(":memory:"));
    // Version 3 comes before the version that brought vouchers, so the script below can create
    // these tables in their early, narrower form without meeting existing ones.
    test::buildOldSchema(db, 3);
    db.executeScript(QStringLiteral(
        "CREATE TABLE invoice_master (id INTEGER PRIMARY KEY, company_id TEXT, voucher_type TEXT, "
        "invoice_no TEXT, invoice_date TEXT, account_code TEXT, company_state_code TEXT, "
        "customer_state_code TEXT, supply_type TEXT, taxable_amount REAL, cgst_total REAL, "
        "sgst_total REAL, igst_total REAL, grand_total REAL);"
        "INSERT INTO invoice_master VALUES (7, 'OVCOMP001', 'SALE', 'S-7', '2023-05-01', "
        "'USR_ACC_1', '27', '27', 'B2B', 100, 9, 9, 0, 118);"
        "CREATE TABLE payment_voucher_master (id INTEGER PRIMARY KEY, company_id TEXT, "
        "voucher_type TEXT, voucher_no TEXT, voucher_date TEXT, account_code TEXT, total_amount "
        "REAL);"
        "INSERT INTO payment_voucher_master VALUES (4, 'OVCOMP001', 'RECEIPT', 'R-4', "
        "'2023-05-02', 'USR_ACC_1', 118);"));
    test::DebugCapture capture;
    upgradeLikeTheOpen(db);
    EXPECT_EQ(matching(capture, QStringLiteral("Upgrade error")), QStringList());
    // The early payment table has no bank or cash column at all, so step 4 has to report that it
    // chose an account for the receipt.
    EXPECT_EQ(matching(capture, QStringLiteral("Upgrade version 4: payments")).size(), 1);
    // The amount reads 118.0 because SQLite writes a REAL with its decimal point when joining it
    // to text. The early table had no payment_status, so UNPAID is a value that the upgrade
    // supplied.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT invoice_no || '|' || grand_total || '|' || "
                                       "payment_status FROM invoice_master WHERE id = 7"))->toString(),
              QStringLiteral("S-7|118.0|UNPAID"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT voucher_no || '|' || bank_cash_account_code FROM "
                                       "payment_voucher_master WHERE id = 4"))->toString(),
              QStringLiteral("R-4|ACC_CASH"));
    EXPECT_FALSE(db.tableExists(QStringLiteral("invoice_master_pre_v4")));
    expectSameSchemaAsNew(db);
}

// The database has tables but no rows, as fillOldRows is not called. Steps that seed default
// ledgers and groups do so for existing companies and must add nothing here.
TEST(SchemaMigrations, ADatabaseWithoutCompaniesGetsNoSeededRows) {
    test::DbTestEnv env;
    SqliteDatabase db(QStringLiteral(":memory:"));
    test::buildOldSchema(db, 1);
    test::DebugCapture capture;
    upgradeLikeTheOpen(db);
    EXPECT_EQ(matching(capture, QStringLiteral("Upgrade error")), QStringList());
    // Neither count can be negative, so a sum of 0 proves that both tables are empty.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM ledgers) + (SELECT COUNT(*) "
                                       "FROM account_groups)"))->toInt(), 0);
}

TEST(SchemaRepair, AFileAtVersion40GetsItsMissingColumnsAndStrandedPayments) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    // A file an older build stamped 40 after skipped statements, with payments left in the
    // working table of a rebuild whose copy failed.
    db->executeScript(QStringLiteral("ALTER TABLE sync_log DROP COLUMN record_key; "
                                     "DROP INDEX idx_invoice_snapshot_series; "
                                     "ALTER TABLE invoice_master DROP COLUMN company_snapshot_json; "
                                     "ALTER TABLE invoice_item_entries DROP COLUMN item_description;"));
    // This live payment has a twin in the working table below, so the repair must recognise it and
    // not bring it in a second time.
    test::insertRow(*db, QStringLiteral("payment_voucher_master"),
                    {{QStringLiteral("id"), 1}, {QStringLiteral("company_id"), kCompany},
                     {QStringLiteral("voucher_type"), QStringLiteral("RECEIPT")},
                     {QStringLiteral("voucher_no"), QStringLiteral("R-1")},
                     {QStringLiteral("voucher_date"), QStringLiteral("2024-06-01")},
                     {QStringLiteral("account_code"), QStringLiteral("USR_ACC_1")},
                     {QStringLiteral("bank_cash_account_code"), QStringLiteral("ACC_PRIMARY_BANK")},
                     {QStringLiteral("total_amount"), 10.0}});
    // The three rows stand for three cases: 1 is already live, 2 is missing and has no bank or
    // cash account, 3 is missing but has one. Only row 2 needs an account chosen for it.
    db->executeScript(QStringLiteral(
        "CREATE TABLE payment_voucher_master_old_v17 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "company_id TEXT NOT NULL, voucher_type TEXT NOT NULL, voucher_no TEXT NOT NULL, "
        "voucher_date TEXT NOT NULL, account_code TEXT NOT NULL, total_amount REAL NOT NULL, "
        "narration TEXT, is_cancelled INTEGER NOT NULL DEFAULT 0, inst_type TEXT, inst_no TEXT, "
        "bank_name TEXT, bank_cash_account_code TEXT);"
        "INSERT INTO payment_voucher_master_old_v17 (id, company_id, voucher_type, voucher_no, "
        "voucher_date, account_code, total_amount, bank_cash_account_code) VALUES "
        "(1, 'OVCOMP001', 'RECEIPT', 'R-1', '2024-06-01', 'USR_ACC_1', 10, 'ACC_PRIMARY_BANK'), "
        "(2, 'OVCOMP001', 'PAYMENT', 'P-1', '2024-06-02', 'USR_ACC_2', 20, NULL), "
        "(3, 'OVCOMP001', 'PAYMENT', 'P-2', '2024-06-03', 'USR_ACC_2', 30, 'ACC_CASH');"));

    test::DebugCapture capture;
    // Called directly, because a file already at version 40 has no upgrade steps left to run.
    SchemaRepair::run(*db);

    expectSameSchemaAsNew(*db);
    EXPECT_FALSE(db->tableExists(QStringLiteral("payment_voucher_master_old_v17")));
    // One text holds all the rows, so a lost, doubled or altered payment fails alike.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(id || ':' || bank_cash_account_code || "
                                        "':' || total_amount, ' ') FROM payment_voucher_master"))->toString(),
              QStringLiteral("1:ACC_PRIMARY_BANK:10.0 2:ACC_CASH:20.0 3:ACC_CASH:30.0"));
    const QStringList notes = matching(capture, QStringLiteral("Schema repair: payments"));
    ASSERT_EQ(notes.size(), 1);
    // Matching the end "ids 2" also shows that payments 1 and 3 were not reported: a list such as
    // "ids 1, 2" would not end that way.
    EXPECT_TRUE(notes.front().endsWith(QStringLiteral("ids 2"))) << notes.front().toStdString();
    // A second run finds nothing to do.
    const Signature once = signatureOf(*db);
    SchemaRepair::run(*db);
    EXPECT_TRUE(signatureOf(*db) == once);
}

// The clearance table that the upgrade left without two of its references is rebuilt; what it
// had beyond its rows stays: the AUTOINCREMENT counter past a deleted last row (a new row never
// takes the id an old one referred to) and an index an older build made.
TEST(SchemaRepair, TheClearanceRebuildKeepsItsCounterAndIndexes) {
    test::DbTestEnv env;
    const QString file = env.path(QStringLiteral("company.db"));
    // The same values serve twice, for the row that is deleted before the upgrade and for the one
    // inserted after it, so the two inserts differ only in the id they are given.
    const QVariantMap line = {{QStringLiteral("payment_voucher_id"), 1},
                              {QStringLiteral("clearance_type"), QStringLiteral("ON_ACCOUNT")},
                              {QStringLiteral("amount_cleared"), 5.0}};
    qint64 deleted = 0;
    {
        SqliteDatabase old(file);
        test::buildOldSchema(old, 20);
        test::fillOldRows(old, 20);
        // The newest row gets the highest id. Deleting it leaves that id recorded only in SQLite's
        // AUTOINCREMENT counter, so the rows alone no longer tell which ids were used.
        deleted = test::insertRow(old, QStringLiteral("payment_clearance_entries"), line);
        old.execute(QStringLiteral("DELETE FROM payment_clearance_entries WHERE id = ?"),
                    {deleted});
        old.executeScript(QStringLiteral(
            "CREATE INDEX idx_clearance_ref_no ON payment_clearance_entries (ref_no)"));
    }
    test::DebugCapture capture;
    const auto db = DatabaseHelper::instance().openDatabase(file);
    EXPECT_EQ(matching(capture, QStringLiteral("Schema repair")), QStringList());
    // Each reference here covers a single column and so gives one row: the two that the table kept
    // through the upgrade and the two that the rebuild restored.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list("
                                        "'payment_clearance_entries')"))
                  ->toInt(),
              4);
    // Dropping a table drops its indexes too, so a rebuild has to make this one again. With
    // value_or a lost index gives empty text and a readable failure instead of reading an empty
    // optional.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = "
                                        "'idx_clearance_ref_no'"))
                  .value_or(QVariant())
                  .toString(),
              QStringLiteral("payment_clearance_entries"));
    // If the deleted row had id 6, this one must get 7. A rebuild that copied only the rows would
    // start again from the highest id present and hand out 6 a second time.
    EXPECT_EQ(test::insertRow(*db, QStringLiteral("payment_clearance_entries"), line), deleted + 1);
}

// A stranded row whose id a live row has taken is never merged nor dropped unless it is that
// same row: a receipt of 50,000 left in the working table must outlive a new payment 1.
TEST(SchemaRepair, AStrandedRowWhoseIdIsTakenStaysUntilItIsTheSameRow) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    // Makes a receipt that varies only in id, number and amount. The value of is_cancelled is
    // given outright because the working table below is made without column defaults, and the two
    // copies of a row have to agree.
    auto payment = [](int id, const char* number, double amount) {
        return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("company_id"), kCompany},
                           {QStringLiteral("voucher_type"), QStringLiteral("RECEIPT")},
                           {QStringLiteral("voucher_no"), QString::fromUtf8(number)},
                           {QStringLiteral("voucher_date"), QStringLiteral("2024-06-01")},
                           {QStringLiteral("account_code"), QStringLiteral("USR_ACC_1")},
                           {QStringLiteral("bank_cash_account_code"), QStringLiteral("ACC_CASH")},
                           {QStringLiteral("total_amount"), amount},
                           {QStringLiteral("is_cancelled"), 0}};
    };
    test::insertRow(*db, QStringLiteral("payment_voucher_master"), payment(1, "P-1", 700.0));
    test::insertRow(*db, QStringLiteral("payment_voucher_master"), payment(3, "R-3", 30.0));
    // CREATE TABLE AS with a condition that is never true copies the column names without rows,
    // keys or defaults, which gives a working table of the live table's width.
    db->executeScript(QStringLiteral(
        "CREATE TABLE payment_voucher_master_old_v17 AS SELECT * FROM payment_voucher_master "
        "WHERE 0"));
    // Id 1 collides with a different live payment (P-1 over 700), id 2 is free in the live table,
    // and id 3 is the same there in number and amount.
    test::insertRow(*db, QStringLiteral("payment_voucher_master_old_v17"), payment(1, "R-1", 50000.0));
    test::insertRow(*db, QStringLiteral("payment_voucher_master_old_v17"), payment(2, "R-2", 20.0));
    test::insertRow(*db, QStringLiteral("payment_voucher_master_old_v17"), payment(3, "R-3", 30.0));

    const QString live = QStringLiteral("SELECT group_concat(id || ':' || voucher_no || ':' || "
                                        "total_amount, ' ') FROM payment_voucher_master");
    // The second pass starts from what the first left, with only the colliding row waiting. It
    // must neither give up on that row nor bring the others in again.
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        test::DebugCapture capture;
        SchemaRepair::run(*db);
        // The missing row came back and the identical one went; the colliding one waits.
        EXPECT_EQ(db->scalar(live)->toString(), QStringLiteral("1:P-1:700.0 2:R-2:20.0 3:R-3:30.0"));
        ASSERT_TRUE(db->tableExists(QStringLiteral("payment_voucher_master_old_v17")));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(id || ':' || total_amount) FROM "
                                            "payment_voucher_master_old_v17"))->toString(),
                  QStringLiteral("1:50000.0"));
        // The capture is made anew in each pass, so one message is expected each time: the waiting
        // row is reported again for as long as it stays.
        const QStringList notes =
            matching(capture, QStringLiteral("Schema repair: payment_voucher_master_old_v17"));
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.front().endsWith(QStringLiteral("ids 1"))) << notes.front().toStdString();
    }

    // Once the same row stands in the live table, the working table goes.
    db->execute(QStringLiteral("UPDATE payment_voucher_master SET voucher_no = 'R-1', "
                               "total_amount = 50000 WHERE id = 1"));
    // The update has made live payment 1 agree with the stranded one (R-1 over 50000), so nothing
    // is lost by letting the copy go, and with it the emptied table.
    SchemaRepair::run(*db);
    EXPECT_FALSE(db->tableExists(QStringLiteral("payment_voucher_master_old_v17")));
}

}  // namespace
