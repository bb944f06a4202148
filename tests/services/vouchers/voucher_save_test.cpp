/*
 * Saves payment, journal and contra vouchers into a test company's database and checks what each
 * save leaves behind: its rows, one sync_log row per stored row under a common batch id, and a
 * sync request after the commit. A refused or failed save must leave none of these. Small helpers
 * build the header and line rows, and the fixture supplies the clock, the database and a counting
 * sync service; clock and service are shared by the whole process, so they are reset after each
 * test. The last test checks a bill's totals on plain rows, without a database.
 */
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/vouchers/bills/bill_total_check.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// The date is a QVariant so that a test can pass a QDate or a null in place of text. The total of
// 1500 matches clearances of 1000 and 500.
RowMap paymentHeader(const QString& no, const QVariant& date = s("2025-05-10")) {
    return {{s("company_id"), kCo},         {s("voucher_type"), s("PAYMENT")},
            {s("voucher_no"), no},          {s("voucher_date"), date},
            {s("account_code"), s("SUPP")}, {s("bank_cash_account_code"), s("BANK1")},
            {s("total_amount"), 1500.0}};
}

RowMap clearance(double amount) {
    return {{s("clearance_type"), s("ON_ACCOUNT")},
            {s("ref_no"), s("ADV")},
            {s("ref_date"), s("2025-05-10")},
            {s("amount_cleared"), amount}};
}

// The company can be changed so that a linked journal may be booked under another one.
RowMap journal(const QString& no, const QString& company = kCo) {
    return {
        {s("company_id"), company}, {s("voucher_no"), no}, {s("voucher_date"), s("2025-05-10")}};
}

RowMap entry(const char* account, const char* type, double amount) {
    return {{s("account_code"), s(account)}, {s("entry_type"), s(type)}, {s("amount"), amount}};
}

// On 1 June 2025 the usual voucher date, 10 May 2025, lies in an open financial year, so a save
// fails only for the reason a test sets up.
class VoucherSaves : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        // The service records into sync_, a member of this fixture, so it has to be removed in
        // TearDown before that member is destroyed.
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // Every sync request must come after the commit: the save is on disk by then.
        sync_.onRequest = [this](const QString&) { committedAtRequest_ = !db_->inTransaction(); };
    }
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // A table name cannot be bound as a parameter, so it is joined into the SQL; callers pass
    // fixed names.
    qint64 count(const QString& table) {
        return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table)->toLongLong();
    }
    // (table_name, record_id, company_id, batch_id) of every sync_log row, in order.
    std::vector<QVariantMap> logRows() {
        // Ordering by id gives the rows in the order they were logged, which the tests compare
        // position by position.
        return db_->query(
            s("SELECT table_name, record_id, company_id, batch_id, operation "
              "FROM sync_log ORDER BY id"));
    }
    // Adds up the voucher tables and the change log, so one comparison with zero, or with an
    // earlier total, shows whether a failed save left a row anywhere.
    qint64 totalRows() {
        qint64 n = 0;
        for (const char* t : {"payment_voucher_master", "payment_clearance_entries",
                              "payment_voucher_extra_lines", "tds_challans", "journal_master",
                              "journal_entries", "contra_voucher_master", "sync_log"})
            n += count(s(t));
        return n;
    }

    // The environment is declared first and so destroyed last, after db_ has let go of the
    // database.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    // Starts as false, so a test that expects true also proves that a request was made.
    bool committedAtRequest_ = false;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(VoucherSaves, PaymentLogsHeaderThenEachLineUnderOneBatchAndSyncsAfterCommit) {
    const RowMap extra{
        {s("account_code"), s("BANK2")}, {s("amount"), 500.0}, {s("line_side"), s("BANK")}};
    const RowMap challan{{s("company_id"), kCo},
                         {s("tds_ledger_code"), s("ACC_TDS_194C")},
                         {s("tds_month"), s("2025-05")},
                         {s("tds_amount"), 20.0}};
    // One header, two clearances, one extra line and one challan make the five log rows expected
    // below.
    const qint64 id = VoucherDbHelper::insertPaymentVoucher(
        {clearance(1000), clearance(500)}, {extra}, paymentHeader(s("P1")), challan);

    const auto lines =
        db_->query(s("SELECT id FROM payment_clearance_entries WHERE payment_voucher_id = ? "
                     "ORDER BY id"),
                   {id});
    // Both lines are indexed further down, so any other count has to stop the test.
    ASSERT_EQ(lines.size(), 2u);
    const qint64 extraId = db_->scalar(s("SELECT id FROM payment_voucher_extra_lines WHERE "
                                         "payment_voucher_id = ?"),
                                       {id})
                               ->toLongLong();
    const qint64 challanId =
        db_->scalar(s("SELECT id FROM tds_challans WHERE payment_voucher_id = ?"), {id})
            ->toLongLong();

    const auto log = logRows();
    ASSERT_EQ(log.size(), 5u);
    // The header comes first because the other rows store its id in payment_voucher_id.
    const std::vector<std::pair<QString, qint64>> expected = {
        {s("payment_voucher_master"), id},
        {s("payment_clearance_entries"), lines[0].value(s("id")).toLongLong()},
        {s("payment_clearance_entries"), lines[1].value(s("id")).toLongLong()},
        {s("payment_voucher_extra_lines"), extraId},
        {s("tds_challans"), challanId}};
    // The first row's batch id is the reference for the rest. The pattern wants version 4 in lower
    // case and without braces; the default text of a QUuid, which has braces, would not match.
    const QString batch = log[0].value(s("batch_id")).toString();
    static const QRegularExpression uuidV4(
        s("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuidV4.match(batch).hasMatch()) << batch.toStdString();
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].value(s("table_name")).toString(), expected[i].first) << i;
        EXPECT_EQ(log[i].value(s("record_id")).toLongLong(), expected[i].second) << i;
        EXPECT_EQ(log[i].value(s("batch_id")).toString(), batch);
        EXPECT_EQ(log[i].value(s("operation")).toString(), s("INSERT"));
        EXPECT_EQ(log[i].value(s("company_id")).toString(), kCo);
    }
    // Five logged rows lead to a single request, which names the company.
    EXPECT_EQ(sync_.requests, QStringList{kCo});
    EXPECT_TRUE(committedAtRequest_);
    // The rows are in the company's file, not only in this handle: a second connection sees them.
    SqliteDatabase other(db_->path());
    EXPECT_EQ(other.scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(), 5);
}

TEST_F(VoucherSaves, AFailureAtTheSecondLineLeavesNoRowNoLogRowAndNoSync) {
    int clearanceInserts = 0;
    db_->setFailureHook([&](const QString& sql) -> QString {
        // The counter moves only when the text matches, because && stops early. By the second
        // clearance the header and the first clearance have already been inserted, so the test
        // needs a real rollback and not just an early refusal. An empty return lets the statement
        // run.
        if (sql.contains(s("INSERT INTO \"payment_clearance_entries\"")) && ++clearanceInserts == 2)
            return s("disk I/O error");
        return {};
    });
    try {
        VoucherDbHelper::insertPaymentVoucher({clearance(1000), clearance(500)}, {},
                                              paymentHeader(s("P1")));
        FAIL() << "the save went through";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), s("disk I/O error"));
    }
    // The hook holds a reference to the local counter, so it is removed before the counting
    // queries and before the counter goes out of scope.
    db_->setFailureHook({});
    EXPECT_EQ(totalRows(), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());
    // A transaction left open would make the next save on this connection fail or join it.
    EXPECT_FALSE(db_->inTransaction());
}

TEST_F(VoucherSaves, RefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        RowMap header;
        QString message;
    };
    RowMap numericCompany = paymentHeader(s("P1"));
    // Replaces the text code with a number. This header's date is in the open year 2025-26, so its
    // type is the only ground for refusal.
    numericCompany.insert(s("company_id"), 1);
    // 2024-04-10 lies in 2024-25, locked since 30 September 2025; a non-text date must fail
    // before any lock is looked at.
    Clock::setFixed(QDateTime(QDate(2025, 10, 1), QTime(0, 0)));
    const Case cases[] = {
        {"date not text", paymentHeader(s("P1"), QDate(2024, 4, 10)),
         s("voucher_date must be text")},
        {"date missing", paymentHeader(s("P1"), QVariant()), s("voucher_date must be text")},
        {"company not text", numericCompany, s("company_id must be text")},
        {"locked year", paymentHeader(s("P1"), s("2024-04-10")),
         s("The financial year of this date was locked on 30 September at 23:59:59 hrs. No changes "
           "are possible now.")},
    };
    for (const Case& c : cases) {
        try {
            VoucherDbHelper::insertPaymentVoucher({clearance(1)}, {}, c.header);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would return from
            // the test.
            ADD_FAILURE() << c.what << ": saved";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
    EXPECT_EQ(totalRows(), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(VoucherSaves, ColumnsOfARowMapMustBeTheTablesOwn) {
    RowMap header = paymentHeader(s("P1"));
    // Column names go into the SQL as text, since only values can be bound. This key holds a quote
    // and a second statement, so it has to be turned down against the table's own columns before
    // any SQL is built from it.
    header.insert(s("narration\") VALUES (1); DROP TABLE ledgers; --"), s("x"));
    EXPECT_THROW(VoucherDbHelper::insertPaymentVoucher({}, {}, header), DataError);
    EXPECT_TRUE(db_->tableExists(s("ledgers")));
    EXPECT_EQ(totalRows(), 0);
}

// The insert text a row's columns make is kept: the same columns in another order still land
// in their own columns, and a column the table has dropped since is refused again.
TEST_F(VoucherSaves, AKeptInsertFollowsTheRowsColumnsAndTheTablesSchema) {
    db_->executeScript(s("CREATE TABLE scratch (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    // Both rows have the same columns but different values: ab stores 1 and 2, ba stores a = 4 and
    // b = 3. A row filled by position instead of by name would read 34 in the middle of the
    // result, not 43.
    const RowMap ab{{s("a"), s("1")}, {s("b"), s("2")}};
    const RowMap ba{{s("b"), s("3")}, {s("a"), s("4")}};
    for (const RowMap& row : {ab, ba, ab}) VoucherSave::insertRow(*db_, s("scratch"), row);
    EXPECT_EQ(db_->query(s("SELECT group_concat(a || b, ' ') AS ab FROM scratch"))
                  .front()
                  .value(s("ab"))
                  .toString(),
              s("12 43 12"));
    // The insert text for a and b has been used three times by now, so the next call shows that a
    // kept text does not outlive the schema it was made for.
    db_->executeScript(s("ALTER TABLE scratch DROP COLUMN b"));
    try {
        VoucherSave::insertRow(*db_, s("scratch"), ab);
        ADD_FAILURE() << "inserted into a dropped column";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), s("table scratch has no column b"));
    }
    // The returned id is 4: three rows went in before, and the refused insert used up no id.
    EXPECT_EQ(VoucherSave::insertRow(*db_, s("scratch"), {{s("a"), s("5")}}), 4);
    db_->executeScript(s("DROP TABLE scratch"));
    // The column set {a} worked a moment ago, but with the table gone it must be refused as well.
    EXPECT_THROW(VoucherSave::insertRow(*db_, s("scratch"), {{s("a"), s("6")}}), DataError);
}

TEST(VoucherSavesWithoutCompany, SaveRaisesDatabaseNotInitializedButQueriesAnswer) {
    // No company is selected here, so the fixture is not used, and the sync service is installed
    // and reset by hand.
    DbTestEnv env;
    CountingDriveSync::Log sync;
    DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync));
    try {
        VoucherDbHelper::insertContraVoucher({{s("company_id"), kCo},
                                              {s("voucher_no"), s("C1")},
                                              {s("voucher_date"), s("2025-05-10")}});
        ADD_FAILURE() << "saved into the shared in-memory database";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), s("Database not initialized"));
    }
    // Reading without a company gives an empty list, whereas the save above raises an error.
    EXPECT_TRUE(VoucherDbHelper::getBankCashAccounts(kCo).empty());
    EXPECT_EQ(
        DatabaseHelper::instance().database()->scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(),
        0);
    EXPECT_TRUE(sync.requests.isEmpty());
    DriveSyncService::resetForTests();
}

// A change-log row the sync could not find its row by is refused, writing nothing: ledgers and
// the company go by their key, every other table by its id.
TEST_F(VoucherSaves, AChangeLogRowMustNameItsRow) {
    struct Case {
        const char* table;
        std::optional<qint64> id;
        std::optional<QString> key;
        bool logged;
    };
    // An ordinary table needs an id and no key; ledgers and companies need a key and no id. Giving
    // both, neither or the wrong one is refused, and a key of blanks counts as no key.
    const Case cases[] = {
        {"invoice_master", 7, std::nullopt, true},
        {"ledgers", std::nullopt, s("USR_ACC_1"), true},
        {"companies", std::nullopt, kCo, true},
        {"invoice_master", std::nullopt, std::nullopt, false},
        {"invoice_master", std::nullopt, s("7"), false},
        {"invoice_master", 7, s("7"), false},
        {"ledgers", std::nullopt, std::nullopt, false},
        {"ledgers", std::nullopt, s("  "), false},
        {"ledgers", 7, std::nullopt, false},
        {"companies", std::nullopt, s(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " id " + (c.id ? std::to_string(*c.id) : "-") +
                     " key '" + (c.key ? c.key->toStdString() : "-") + "'");
        const qint64 before = count(s("sync_log"));
        // Each case has its own transaction, ended before the next begins.
        SqlTransaction txn(*db_, TransactionMode::Immediate);
        const auto log = [&] {
            SyncLogHelper::logEntry(txn, SyncLogHelper::newBatchId(), kCo, s("INSERT"), s(c.table),
                                    c.id, c.key);
        };
        if (c.logged) {
            EXPECT_NO_THROW(log());
        } else {
            EXPECT_THROW(log(), DataError);
        }
        // Commits even after a refusal: a row written before the error would then show up in the
        // count, while a rollback would hide it.
        txn.commit();
        EXPECT_EQ(count(s("sync_log")), before + (c.logged ? 1 : 0));
    }
}

TEST_F(VoucherSaves, JournalWithItsLinkedTdsJournal) {
    // linkedMaster alone saves one journal.
    VoucherDbHelper::insertJournalVoucher(journal(s("J1")),
                                          {entry("A", "DEBIT", 10), entry("B", "CREDIT", 10)},
                                          journal(s("TDS/J1")));
    // A linked header without linked entries is ignored, so TDS/J1 is not stored.
    EXPECT_EQ(count(s("journal_master")), 1);

    const QString other = s("OVCOMP002");
    // The returned id is that of the main journal; the linked one is found by its number and
    // points back to it through tds_against_journal_id.
    const qint64 first = VoucherDbHelper::insertJournalVoucher(
        journal(s("J2")), {entry("EXP", "DEBIT", 1000), entry("SUPP", "CREDIT", 1000)},
        journal(s("TDS/J2"), other),
        std::vector<RowMap>{entry("SUPP", "DEBIT", 20), entry("TDS", "CREDIT", 20)});
    const auto second =
        db_->query(s("SELECT id, tds_against_journal_id FROM journal_master WHERE voucher_no = "
                     "'TDS/J2'"));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].value(s("tds_against_journal_id")).toLongLong(), first);
    const qint64 secondId = second[0].value(s("id")).toLongLong();
    EXPECT_EQ(
        db_->scalar(s("SELECT COUNT(*) FROM journal_entries WHERE journal_id = ?"), {secondId})
            ->toInt(),
        2);

    // Takes the batch of the newest log row. It covers both journals, a header and two entries
    // each: three rows for the first company, then three for the other.
    const auto log =
        db_->query(s("SELECT company_id FROM sync_log WHERE batch_id = (SELECT batch_id FROM "
                     "sync_log ORDER BY id DESC LIMIT 1) ORDER BY id"));
    QStringList companies;
    for (const auto& row : log) companies << row.value(s("company_id")).toString();
    EXPECT_EQ(companies, (QStringList{kCo, kCo, kCo, other, other, other}));
    // Two saves in this test, two requests: the linked journal adds none, even though it belongs
    // to another company.
    EXPECT_EQ(sync_.requests.size(), 2);
}

TEST_F(VoucherSaves, AutoTdsJournalWritesAndLogsInTheCallersTransaction) {
    const QString batch = SyncLogHelper::newBatchId();
    const VoucherDbHelper::AutoTds tds{250.0, s("ACC_TDS_194C"), s("1024"), 12500.456};
    {
        // The journal is written inside a transaction that the caller owns, and the caller alone
        // decides whether it stays.
        SqlTransaction txn(*db_, TransactionMode::Immediate);
        VoucherDbHelper::insertAutoTdsJournal(txn, 41, batch, kCo, s("TDS on bill"), s("SUPP"), tds,
                                              s("2025-05-10"), s("TDS/SUPP/17"));
        // The counts run on the connection that holds the transaction, so they see its uncommitted
        // rows: one header, two entries and a log row for each.
        EXPECT_EQ(count(s("journal_master")), 1);
        EXPECT_EQ(count(s("journal_entries")), 2);
        EXPECT_EQ(count(s("sync_log")), 3);
        // Not committed: the caller's rollback takes the journal with it.
    }
    EXPECT_EQ(totalRows(), 0);

    // The same batch id and voucher number serve again. That works because the rollback removed
    // the first attempt, and it is why the batch holds three log rows at the end and not six.
    SqlTransaction txn(*db_, TransactionMode::Immediate);
    const qint64 id = VoucherDbHelper::insertAutoTdsJournal(
        txn, 41, batch, kCo, s("TDS on bill"), s("SUPP"), tds, s("2025-05-10"), s("TDS/SUPP/17"));
    txn.commit();
    EXPECT_EQ(db_->scalar(s("SELECT tds_against_invoice_id FROM journal_master WHERE id = ?"), {id})
                  ->toInt(),
              41);
    const auto entries =
        db_->query(s("SELECT account_code, entry_type, amount, tds_section_code, "
                     "tds_base_amount, tds_party_code FROM journal_entries ORDER BY id"));
    ASSERT_EQ(entries.size(), 2u);
    // Account and side are joined so that one comparison checks both: the party is debited first,
    // then the TDS account is credited.
    EXPECT_EQ(entries[0].value(s("account_code")).toString() +
                  entries[0].value(s("entry_type")).toString(),
              s("SUPPDEBIT"));
    EXPECT_EQ(entries[1].value(s("account_code")).toString() +
                  entries[1].value(s("entry_type")).toString(),
              s("ACC_TDS_194CCREDIT"));
    // The TDS line names its section, its base to the paisa and its party; the party's does not.
    EXPECT_EQ(entries[1].value(s("tds_section_code")).toString(), s("1024"));
    // The base went in as 12500.456. The comparison is exact, so the value has to be rounded
    // before it is stored.
    EXPECT_EQ(entries[1].value(s("tds_base_amount")).toDouble(), 12500.46);
    EXPECT_EQ(entries[1].value(s("tds_party_code")).toString(), s("SUPP"));
    EXPECT_TRUE(entries[0].value(s("tds_section_code")).isNull());
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM sync_log WHERE batch_id = ?"), {batch})->toInt(),
              3);
    // Even after the commit nothing has been requested: asking for a sync is left to the owner of
    // the transaction.
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(VoucherSaves, ATakenContraOrJournalNumberStoresNothing) {
    const RowMap contra{{s("company_id"), kCo},
                        {s("voucher_no"), s("C1")},
                        {s("voucher_date"), s("2025-05-10")},
                        {s("dr_account_code"), s("BANK1")},
                        {s("cr_account_code"), s("CASH")},
                        {s("total_amount"), 100.0}};
    VoucherDbHelper::insertContraVoucher(contra);
    VoucherDbHelper::insertJournalVoucher(journal(s("J1")),
                                          {entry("A", "DEBIT", 10), entry("B", "CREDIT", 10)});
    // The total includes the log rows of the two good saves, so a stray log entry from a failed
    // one would change it.
    const qint64 before = totalRows();
    EXPECT_THROW(VoucherDbHelper::insertContraVoucher(contra), DataError);
    // The entries balance, so the taken number is what stops this save.
    EXPECT_THROW(VoucherDbHelper::insertJournalVoucher(
                     journal(s("J1")), {entry("A", "DEBIT", 10), entry("B", "CREDIT", 10)}),
                 DataError);
    EXPECT_EQ(totalRows(), before);
    // Both requests come from the saves that succeeded.
    EXPECT_EQ(sync_.requests.size(), 2);
}

TEST_F(VoucherSaves, FreeJournalNumbersDuplicatesAndBankAccounts) {
    const QString wanted = s("TDS/ABC/17");
    // A free number comes back unchanged. Once it is taken, a suffix is added, starting at -2 and
    // going up to the first one not in use.
    EXPECT_EQ(VoucherDbHelper::uniqueJournalVoucherNo(*db_, wanted), wanted);
    // A journal without entries has equal sides of zero and is accepted; here it only occupies the
    // number.
    VoucherDbHelper::insertJournalVoucher(journal(wanted), {});
    EXPECT_EQ(VoucherDbHelper::uniqueJournalVoucherNo(*db_, wanted), s("TDS/ABC/17-2"));
    VoucherDbHelper::insertJournalVoucher(journal(s("TDS/ABC/17-2")), {});
    EXPECT_EQ(VoucherDbHelper::uniqueJournalVoucherNo(*db_, wanted), s("TDS/ABC/17-3"));

    Books books(*db_, kCo, /*seed=*/false);
    // A cancelled purchase still holds its bill number. The sale below has the same number and
    // party, but the purchase is the one that must be returned.
    const qint64 cancelled = books.bill({.type = s("PURCHASE"),
                                         .no = s("INV-9"),
                                         .date = s("2025-05-01"),
                                         .party = s("SUPP"),
                                         .cancelled = true});
    books.bill({.type = s("SALE"), .no = s("INV-9"), .date = s("2025-05-01"), .party = s("SUPP")});
    const auto duplicate = VoucherDbHelper::findDuplicateVoucher(s("SUPP"), kCo, s("INV-9"));
    ASSERT_TRUE(duplicate.has_value());
    EXPECT_EQ(duplicate->value(s("id")).toLongLong(), cancelled);
    EXPECT_FALSE(VoucherDbHelper::findDuplicateVoucher(s("SUPP"), kCo, s("INV-10")).has_value());

    books.ledger(s("CASH2"), s("Cash B"), s("GRP_CASH_IN_HAND"));
    books.ledger(s("BANKZ"), s("Z Bank"), s("GRP_BANK_ACCOUNTS"));
    books.ledger(s("BANKA"), s("A Bank"), s("GRP_BANK_ACCOUNTS"));
    books.ledger(s("SUPP"), s("Supplier"), s("GRP_SUNDRY_CREDITORS"));
    QStringList codes;
    for (const auto& row : VoucherDbHelper::getBankCashAccounts(kCo))
        codes << row.value(s("account_code")).toString();
    // The supplier is left out because its group is neither bank nor cash. The order is not that
    // of insertion, nor by name alone, which would put Cash B between the two banks.
    EXPECT_EQ(codes, (QStringList{s("BANKA"), s("BANKZ"), s("CASH2")}));
}

// Every save of journal lines refuses debits and credits a paisa apart, before a row is
// written; the linked TDS journal too.
TEST_F(VoucherSaves, AJournalWhoseSidesDifferByAPaisaStoresNothing) {
    // The difference is debit minus credit in paise: 1000.01 against 1000 gives 1, 1000 against
    // 820 gives 18000, and a lone credit of 10 gives -1000. Amounts are rounded to the paisa, so
    // 0.004 becomes 0 and 0.005 becomes 1, which leaves -1.
    struct Case {
        const char* what;
        std::vector<RowMap> entries;
        qint64 difference;
    } cases[] = {
        {"a paisa more debit", {entry("A", "DEBIT", 1000.01), entry("B", "CREDIT", 1000)}, 1},
        {"the GST left out", {entry("M", "DEBIT", 1000), entry("BANK", "CREDIT", 820)}, 18000},
        {"one side only", {entry("A", "CREDIT", 10)}, -1000},
        {"halves of a paisa", {entry("A", "DEBIT", 0.004), entry("B", "CREDIT", 0.005)}, -1},
        // Balanced, yet the cash is credited less than nothing.
        {"a credit below zero",
         {entry("M", "DEBIT", 1000), entry("CGST", "DEBIT", 90), entry("SGST", "DEBIT", 90),
          entry("ROUND", "CREDIT", 2000), entry("CASH", "CREDIT", -820)},
         0},
        {"a line of nothing",
         {entry("A", "DEBIT", 5), entry("B", "CREDIT", 5), entry("C", "DEBIT", 0)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two cases differ by 0 and are refused all the same, for an amount below zero or
        // of zero: 1000 + 90 + 90 equals 2000 - 820, yet the cash line is negative.
        EXPECT_EQ(journal_balance::differencePaise(c.entries), c.difference);
        EXPECT_THROW(VoucherDbHelper::insertJournalVoucher(journal(s("J1")), c.entries), DataError);
        // Here the main journal is sound and the linked one is not. The zero total below shows
        // that the main one is not stored on its own.
        EXPECT_THROW(VoucherDbHelper::insertJournalVoucher(
                         journal(s("J2")), {entry("A", "DEBIT", 5), entry("B", "CREDIT", 5)},
                         journal(s("TDS/J2")), c.entries),
                     DataError);
        EXPECT_EQ(totalRows(), 0);
    }
    try {
        journal_balance::require({entry("M", "DEBIT", 1000), entry("BANK", "CREDIT", 820)});
        ADD_FAILURE() << "not refused";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), s("Total Debit (₹1000.00) and Total Credit (₹820.00) must be equal."));
    }
    // An entry that is neither debit nor credit is refused, since it would belong to no side.
    EXPECT_THROW(journal_balance::require({entry("A", "BOTH", 1)}), DataError);
    // Balanced to the paisa (0.1 + 0.2 against 0.3) is saved.
    VoucherDbHelper::insertJournalVoucher(
        journal(s("J3")),
        {entry("A", "DEBIT", 0.1), entry("B", "DEBIT", 0.2), entry("C", "CREDIT", 0.3)});
    // As doubles 0.1 + 0.2 is slightly more than 0.3, but in paise 10 + 20 equals 30. J3 is the
    // only journal stored in this test, so all three entries are its own.
    EXPECT_EQ(count(s("journal_entries")), 3);
}

// A bill's header total against its parts: the header's own sum to the paisa, and the lines
// and charges within a paisa each.
TEST(BillTotalCheck, AHeaderTotalThatIsNotItsPartsIsRefused) {
    // The first five figures have to add up to the last one.
    const auto header = [](double taxable, double cgst, double sgst, double igst, double round,
                           double grand) {
        return RowMap{{s("taxable_amount"), taxable}, {s("cgst_total"), cgst},
                      {s("sgst_total"), sgst},       {s("igst_total"), igst},
                      {s("round_off"), round},       {s("grand_total"), grand}};
    };
    // A line contributes quantity times rate less its discount, so 10 at 100 with a discount of 10
    // gives 990.
    const auto line = [](double qty, double rate, double discount = 0) {
        return RowMap{{s("quantity"), qty}, {s("rate"), rate}, {s("discount_amount"), discount}};
    };
    // In the first case 10 x 100 + 50 gives the taxable 1050, and 1050 + 94.5 + 94.5 + 0.99 gives
    // 1239.99; a total of 1240 is a paisa off and refused. One more line of 1 makes the parts
    // 1051, beyond the few paise allowed. Three lines of 0.333 make 0.999 against 0.99, which is
    // within that allowance.
    struct Case {
        const char* what;
        RowMap header;
        std::vector<RowMap> lines;
        std::vector<double> charges;
        bool refused;
    } cases[] = {
        {"adds up", header(1050, 94.5, 94.5, 0, 0.99, 1239.99), {line(10, 100)}, {50}, false},
        {"a paisa over", header(1050, 94.5, 94.5, 0, 0.99, 1240), {line(10, 100)}, {50}, true},
        {"a line more",
         header(1050, 94.5, 94.5, 0, 0.99, 1239.99),
         {line(10, 100), line(1, 1)},
         {50},
         true},
        {"a discount charge", header(950, 0, 0, 171, 0, 1121), {line(10, 100)}, {-50}, false},
        {"a line discount", header(990, 0, 0, 0, 0, 990), {line(10, 100, 10)}, {}, false},
        {"thirds rounded apart",
         header(0.99, 0, 0, 0, 0, 0.99),
         {line(1, 0.333), line(1, 0.333), line(1, 0.333)},
         {},
         false},
        {"a note four times its lines",
         header(4897, 0, 0, 747, 0, 5644),
         {line(25, 48.97)},
         {},
         true},
        // A discount of 500 on a soap of 49, every part of it turned round.
        {"a bill below zero", header(-451, -11, -11, 0, 0, -473), {line(1, 49)}, {-500}, true},
        {"a round-off below zero", header(49, 1.23, 1.23, 0, -60, -8.54), {line(1, 49)}, {}, true},
        {"a bill of nothing", header(0, 0, 0, 0, 0, 0), {line(1, 49)}, {-49}, false},
    };
    // Some refused headers add up by themselves. 4897 + 747 is 5644, but 25 x 48.97 is only
    // 1224.25, a quarter of the taxable amount. -451 - 11 - 11 is -473, and 49 + 1.23 + 1.23 - 60
    // is -8.54: both agree with their parts and are refused for being below zero. A total of
    // exactly zero is allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text from refusal is empty when the bill is accepted; require has to reach the same
        // verdict by throwing or not, so both are checked for each case.
        EXPECT_EQ(!bill_total_check::refusal(c.header, c.lines, c.charges).isEmpty(), c.refused);
        if (c.refused)
            EXPECT_THROW(bill_total_check::require(c.header, c.lines, c.charges), DataError);
        else
            EXPECT_NO_THROW(bill_total_check::require(c.header, c.lines, c.charges));
    }
}
