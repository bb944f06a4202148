// The asset purchase store on a company file of its own: a purchase is read back as saved, its
// journal rows and the asset's purchase date logged under one batch; what it refuses or fails
// on the way leaves no row, no log row, no purchase date and no sync request.
#include <gtest/gtest.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/utf8_text.h"
#include "services/assets/asset_purchase_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Both the seeded ledgers and the journal header use this company. The stores are asked for it
// again when a purchase is read back.
const QString kCo = QStringLiteral("OVCOMP001");

RowMap purchaseLine(const char* account, const char* side, double amount) {
    return {{s("account_code"), s(account)}, {s("entry_type"), s(side)}, {s("amount"), amount}};
}

// A lathe bought from the bank with GST inside the state and a round-off.
AssetPurchase lathe() {
    // The two sides meet to the paisa: debits 10000.35 + 900.03 + 900.03 = 11800.41, credits 0.41
    // + 11800.00 = 11800.41. The refusal cases change one thing in this purchase, so it has to be
    // acceptable as it stands.
    AssetPurchase p;
    p.journal.header = {{s("company_id"), kCo},
                        {s("voucher_date"), s("2025-05-10")},
                        {s("narration"), s("Fixed Asset purchase — खराद मशीन")},
                        {s("is_cancelled"), 0}};
    p.journal.entries = {purchaseLine("LATHE", "DEBIT", 10000.35),
                         purchaseLine("ACC_CGST_INPUT", "DEBIT", 900.03),
                         purchaseLine("ACC_SGST_INPUT", "DEBIT", 900.03),
                         purchaseLine("ACC_ROUND_OFF", "CREDIT", 0.41),
                         purchaseLine("BANK1", "CREDIT", 11800.0)};
    p.assetCode = s("LATHE");
    p.purchaseStamp = s("2025-05-10T14:30:05.120");
    return p;
}

// Builds a fresh lathe purchase on each call and lets the callable alter it in place, so a case
// differs from the accepted purchase only by what its lambda does and no change leaks into the
// next case.
template <typename F>
AssetPurchase changedPurchase(F change) {
    AssetPurchase p = lathe();
    change(p);
    return p;
}

// Gives each test a company with two fixed-asset ledgers: LATHE without a purchase date and DRILL
// with one. That difference lets the tests tell a date being filled in from a date being kept.
class AssetPurchaseStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        for (const char* code : {"LATHE", "DRILL"})
            db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                           "group_code, asset_code) VALUES (?, ?, ?, ?, 'GRP_FIXED_ASSETS', 'PM')"),
                         {kCo, s(code), s(code), s(code)});
        db_->execute(s("UPDATE ledgers SET purchase_date = '2024-04-01T09:00:00.000' WHERE "
                       "account_code = 'DRILL'"));
        // The counts in the tests are absolute, so the log has to start empty whatever the
        // preparation above may have put into it.
        db_->execute(s("DELETE FROM sync_log"));
        // Notes, at the moment the sync is asked for, whether the transaction is already over. A
        // request made before the commit would leave the flag false.
        sync_.onRequest = [this](const QString&) { committedAtRequest_ = !db_->inTransaction(); };
    }
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // The ledger row exists from SetUp on, so the result can be dereferenced; a missing purchase
    // date shows as a null value in it, not as a missing row.
    QVariant latheBought() {
        return *db_->scalar(s("SELECT purchase_date FROM ledgers WHERE account_code = 'LATHE'"));
    }
    // "<operation> <table>" of every log row, and whether they share one batch.
    std::pair<QStringList, bool> log() {
        QStringList out;
        QSet<QString> batches;
        for (const QVariantMap& r : db_->query(
                 s("SELECT operation, table_name, batch_id, company_id FROM sync_log ORDER BY id"))) {
            out << r.value(s("operation")).toString() + s(" ") + r.value(s("table_name")).toString();
            batches << r.value(s("batch_id")).toString() + r.value(s("company_id")).toString();
        }
        // Batch and company are joined into one key, so rows of one batch under two companies
        // count as two. An empty log gives false as well, since the set then has size 0.
        return {out, batches.size() == 1};
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    bool committedAtRequest_ = false;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(AssetPurchaseStoreTest, APurchaseIsReadBackAsSavedWithItsRowsLoggedUnderOneBatch) {
    struct Case {
        const char* name;
        AssetPurchase purchase;
        // Differs from the purchase's own stamp when the ledger already had a date: the DRILL case
        // passes the stamp of 2025-05-10 but keeps 2024-04-01.
        QString storedStamp;  // what the asset's ledger holds after the save
        QStringList logged;
    };
    // One header and two entries, which is all the DRILL purchase logs. The lathe has five entries
    // and a ledger update, so its case appends three more entries and the update, seven rows in
    // all.
    const QStringList journal{s("INSERT journal_master"), s("INSERT journal_entries"),
                              s("INSERT journal_entries")};
    const std::vector<Case> cases = {
        {"an asset without its purchase date gets it", lathe(), s("2025-05-10T14:30:05.120"),
         journal + QStringList{s("INSERT journal_entries"), s("INSERT journal_entries"),
                               s("INSERT journal_entries"), s("UPDATE ledgers")}},
        {"one that has it keeps it", changedPurchase([](AssetPurchase& p) {
             p.assetCode = s("DRILL");
             p.journal.entries = {purchaseLine("DRILL", "DEBIT", 2500),
                                  purchaseLine("SUPPLIER", "CREDIT", 2500)};
         }),
         s("2024-04-01T09:00:00.000"), journal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would also see the first one's seven rows, and two batches.
        db_->execute(s("DELETE FROM sync_log"));
        EXPECT_TRUE(AssetPurchaseStore::refusal(c.purchase).isEmpty());
        // Cleared before each save, so that a true left by the case before cannot stand in for
        // this one.
        committedAtRequest_ = false;
        const qint64 id = AssetPurchaseStore::save(db_, c.purchase);
        EXPECT_TRUE(committedAtRequest_);
        // Reading back takes the purchase date from the asset's ledger, so the expected purchase
        // carries the stored stamp instead of the one passed in.
        AssetPurchase expected = c.purchase;
        expected.purchaseStamp = c.storedStamp;
        EXPECT_EQ(AssetPurchaseStore::read(*db_, kCo, id), expected);
        EXPECT_EQ(log(), std::make_pair(c.logged, true));
        EXPECT_TRUE(db_->scalar(s("SELECT voucher_no FROM journal_master WHERE id = ?"), {id})
                        ->toString()
                        .startsWith(s("ASP-")));
    }
    // A purchase is looked up by company and id together; another company's code or an id that no
    // save returned gives an empty result.
    EXPECT_FALSE(AssetPurchaseStore::read(*db_, s("OVCOMP002"), 1));
    EXPECT_FALSE(AssetPurchaseStore::read(*db_, kCo, 99));
    // One request for each of the two saves, both naming the company.
    EXPECT_EQ(sync_.requests, QStringList(2, kCo));
}

TEST_F(AssetPurchaseStoreTest, ARefusedPurchaseWritesNothing) {
    struct Case {
        const char* name;
        AssetPurchase purchase;
    };
    const std::vector<Case> cases = {
        {"no asset", changedPurchase([](AssetPurchase& p) { p.assetCode = s(" "); })},
        {"an asset the journal does not debit",
         changedPurchase([](AssetPurchase& p) { p.assetCode = s("BANK1"); })},
        {"a stamp that is no date and time",
         changedPurchase([](AssetPurchase& p) { p.purchaseStamp = s("2025-05-10"); })},
        {"a TDS journal", changedPurchase([](AssetPurchase& p) { p.journal.tds.emplace(); })},
        {"no company",
         changedPurchase([](AssetPurchase& p) { p.journal.header.remove(s("company_id")); })},
        {"a date that is not yyyy-mm-dd", changedPurchase([](AssetPurchase& p) {
             p.journal.header.insert(s("voucher_date"), s("10-05-2025"));
         })},
        {"an entry without its account", changedPurchase([](AssetPurchase& p) {
             p.journal.entries[1].remove(s("account_code"));
         })},
        {"no entries", changedPurchase([](AssetPurchase& p) { p.journal.entries.clear(); })},
        {"debits and credits a paisa apart", changedPurchase([](AssetPurchase& p) {
             // Lowers the bank credit by 0.01, so credits come to 11800.40 against debits of
             // 11800.41. The smallest possible difference must already be refused.
             p.journal.entries.back().insert(s("amount"), 11799.99);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(AssetPurchaseStore::save(db_, c.purchase), DataError);
        // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
        EXPECT_EQ(count("journal_master") + count("journal_entries") + count("sync_log"), 0);
        EXPECT_TRUE(latheBought().isNull());
        // A refusal must not leave a transaction open, or the next case would run inside it.
        EXPECT_FALSE(db_->inTransaction());
    }
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(AssetPurchaseStoreTest, AFailureMidSaveLeavesNothing) {
    struct Case {
        const char* name;
        const char* failing;  // the statement that fails, by its text
        // For the log rows the seventh is the last: one for the header, five for the entries and
        // then the one for the ledger's update. Failing there shows that even a finished journal
        // is taken back.
        int at;               // at its n-th run
    };
    const std::vector<Case> cases = {
        {"the third entry", "INSERT INTO \"journal_entries\"", 3},
        {"the purchase date", "UPDATE ledgers SET purchase_date", 1},
        {"the purchase date's log row", "INSERT INTO sync_log", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        db_->setFailureHook([&](const QString& sql) {
            // The counter moves only on statements that contain the text, because && stops at the
            // first false. A non-empty answer makes the statement fail with that message; an empty
            // one lets it run.
            return sql.contains(s(c.failing)) && ++seen == c.at ? s("disk full") : QString();
        });
        EXPECT_THROW(AssetPurchaseStore::save(db_, lathe()), DataError);
        // The hook refers to locals of this loop, so it has to go before they do.
        db_->setFailureHook({});
        // Shows that the chosen statement was reached and that no further one like it was tried
        // after the failure.
        EXPECT_EQ(seen, c.at);
        EXPECT_EQ(count("journal_master") + count("journal_entries") + count("sync_log"), 0);
        EXPECT_TRUE(latheBought().isNull());
        EXPECT_FALSE(db_->inTransaction());
    }
    EXPECT_TRUE(sync_.requests.isEmpty());
}
