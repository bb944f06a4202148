#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "db_test_env.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/outside_json.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

qint64 insert(SqliteDatabase& db, const QString& sql, const QVariantList& values) {
    db.execute(sql, values);
    return db.lastInsertRowId();
}

// A sale bill saved as the voucher screens save it: each row followed by its log row, all in
// one transaction. Returns the bill's id.
qint64 saveBill(SqliteDatabase& db, const QString& company, const QString& batch,
                const QString& number) {
    SqlTransaction txn(db);
    const qint64 bill = insert(
        db,
        u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
        "account_code, company_state_code, customer_state_code, supply_type, taxable_amount, "
        "cgst_total, sgst_total, igst_total, round_off, grand_total, company_snapshot_json) "
        "VALUES (?, 'SALE', ?, '2025-04-10', 'USR_ACC_1', '27', '27', 'B2B', 300.5, 27.05, "
        "27.05, 0, 0.4, 355.0, '{\"name\":\"Shop\"}')"_s,
        {company, number});
    SyncLogHelper::logEntry(txn, batch, company, u"INSERT"_s, u"invoice_master"_s, bill);
    for (int i = 1; i <= 3; ++i) {
        const qint64 line = insert(
            db,
            u"INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, uqc_code, quantity, "
            "rate, gst_rate, cgst_amount, sgst_amount, igst_amount) "
            "VALUES (?, ?, '0401', 'LTR', ?, 50.25, 18.0, 4.52, 4.52, 0.0)"_s,
            {bill, u"Milk %1"_s.arg(i), i * 1.5});
        SyncLogHelper::logEntry(txn, batch, company, u"INSERT"_s, u"invoice_item_entries"_s, line);
    }
    const qint64 charge = insert(db,
                                 u"INSERT INTO invoice_extra_charges (invoice_id, account_code, "
                                 "description, amount) VALUES (?, 'ACC_FREIGHT', 'Freight', 25)"_s,
                                 {bill});
    SyncLogHelper::logEntry(txn, batch, company, u"INSERT"_s, u"invoice_extra_charges"_s, charge);
    txn.commit();
    return bill;
}

// A company with rows in the header and line tables of every kind of voucher.
void fillCompany(SqliteDatabase& db, const QString& c, const QString& tag) {
    db.execute(u"INSERT INTO companies (id, name, gstin) VALUES (?, ?, NULL)"_s, {c, tag});
    db.execute(u"INSERT INTO account_groups (company_id, group_code, name_en, name_hi, nature) "
               "VALUES (?, 'GRP_X', 'X', 'X', 'asset')"_s, {c});
    db.execute(u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
               "opening_balance) VALUES (?, 'USR_ACC_1', 'Party', 'Party', 'GRP_X', -1250.75)"_s,
               {c});
    db.execute(u"INSERT INTO financial_years (company_id, fy_start_year, start_date, end_date, "
               "is_active) VALUES (?, 2025, '2025-04-01', '2026-03-31', 1)"_s, {c});
    db.execute(u"INSERT INTO items (company_id, item_name, gst_rate) VALUES (?, 'Milk', 5)"_s, {c});
    const qint64 bill = saveBill(db, c, SyncLogHelper::newBatchId(), QString(tag + u"/S/1"_s));
    const qint64 pay = insert(db,
        u"INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, voucher_date, "
        "account_code, bank_cash_account_code, total_amount) VALUES (?, 'RECEIPT', ?, "
        "'2025-04-20', 'USR_ACC_1', 'ACC_CASH', 355.0)"_s, {c, QString(tag + u"/R/1"_s)});
    db.execute(u"INSERT INTO payment_clearance_entries (payment_voucher_id, clearance_type, "
               "against_invoice_id, amount_cleared) VALUES (?, 'ADJUSTMENT', ?, 355.0)"_s,
               {pay, bill});
    db.execute(u"INSERT INTO payment_voucher_extra_lines (payment_voucher_id, account_code, amount, "
               "line_side) VALUES (?, 'ACC_BANK_CHARGES', 5, 'BANK')"_s, {pay});
    db.execute(u"INSERT INTO tds_challans (company_id, payment_voucher_id, tds_ledger_code, "
               "tds_month, tds_amount) VALUES (?, ?, 'ACC_TDS_JOB_WORK', '2025-04', 10)"_s,
               {c, pay});
    const qint64 jv = insert(db, u"INSERT INTO journal_master (company_id, voucher_no, "
                                 "voucher_date, narration) VALUES (?, ?, '2025-04-30', 'Rent')"_s,
                             {c, QString(tag + u"/J/1"_s)});
    for (const char* side : {"DEBIT", "CREDIT"})
        db.execute(u"INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) "
                   "VALUES (?, 'ACC_OFFICE_RENT', ?, 1000)"_s, {jv, QString::fromUtf8(side)});
    db.execute(u"INSERT INTO contra_voucher_master (company_id, voucher_no, voucher_date, "
               "dr_account_code, cr_account_code, total_amount) VALUES (?, ?, '2025-05-01', "
               "'ACC_CASH', 'USR_ACC_BANK', 500)"_s, {c, QString(tag + u"/C/1"_s)});
}

qint64 rowCount(SqliteDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params)->toLongLong();
}

const QString kA = u"OVCOMP001"_s;
const QString kB = u"OVCOMP002"_s;

}  // namespace

TEST(SyncLogHelper, ASaveLogsEveryRowUnderOneBatchInItsOwnTransaction) {
    test::DbTestEnv env;
    Clock::setFixed(QDateTime(QDate(2025, 4, 10), QTime(9, 5, 7, 42)));
    auto db = DatabaseHelper::instance().database();
    const QString batch = SyncLogHelper::newBatchId();
    EXPECT_TRUE(QRegularExpression(
                    u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                    .match(batch)
                    .hasMatch())
        << batch.toStdString();
    EXPECT_NE(SyncLogHelper::newBatchId(), batch);

    saveBill(*db, kA, batch, u"S/1"_s);
    const auto log = db->query(u"SELECT batch_id, table_name, record_id, record_key, operation, "
                               "company_id, created_at, sync_status FROM sync_log ORDER BY id"_s);
    ASSERT_EQ(log.size(), 5u);
    QStringList tables;
    for (const auto& r : log) {
        tables << r.value(u"table_name"_s).toString();
        EXPECT_EQ(r.value(u"batch_id"_s).toString(), batch);
        EXPECT_EQ(r.value(u"operation"_s).toString(), u"INSERT"_s);
        EXPECT_EQ(r.value(u"sync_status"_s).toString(), u"PENDING"_s);
        EXPECT_EQ(r.value(u"company_id"_s).toString(), kA);
        EXPECT_EQ(r.value(u"created_at"_s).toString(), u"2025-04-10T09:05:07.042"_s);
        EXPECT_GT(r.value(u"record_id"_s).toLongLong(), 0);
        EXPECT_FALSE(r.value(u"record_key"_s).isValid());
    }
    EXPECT_EQ(tables, (QStringList{u"invoice_master"_s, u"invoice_item_entries"_s,
                                   u"invoice_item_entries"_s, u"invoice_item_entries"_s,
                                   u"invoice_extra_charges"_s}));
    {
        SqlTransaction txn(*db);
        SyncLogHelper::logEntry(txn, batch, kA, u"UPDATE"_s, u"ledgers"_s, std::nullopt,
                                u"USR_ACC_BANK"_s);
        txn.commit();
    }
    const auto byKey = db->query(u"SELECT record_id, record_key FROM sync_log WHERE "
                                 "table_name = 'ledgers'"_s);
    ASSERT_EQ(byKey.size(), 1u);
    EXPECT_FALSE(byKey[0].value(u"record_id"_s).isValid());
    EXPECT_EQ(byKey[0].value(u"record_key"_s).toString(), u"USR_ACC_BANK"_s);

    // A failure in the middle of a save leaves neither its rows nor its log rows.
    int logRows = 0;
    db->setFailureHook([&logRows](const QString& sql) {
        return sql.startsWith(u"INSERT INTO sync_log"_s) && ++logRows == 3 ? u"disk I/O error"_s
                                                                          : QString();
    });
    EXPECT_THROW(saveBill(*db, kA, SyncLogHelper::newBatchId(), u"S/2"_s), DataError);
    db->setFailureHook({});
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_master"_s), 1);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_item_entries"_s), 3);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM sync_log"_s), 6);
    Clock::reset();
}

TEST(CompanyDataExchange, ASnapshotCarriesTheWholeCompanyAndRestoresIdentically) {
    test::DbTestEnv env;
    DatabaseHelper& helper = DatabaseHelper::instance();
    helper.selectCompany(kA);
    auto source = helper.database();
    fillCompany(*source, kB, u"B"_s);  // another company's rows in the same file stay out
    fillCompany(*source, kA, u"A"_s);

    const Json snapshot = helper.exportCompanyData(kA);
    for (const char* table : {"companies", "account_groups", "ledgers", "invoice_master",
                              "invoice_item_entries", "invoice_extra_charges",
                              "payment_voucher_master", "payment_clearance_entries",
                              "payment_voucher_extra_lines", "tds_challans", "journal_master",
                              "journal_entries", "contra_voucher_master", "financial_years",
                              "items", "sync_log"})
        EXPECT_TRUE(snapshot.contains(table)) << table;
    EXPECT_FALSE(snapshot.contains("hsn_sac_master"));
    EXPECT_FALSE(snapshot.contains("stock_snapshots"));  // no rows of the company
    EXPECT_EQ(snapshot["invoice_item_entries"].size(), 3u);
    EXPECT_EQ(snapshot["journal_entries"].size(), 2u);
    EXPECT_EQ(snapshot["companies"][0].begin().key(), "id");  // columns in table order
    for (const auto& row : snapshot["invoice_master"])
        EXPECT_EQ(row["company_id"], kA.toStdString());

    // Through the snapshot's JSON text into a fresh company database.
    const Json restored = Json::parse(snapshot.dump());
    auto target = helper.openDatabase(env.path(u"restored.db"_s));
    {
        SqlTransaction txn(*target, TransactionMode::Immediate);
        EXPECT_EQ(helper.importCompanyRows(txn, restored, kA), 0);
        txn.commit();
    }
    EXPECT_EQ(CompanyDataExchange::exportCompany(*target, kA), snapshot);

    // Delete-all leaves no row of the company anywhere, and the other company untouched.
    const Json before = helper.exportCompanyData(kB);
    {
        SqlTransaction txn(*source);
        helper.deleteAllCompanyData(txn, kA);
        txn.commit();
    }
    EXPECT_EQ(helper.exportCompanyData(kA), Json::object());
    EXPECT_EQ(helper.exportCompanyData(kB), before);
    EXPECT_EQ(rowCount(*source, u"SELECT COUNT(*) FROM invoice_item_entries"_s), 3);
    EXPECT_EQ(rowCount(*source, u"SELECT COUNT(*) FROM journal_entries"_s), 2);
}

TEST(CompanyDataExchange, ImportTakesOnlyTheTargetCompanysRowsOfKnownTablesAndColumns) {
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().database();
    fillCompany(*db, kB, u"B"_s);
    const qint64 otherBill =
        rowCount(*db, u"SELECT id FROM invoice_master WHERE company_id = ?"_s, {kB});

    Json bill = {{"id", 500}, {"company_id", kA.toStdString()}, {"voucher_type", "SALE"},
                 {"invoice_no", "A/1"}, {"invoice_date", "2025-04-01"},
                 {"account_code", "USR_ACC_1"}, {"company_state_code", "27"},
                 {"customer_state_code", "27"}, {"supply_type", "B2C-Small"},
                 {"taxable_amount", 10.0}, {"cgst_total", 0.0}, {"sgst_total", 0.0},
                 {"igst_total", 0.0}, {"grand_total", 10.0}};
    auto line = [](qint64 invoiceId) {
        return Json{{"invoice_id", invoiceId}, {"item_name", "Pen"}, {"hsn_cd", "9608"},
                    {"uqc_code", "PCS"}, {"quantity", 1.0}, {"rate", 10.0},
                    {"gst_rate", 0.0}, {"cgst_amount", 0.0}, {"sgst_amount", 0.0},
                    {"igst_amount", 0.0}};
    };
    Json crafted = bill;
    crafted["narration\") VALUES (1); DROP TABLE ledgers; --"] = "x";
    Json otherCompany = bill;
    otherCompany["id"] = 501;
    otherCompany["company_id"] = kB.toStdString();
    Json nested = bill;
    nested["id"] = 502;
    nested["narration"] = Json::object({{"a", 1}});

    Json map = Json::object();
    // Lines listed before their header still find it; a line on another company's bill does not.
    map["invoice_item_entries"] = Json::array({line(500), line(otherBill)});
    map["invoice_master"] = Json::array({bill, crafted, otherCompany, nested});
    map["ledgers\"; DROP TABLE companies; --"] = Json::array({Json{{"company_id", "x"}}});
    map["hsn_sac_master"] = Json::array({Json{{"hsn_cd", "9999"}}});
    map["sqlite_sequence"] = Json::array({Json{{"name", "items"}, {"seq", 1}}});
    map["companies"] = Json::array({Json{{"id", kA.toStdString()}, {"name", "Restored"}}});

    test::DebugCapture debug;
    int skipped = -1;
    {
        SqlTransaction txn(*db);
        skipped = DatabaseHelper::instance().importCompanyRows(txn, map, kA);
        txn.commit();
    }
    EXPECT_EQ(skipped, 7);
    int messages = 0;
    for (const QString& l : debug.lines())
        messages += l.startsWith(u"Import-company row skipped for "_s) ? 1 : 0;
    EXPECT_EQ(messages, 7);
    EXPECT_TRUE(db->tableExists(u"ledgers"_s));
    EXPECT_TRUE(db->tableExists(u"companies"_s));
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_master WHERE company_id = ?"_s, {kA}), 1);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = 500"_s), 1);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = ?"_s,
                    {otherBill}),
              3);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM hsn_sac_master WHERE hsn_cd = '9999'"_s), 0);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM companies WHERE id = ?"_s, {kA}), 1);
}

// A restore into a file that holds another company must never replace that company's rows: a
// header with its id or its journal number, or a line with the id of one of its lines, is
// skipped and counted; the target company's own rows are replaced as before.
TEST(CompanyDataExchange, ImportNeverReplacesAnotherCompanysRows) {
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().database();
    fillCompany(*db, kB, u"B"_s);
    fillCompany(*db, kA, u"A"_s);
    const Json otherBefore = CompanyDataExchange::exportCompany(*db, kB);
    const qint64 otherBill = rowCount(*db, u"SELECT id FROM invoice_master WHERE company_id = ?"_s, {kB});
    const qint64 otherLine =
        rowCount(*db, u"SELECT MIN(id) FROM invoice_item_entries WHERE invoice_id = ?"_s, {otherBill});
    const qint64 ownBill = rowCount(*db, u"SELECT id FROM invoice_master WHERE company_id = ?"_s, {kA});

    Json snapshot = CompanyDataExchange::exportCompany(*db, kA);
    Json& bills = snapshot["invoice_master"];
    bills[0]["narration"] = "restored";  // the company's own bill: replaced
    Json onOtherId = bills[0];
    onOtherId["id"] = otherBill;
    onOtherId["invoice_no"] = "A/S/2";
    bills.push_back(onOtherId);
    Json onOtherNumber = snapshot["journal_master"][0];
    onOtherNumber["id"] = 900;
    onOtherNumber["voucher_no"] = "B/J/1";
    snapshot["journal_master"].push_back(onOtherNumber);
    Json onOtherLine = snapshot["invoice_item_entries"][0];
    onOtherLine["id"] = otherLine;
    onOtherLine["invoice_id"] = ownBill;
    snapshot["invoice_item_entries"].push_back(onOtherLine);

    test::DebugCapture debug;
    int skipped = -1;
    {
        SqlTransaction txn(*db);
        skipped = DatabaseHelper::instance().importCompanyRows(txn, snapshot, kA);
        txn.commit();
    }
    EXPECT_EQ(skipped, 3);
    QStringList reasons;
    for (const QString& l : debug.lines())
        if (l.startsWith(u"Import-company row skipped for "_s)) reasons << l;
    EXPECT_EQ(reasons.size(), 3) << reasons.join(u'\n').toStdString();
    for (const QString& r : reasons) EXPECT_TRUE(r.contains(u"another company"_s)) << r.toStdString();

    EXPECT_EQ(CompanyDataExchange::exportCompany(*db, kB), otherBefore);
    EXPECT_EQ(db->scalar(u"SELECT narration FROM invoice_master WHERE id = ?"_s, {ownBill})->toString(),
              u"restored"_s);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_master WHERE company_id = ?"_s, {kA}), 1);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM journal_master WHERE company_id = ?"_s, {kA}), 1);
    EXPECT_EQ(rowCount(*db, u"SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = ?"_s, {ownBill}),
              3);
}

namespace {

// One row of the company in every table the exchange covers, whatever the table is: each
// column gets a value of its type, the company's id, or the id of the company's header row.
void fillEveryTable(SqliteDatabase& db, const QString& company) {
    const std::map<QString, std::pair<QString, QString>> lines = {
        {u"invoice_item_entries"_s, {u"invoice_id"_s, u"invoice_master"_s}},
        {u"invoice_extra_charges"_s, {u"invoice_id"_s, u"invoice_master"_s}},
        {u"payment_clearance_entries"_s, {u"payment_voucher_id"_s, u"payment_voucher_master"_s}},
        {u"payment_voucher_extra_lines"_s, {u"payment_voucher_id"_s, u"payment_voucher_master"_s}},
        {u"journal_entries"_s, {u"journal_id"_s, u"journal_master"_s}}};
    QStringList tables;
    for (const QVariantMap& r : db.query(u"SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%' ORDER BY name"_s))
        tables << r.value(u"name"_s).toString();
    for (const bool linePass : {false, true}) {
        for (const QString& table : tables) {
            const auto line = lines.find(table);
            if ((line != lines.end()) != linePass) continue;
            const QStringList columns = db.tableColumns(table);
            const bool profile = table == u"companies"_s;
            if (!linePass && !profile && !columns.contains(u"company_id"_s)) continue;
            const auto info = db.query(u"SELECT name, type, pk FROM pragma_table_info(?)"_s, {table});
            QStringList names;
            QVariantList values;
            for (const QVariantMap& c : info) {
                const QString name = c.value(u"name"_s).toString();
                const QString type = c.value(u"type"_s).toString().toUpper();
                QVariant v;
                if (name == u"company_id"_s || (profile && name == u"id"_s)) {
                    v = company;
                } else if (linePass && name == line->second.first) {
                    v = db.scalar(u"SELECT id FROM "_s + line->second.second +
                                      u" WHERE company_id = ?"_s, {company})->toLongLong();
                } else if (c.value(u"pk"_s).toInt() == 1 && type == u"INTEGER"_s &&
                           info.size() > 1) {
                    continue;  // the row id
                } else if (type.contains(u"INT"_s)) {
                    v = 1;
                } else if (type.contains(u"REAL"_s)) {
                    v = 2.5;
                } else {
                    v = QString(table + u'.' + name);
                }
                names << name;
                values << v;
            }
            if (db.scalar(u"SELECT COUNT(*) FROM "_s + table)->toInt() > 0 && !linePass &&
                !profile && db.scalar(u"SELECT 1 FROM "_s + table + u" WHERE company_id = ?"_s,
                                      {company}))
                continue;  // the company has its row there already
            db.execute(u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) +
                           u") VALUES ("_s + QStringList(names.size(), u"?"_s).join(u", "_s) +
                           u')',
                       values);
        }
    }
}

}  // namespace

// A restore into a new file brings back every row of every table the snapshot covers, the
// closed years' snapshots too.
TEST(CompanyDataExchange, AnExportImportedIntoANewFileKeepsEveryRowOfEveryTable) {
    test::DbTestEnv env;
    auto source = DatabaseHelper::instance().openDatabase(env.path(u"source.db"_s));
    EXPECT_TRUE(source->tableExists(u"fy_change_snapshots"_s));
    fillEveryTable(*source, kA);
    const Json snapshot = CompanyDataExchange::exportCompany(*source, kA);
    for (const QVariantMap& r : source->query(u"SELECT name FROM sqlite_master WHERE type = "
                                              "'table' AND name NOT LIKE 'sqlite_%'"_s)) {
        const QString name = r.value(u"name"_s).toString();
        if (name == u"hsn_sac_master"_s) continue;  // the shared code list, no company's rows
        // The ledger's month totals are a cache of the vouchers: never part of a snapshot.
        if (LedgerMonthTotals::tableNames().contains(name)) {
            EXPECT_FALSE(snapshot.contains(name.toStdString())) << name.toStdString();
            continue;
        }
        EXPECT_TRUE(snapshot.contains(name.toStdString())) << name.toStdString();
    }
    EXPECT_TRUE(snapshot.contains("fy_change_snapshots"));

    auto target = DatabaseHelper::instance().openDatabase(env.path(u"new.db"_s));
    {
        SqlTransaction txn(*target, TransactionMode::Immediate);
        EXPECT_EQ(CompanyDataExchange::importRows(txn, Json::parse(snapshot.dump()), kA), 0);
        txn.commit();
    }
    const Json restored = CompanyDataExchange::exportCompany(*target, kA);
    for (const auto& [table, rows] : snapshot.items()) {
        ASSERT_TRUE(restored.contains(table)) << table;
        EXPECT_EQ(restored[table], rows) << table;
    }
    // The restored vouchers marked their months row by row; the balances read through the
    // month totals are those derived. An import that names the cache's tables writes nothing.
    const LedgerBalanceMap cached = LedgerReportHelper::balancesAsOf(*target, kA, u"9999-12-31"_s);
    const LedgerBalanceMap derived =
        LedgerReportHelper::derivedBalancesAsOf(*target, kA, u"9999-12-31"_s);
    EXPECT_FALSE(derived.isEmpty());
    for (auto it = derived.constBegin(); it != derived.constEnd(); ++it)
        EXPECT_EQ(money::toPaise(cached.value(it.key())), money::toPaise(it.value()))
            << it.key().toStdString();
    const int before = target->scalar(u"SELECT COUNT(*) FROM ledger_month_totals"_s)->toInt();
    {
        SqlTransaction txn(*target, TransactionMode::Immediate);
        const Json forged = Json::parse(
            R"({"ledger_month_totals": [{"company_id": "A", "account_code": "X", "month": )"
            R"("2024-04", "debit": 1000, "credit": 0}], "ledger_month_marks": []})");
        EXPECT_EQ(CompanyDataExchange::importRows(txn, forged, kA), 1);
        txn.commit();
    }
    EXPECT_EQ(target->scalar(u"SELECT COUNT(*) FROM ledger_month_totals"_s)->toInt(), before);
}

namespace {

// Every table's rows, whoever they belong to.
std::map<QString, qint64> rowsPerTable(SqliteDatabase& db) {
    std::map<QString, qint64> counts;
    for (const QVariantMap& r : db.query(u"SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%'"_s)) {
        const QString name = r.value(u"name"_s).toString();
        counts[name] = rowCount(db, u"SELECT COUNT(*) FROM "_s + quoteIdentifier(name));
    }
    return counts;
}

// The company's balances of every ledger from the month cache of `cachedIn` (whole, and
// not empty) are those derived from the vouchers of `derivedFrom`.
void expectCachedAsDerived(SqliteDatabase& cachedIn, SqliteDatabase& derivedFrom,
                           const QString& company) {
    ASSERT_TRUE(LedgerMonthTotals::intact(cachedIn));
    const auto cached = LedgerMonthTotals::balancesAsOf(cachedIn, company, u"9999-12-31"_s);
    ASSERT_TRUE(cached.has_value());
    const LedgerBalanceMap derived =
        LedgerReportHelper::derivedBalancesAsOf(derivedFrom, company, u"9999-12-31"_s);
    EXPECT_FALSE(derived.isEmpty());
    EXPECT_EQ(cached->size(), derived.size());
    for (auto it = derived.constBegin(); it != derived.constEnd(); ++it)
        EXPECT_EQ(money::toPaise(cached->value(it.key())), money::toPaise(it.value()))
            << it.key().toStdString();
}

// `count` sale bills of the company over nine months, two lines each, in one transaction.
void addBills(SqliteDatabase& db, const QString& company, int count) {
    SqlTransaction txn(db);
    for (int i = 0; i < count; ++i) {
        const QString date =
            u"2025-%1-%2"_s.arg(4 + i % 9, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0'));
        const qint64 bill = insert(
            db,
            u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
            "account_code, company_state_code, customer_state_code, supply_type, "
            "taxable_amount, cgst_total, sgst_total, igst_total, grand_total) VALUES (?, "
            "'SALE', ?, ?, 'USR_ACC_1', '27', '27', 'B2C-Small', ?, 0, 0, 0, ?)"_s,
            {company, u"A/B/%1"_s.arg(i), date, 10.25 + i, 10.25 + i});
        for (int l = 0; l < 2; ++l)
            db.execute(
                u"INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                "uqc_code, quantity, rate, gst_rate, cgst_amount, sgst_amount, "
                "igst_amount) VALUES (?, 'Pen', '9608', 'PCS', 1, ?, 0, 0, 0, 0)"_s,
                {bill, 5.125 + i});
    }
    txn.commit();
}

}  // namespace

// A restore of a whole company (thousands of rows) writes its vouchers without the month
// cache's triggers and, into empty tables, without their indexes. Every row still lands, none
// of the file's other rows is dropped or replaced, another company's rows are still refused,
// a rollback leaves the file as it was, and afterwards the triggers, the indexes and the cached
// balances are those the row-by-row writing gives: from the map in memory, and from its file
// read as it streams, whether its lines come ahead of their headers or after them (the
// export's order).
TEST(CompanyDataExchange, ALargeImportLandsEveryRowAndKeepsTheMonthCache) {
    test::DbTestEnv env;
    auto source = DatabaseHelper::instance().openDatabase(env.path(u"large.db"_s));
    fillCompany(*source, kB, u"B"_s);  // so that the ids of A's rows are not those of B's below
    fillCompany(*source, kA, u"A"_s);
    addBills(*source, kA, 700);
    const Json snapshot = CompanyDataExchange::exportCompany(*source, kA);
    const QString schemaSql = u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN "
                              "('index', 'trigger') ORDER BY name"_s;

    enum class Form { map, linesFirstFile, headersFirstFile };
    for (const auto& [form, formName] :
         {std::pair{Form::map, "the map"}, std::pair{Form::linesFirstFile, "lines first"},
          std::pair{Form::headersFirstFile, "headers first"}})
        for (const bool otherCompany : {false, true}) {
            SCOPED_TRACE(formName);
            SCOPED_TRACE(otherCompany ? "a file holding another company" : "an empty file");
            auto target = DatabaseHelper::instance().openDatabase(env.path(
                QString::fromUtf8(formName) + (otherCompany ? u" shared.db"_s : u" empty.db"_s)));
            if (otherCompany) fillCompany(*target, kB, u"B"_s);
            const Json otherBefore = CompanyDataExchange::exportCompany(*target, kB);
            const qint64 otherBill = rowCount(
                *target,
                u"SELECT COALESCE(MAX(id), 99999) FROM invoice_master WHERE company_id = ?"_s,
                {kB});
            const auto before = rowsPerTable(*target);
            const auto schema = target->query(schemaSql);

            Json map = Json::parse(snapshot.dump());
            Json foreign = map["invoice_master"][0];
            foreign["id"] = 77777;
            foreign["company_id"] = kB.toStdString();
            map["invoice_master"].push_back(foreign);
            Json foreignLine = map["invoice_item_entries"][0];
            foreignLine["id"] = 88888;
            foreignLine["invoice_id"] = otherBill;
            map["invoice_item_entries"].push_back(foreignLine);
            // A row the table refuses, ahead of the rows that share its statement.
            Json undated = map["invoice_master"][0];
            undated["id"] = 66666;
            undated["invoice_no"] = "A/X";
            undated["invoice_date"] = nullptr;
            map["invoice_master"].insert(map["invoice_master"].begin(), undated);

            std::optional<CompanyDataExchange::MapFile> file;
            if (form != Form::map) {
                // The tables named first, then the rest in the map's order.
                Json rest = map;
                std::string text = "{";
                const std::vector<const char*> first =
                    form == Form::headersFirstFile
                        ? std::vector<const char*>{"invoice_master", "payment_voucher_master",
                                                   "journal_master"}
                        : std::vector<const char*>{"invoice_item_entries", "invoice_extra_charges",
                                                   "payment_clearance_entries", "journal_entries"};
                for (const char* table : first) {
                    if (!rest.contains(table)) continue;
                    text += Json(table).dump() + ":" + rest[table].dump() + ",";
                    rest.erase(table);
                }
                text += rest.dump().substr(1);
                const QString path = env.path(QString::fromUtf8(formName) + u".json"_s);
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(text.data(), qint64(text.size()));
                out.close();
                file.emplace(path);
            }
            auto importInto = [&](SqlTransaction& txn) {
                return file ? CompanyDataExchange::importRows(txn, *file, kA)
                            : CompanyDataExchange::importRows(txn, map, kA);
            };

            int lifted = 0;
            target->setFailureHook([&lifted](const QString& sql) {
                lifted += sql.startsWith(u"DROP TRIGGER"_s) ? 1 : 0;
                return QString();
            });
            {
                SqlTransaction txn(*target, TransactionMode::Immediate);
                EXPECT_EQ(importInto(txn), 3);
            }                      // rolled back
            EXPECT_GT(lifted, 0);  // written in bulk
            EXPECT_EQ(rowsPerTable(*target), before);
            EXPECT_EQ(target->query(schemaSql), schema);
            {
                SqlTransaction txn(*target, TransactionMode::Immediate);
                EXPECT_EQ(importInto(txn), 3);
                txn.commit();
            }
            target->setFailureHook({});

            const auto after = rowsPerTable(*target);
            for (const auto& [table, rows] : snapshot.items()) {
                const QString name = QString::fromStdString(table);
                EXPECT_EQ(after.at(name), before.at(name) + qint64(rows.size())) << table;
            }
            EXPECT_EQ(CompanyDataExchange::exportCompany(*target, kA), snapshot);
            EXPECT_EQ(CompanyDataExchange::exportCompany(*target, kB), otherBefore);
            EXPECT_EQ(target->query(schemaSql), schema);
            expectCachedAsDerived(*target, *target, kA);
        }
}

// A restore under a new identifier: the rows of a bulk write moved to it before the write
// ends (its indexes and the month cache's triggers still lifted) land as the rows moved after
// the import, with the same indexes, triggers and cached balances; a write not in bulk, or
// into a company that has vouchers, leaves the move to the caller.
TEST(CompanyDataExchange, RowsMovedInsideTheBulkWriteLandAsRowsMovedAfterIt) {
    test::DbTestEnv env;
    const QString moved = u"OVCOMP777"_s;
    // As a restore renames: the month cache follows the vouchers through its triggers.
    const auto moveRows = [&moved](SqliteDatabase& db) {
        for (const QVariantMap& r :
             db.query(u"SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND "
                      "EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = "
                      "'company_id')"_s)) {
            const QString name = r.value(u"name"_s).toString();
            if (LedgerMonthTotals::tableNames().contains(name)) continue;
            db.execute(u"UPDATE "_s + quoteIdentifier(name) +
                           u" SET company_id = ? WHERE company_id = ?"_s,
                       {moved, kA});
        }
        db.execute(u"UPDATE companies SET id = ? WHERE id = ?"_s, {moved, kA});
    };
    const QString schemaSql =
        u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN "
        "('index', 'trigger') ORDER BY name"_s;
    for (const int bills : {700, 3}) {
        SCOPED_TRACE(bills);
        auto source =
            DatabaseHelper::instance().openDatabase(env.path(u"source %1.db"_s.arg(bills)));
        fillCompany(*source, kA, u"A"_s);
        addBills(*source, kA, bills);
        const QString path = env.path(u"snapshot %1.json"_s.arg(bills));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            CompanyDataExchange::writeCompany(*source, kA, out);
        }
        const CompanyDataExchange::MapFile file(path);

        auto after = DatabaseHelper::instance().openDatabase(env.path(u"after %1.db"_s.arg(bills)));
        {
            SqlTransaction txn(*after, TransactionMode::Immediate);
            EXPECT_EQ(CompanyDataExchange::importRows(txn, file, kA), 0);
            moveRows(*after);
            txn.commit();
        }
        for (const bool movedHasVouchers : {false, true}) {
            SCOPED_TRACE(movedHasVouchers ? "the new identifier has vouchers" : "a new identifier");
            auto inside = DatabaseHelper::instance().openDatabase(
                env.path(u"inside %1 %2.db"_s.arg(bills).arg(movedHasVouchers)));
            if (movedHasVouchers)  // a bill of its own, on an id of no restored row
                inside->execute(
                    u"INSERT INTO invoice_master (id, company_id, voucher_type, invoice_no, "
                    "invoice_date, account_code, company_state_code, customer_state_code, "
                    "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                    "grand_total) VALUES (900000, ?, 'SALE', 'M/1', '2025-05-01', 'USR_ACC_1', "
                    "'27', '27', 'B2C-Small', 1, 0, 0, 0, 1)"_s,
                    {moved});
            bool ran = false;
            {
                SqlTransaction txn(*inside, TransactionMode::Immediate);
                EXPECT_EQ(CompanyDataExchange::importRows(
                              txn, file, kA, moved, [&] { moveRows(*inside); }, ran),
                          0);
                EXPECT_EQ(ran, bills == 700 && !movedHasVouchers);
                if (!ran) moveRows(*inside);
                txn.commit();
            }
            EXPECT_EQ(inside->query(schemaSql), after->query(schemaSql));
            EXPECT_TRUE(CompanyDataExchange::exportCompany(*inside, kA).empty());
            ASSERT_TRUE(LedgerMonthTotals::intact(*inside));
            if (movedHasVouchers) continue;  // its own bill stands beside the restored ones
            EXPECT_EQ(CompanyDataExchange::exportCompany(*inside, moved),
                      CompanyDataExchange::exportCompany(*after, moved));
            expectCachedAsDerived(*inside, *after, moved);
        }
    }
}

namespace {

// The snapshot's text as the backup wrote it before it was written a row at a time: the whole
// map built, then dumped.
std::string exportedText(SqliteDatabase& db, const QString& company) {
    return CompanyDataExchange::exportCompany(db, company).dump(-1, ' ', false,
                                                                Json::error_handler_t::replace);
}

std::string writtenText(SqliteDatabase& db, const QString& company, const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    CompanyDataExchange::writeCompany(db, company, file);
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

}  // namespace

// Older backups hold the text of the map dumped whole: the snapshot written a row at a time is
// that text byte for byte, for every kind of value a column can hold and for the tables an
// export leaves out.
TEST(CompanyDataExchange, TheSnapshotWrittenRowByRowIsTheDumpedMapByteForByte) {
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().openDatabase(env.path(u"books.db"_s));
    fillCompany(*db, kB, u"B"_s);
    fillEveryTable(*db, kA);
    // Text and numbers at the edges of their JSON forms, in the plain text and real columns of
    // the items table (SQLite keeps what it is given: a blob, a whole real, an infinite one).
    struct Odd {
        const char* name;
        const char* nameSql;  // the item's name as an SQL expression
        const char* rateSql;  // its gst_rate
    };
    const Odd odd[] = {
        {"quote and backslash", R"('a"b\c')", "0.1"},
        {"control characters", "'tab' || char(9) || 'nl' || char(10) || char(1) || char(127)", "1e21"},
        {"Devanagari and the rupee sign", "'दूध ₹ 5'", "1e-7"},
        {"invalid UTF-8 stored as text", "CAST(x'41ff42c3' AS TEXT)", "-0.0"},
        {"a blob of invalid UTF-8", "x'00ff41'", "123456789.125"},
        {"a plain blob", "x'414243'", "5.0"},
        {"an empty text", "''", "9e999"},
        {"an infinite loss", "'minus'", "-9e999"},
        {"an integer where a real goes", "'int'", "9007199254740993"},
        {"a long text", "'x' || printf('%.3000c', 'y')", "2.5e-300"},
        {"the smallest number", "'min'", "-9223372036854775808"},
    };
    for (const Odd& o : odd)
        db->execute(u"INSERT INTO items (company_id, item_name, gst_rate) VALUES (?, "_s +
                        QString::fromUtf8(o.nameSql) + u", "_s + QString::fromUtf8(o.rateSql) + u')',
                    {kA});

    for (const QString& company : {kA, kB, u"OVCOMP404"_s}) {
        SCOPED_TRACE(company.toStdString());
        const std::string written = writtenText(*db, company, env.path(u"snapshot.json"_s));
        EXPECT_EQ(written, exportedText(*db, company));
        EXPECT_FALSE(written.empty());
    }
    EXPECT_EQ(writtenText(*db, u"OVCOMP404"_s, env.path(u"none.json"_s)), "{}");

    // A table that cannot be read is left out of both, with the same line.
    db->setFailureHook([](const QString& sql) {
        return sql.contains(u"FROM \"ledgers\""_s) || sql.contains(u"FROM \"contra_voucher_master\""_s)
                   ? u"disk I/O error"_s
                   : QString();
    });
    test::DebugCapture debug;
    const std::string written = writtenText(*db, kA, env.path(u"partial.json"_s));
    EXPECT_EQ(written, exportedText(*db, kA));
    EXPECT_EQ(written.find("\"ledgers\""), std::string::npos);
    EXPECT_NE(written.find("\"items\""), std::string::npos);
    EXPECT_TRUE(debug.contains(u"Export-company skipped for ledgers: disk I/O error"_s));
    db->setFailureHook({});
}

// A restore reads the snapshot's file as it streams: it lands what the whole map parsed from the
// same text lands, skips what that skips, for the files of older backups and for forged ones
// (lines ahead of their headers, a table named twice, values that are no list or no row).
TEST(CompanyDataExchange, AMapReadFromItsFileAsItStreamsImportsAsTheParsedMap) {
    test::DbTestEnv env;
    auto source = DatabaseHelper::instance().openDatabase(env.path(u"source.db"_s));
    fillEveryTable(*source, kA);
    const Json snapshot = CompanyDataExchange::exportCompany(*source, kA);
    const std::string plain = snapshot.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string lines = R"("invoice_item_entries":)" + snapshot["invoice_item_entries"].dump();
    const std::string forged =
        "{" + lines + "," + plain.substr(1, plain.size() - 2) +
        R"(,"items":[{"company_id":"OVCOMP001","item_name":"Twice"}],"nowhere":[{"a":1}],)"
        R"("units":{"not":"a list"},"ledgers":[7,[1,2],{"company_id":"OVCOMP001","name_en":{"x":[1]}}],)"
        R"("journal_entries":"none","items":[{"company_id":"OVCOMP001","item_name":"Last","gst_rate":5}]})";

    for (const auto& [what, text] : {std::pair{"an older backup's snapshot", plain},
                                     std::pair{"a forged map", forged}}) {
        SCOPED_TRACE(what);
        const QString path = env.path(u"map.json"_s);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.data(), qint64(text.size()));
        }
        const CompanyDataExchange::MapFile file(path);
        EXPECT_EQ(file.firstCompanyId(), kA);
        auto parsed = DatabaseHelper::instance().openDatabase(env.path(QString::fromUtf8(what) + u" parsed.db"_s));
        auto streamed = DatabaseHelper::instance().openDatabase(env.path(QString::fromUtf8(what) + u" streamed.db"_s));
        int skippedParsed = 0;
        int skippedStreamed = 0;
        test::DebugCapture parsedDebug;
        {
            SqlTransaction txn(*parsed, TransactionMode::Immediate);
            skippedParsed = CompanyDataExchange::importRows(txn, Json::parse(text), kA);
            txn.commit();
        }
        // The same lines; a table named twice is read where its last rows stand.
        QStringList parsedLines = parsedDebug.lines();
        parsedLines.sort();
        test::DebugCapture streamedDebug;
        {
            SqlTransaction txn(*streamed, TransactionMode::Immediate);
            skippedStreamed = CompanyDataExchange::importRows(txn, file, kA);
            txn.commit();
        }
        EXPECT_EQ(skippedStreamed, skippedParsed);
        QStringList streamedLines = streamedDebug.lines();
        streamedLines.sort();
        EXPECT_EQ(streamedLines, parsedLines);
        EXPECT_EQ(CompanyDataExchange::exportCompany(*streamed, kA), CompanyDataExchange::exportCompany(*parsed, kA));
        if (text == plain) {
            EXPECT_EQ(skippedStreamed, 0);
            EXPECT_EQ(CompanyDataExchange::exportCompany(*streamed, kA), snapshot);
        } else {
            EXPECT_GT(skippedStreamed, 0);
        }
    }

    // A file that is not a map of tables is refused before a row is written.
    for (const char* text : {"[1,2]", "\"text\"", "{\"items\":[", ""}) {
        SCOPED_TRACE(text);
        const QString path = env.path(u"bad.json"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_THROW(CompanyDataExchange::MapFile{path}, DataError);
    }

    // Its outline is its check as an outside file: a value nested as deep as any outside JSON
    // may be reads, one level deeper is refused, as OutsideJson refuses it.
    for (const int lists : {OutsideJson::kMaxDepth, OutsideJson::kMaxDepth + 1}) {
        SCOPED_TRACE(lists);
        const std::string text = R"({"companies":[{"id":"OVCOMP001"}],"ledgers":)" +
                                 std::string(std::size_t(lists), '[') +
                                 std::string(std::size_t(lists), ']') + "}";
        const QString path = env.path(u"deep.json"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
        file.close();
        std::istringstream in(text);
        const bool accepted = OutsideJson::accepts(in);
        EXPECT_EQ(accepted, lists <= OutsideJson::kMaxDepth);
        if (accepted)
            EXPECT_NO_THROW(CompanyDataExchange::MapFile{path});
        else
            EXPECT_THROW(CompanyDataExchange::MapFile{path}, DataError);
    }
}
