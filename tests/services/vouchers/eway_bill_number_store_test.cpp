// The e-way bill number store on a company file of its own: what it stores on a bill it reads
// back, with its one log row; what it refuses or fails on leaves the bill and the log as they
// were.
#include <gtest/gtest.h>

#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/eway_bill_number_store.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kCo = QStringLiteral("OVCOMP001");

// Each test starts from one sale bill that already carries a number and a date, so a wrongly
// written or cleared field shows as a difference from kept().
class EwayBillNumberStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        db_->execute(
            s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
              "account_code, company_state_code, customer_state_code, supply_type, "
              "taxable_amount, cgst_total, sgst_total, igst_total, grand_total, eway_bill_no, "
              "eway_bill_date) VALUES (?, 'SALE', 'OV/Sales/1001', '2025-04-05', 'PARTY1', '03', "
              "'03', 'B2B', 100000, 9000, 9000, 0, 118000, '111111111111', '2025-04-06')"),
            {kCo});
        // The SELECT has no WHERE, so it relies on the bill just inserted being the only row of
        // invoice_master.
        bill_ = db_->scalar(s("SELECT id FROM invoice_master"))->toLongLong();
    }
    // Counts the log rows of every company. The bill above goes in by plain SQL and leaves no log
    // row, so a test's count starts at 0.
    qint64 logRows() { return db_->scalar(s("SELECT COUNT(*) FROM sync_log"))->toLongLong(); }
    // The number and date must stay the same as the literals in the INSERT of SetUp, or the checks
    // for an untouched bill fail.
    EwayBillEntry kept() const { return {bill_, s("111111111111"), s("2025-04-06")}; }

    // Members are destroyed in reverse order, so db_ lets go of its handle before the environment
    // it came from goes.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    qint64 bill_ = 0;
};

}  // namespace

TEST_F(EwayBillNumberStoreTest, AnEntryIsReadBackAsStoredWithItsLogRow) {
    EXPECT_EQ(EwayBillNumberStore::read(*db_, kCo, bill_), kept());
    // The order matters: the second entry must clear the date the first one stored, and the third
    // must clear the number too. A save that skipped empty fields would fail here.
    const std::vector<EwayBillEntry> entries = {
        {bill_, s("351000012345"), s("2025-04-07")},
        {bill_, s("351000012345"), std::nullopt},
        {bill_, std::nullopt, std::nullopt},
    };
    qint64 logged = logRows();
    for (const EwayBillEntry& e : entries) {
        SCOPED_TRACE(e.number.value_or(s("none")).toStdString());
        EXPECT_TRUE(EwayBillNumberStore::refusal(e).isEmpty());
        EwayBillNumberStore::save(*db_, kCo, e);
        EXPECT_EQ(EwayBillNumberStore::read(*db_, kCo, bill_), e);
        const QVariantMap last = db_->query(s("SELECT operation, table_name, record_id, "
                                              "company_id FROM sync_log ORDER BY id DESC LIMIT 1"))
                                     .at(0);
        // One more row for each save, including the saves that only clear a field.
        EXPECT_EQ(logRows(), ++logged);
        EXPECT_EQ(last.value(s("operation")).toString(), s("UPDATE"));
        EXPECT_EQ(last.value(s("table_name")).toString(), s("invoice_master"));
        EXPECT_EQ(last.value(s("record_id")).toLongLong(), bill_);
        EXPECT_EQ(last.value(s("company_id")).toString(), kCo);
    }
    // An unknown id and a bill asked for under another company both read as no value, not as an
    // empty entry.
    EXPECT_FALSE(EwayBillNumberStore::read(*db_, kCo, bill_ + 1));
    EXPECT_FALSE(EwayBillNumberStore::read(*db_, s("OVCOMP002"), bill_));
}

TEST_F(EwayBillNumberStoreTest, ARefusedOrFailedEntryLeavesTheBillAsItWas) {
    struct Case {
        const char* name;
        QString company;
        EwayBillEntry entry;
        const char* failing;  // a statement that fails, by its text; none when refused
    };
    // The cases run from malformed entries, through a bill not found under the given company, to a
    // statement that fails during the save.
    const std::vector<Case> cases = {
        {"no bill id", kCo, {0, s("351000012345"), std::nullopt}, nullptr},
        {"eleven digits", kCo, {bill_, s("35100001234"), std::nullopt}, nullptr},
        {"a letter among twelve", kCo, {bill_, s("35100001234X"), std::nullopt}, nullptr},
        {"a date that is not yyyy-mm-dd", kCo, {bill_, std::nullopt, s("07-04-2025")}, nullptr},
        {"a bill that is not there", kCo, {bill_ + 1, s("351000012345"), std::nullopt}, nullptr},
        {"another company's bill", s("OVCOMP002"), {bill_, s("351000012345"), std::nullopt},
         nullptr},
        {"the log row fails", kCo, {bill_, s("351000012345"), std::nullopt},
         "INSERT INTO sync_log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook answers with an error text for the statement that is to fail and an empty
        // string for the others, which then run as usual.
        if (c.failing)
            db_->setFailureHook([&](const QString& sql) {
                return sql.contains(s(c.failing)) ? s("disk full") : QString();
            });
        EXPECT_THROW(EwayBillNumberStore::save(*db_, c.company, c.entry), DataError);
        // The hook holds c by reference, so it has to be removed before this turn of the loop
        // ends.
        db_->setFailureHook({});
        EXPECT_EQ(EwayBillNumberStore::read(*db_, kCo, bill_), kept());
        EXPECT_EQ(logRows(), 0);
        // A transaction left open here would carry over into the next case.
        EXPECT_FALSE(db_->inTransaction());
    }
}
