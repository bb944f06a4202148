/*
 * Checks TdsPaymentHelper: the due date and late interest of deducted tax, the challan number
 * patterns, the monthly figures of tax deducted and paid, and the update of challan details. The
 * date, interest and pattern tests need no database. The TdsPayments tests write journals,
 * payments and challan rows into a test database, then read them back through the helper for one
 * company. A counting sync service installed in SetUp shares its log with the fixture, so a test
 * can tell whether an update asked for a sync; it has to be reset before the fixture goes.
 */
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kTdsHelperCo = s("OVCOMP001");

// Midnight unless an hour is given, so a case can also pay at 23:59 and still fall on its due
// date.
QDateTime at(int y, int m, int d, int hour = 0, int minute = 0) {
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

}  // namespace

// Tax of a month is due on the 7th of the next, and December rolls into January of the next year.
// March is the exception: its tax is due on 30 April, not 7 April.
TEST(TdsDueDate, EveryMonthOfAYear) {
    const struct {
        int year, month;
        QDate due;
    } cases[] = {{2025, 4, {2025, 5, 7}},   {2025, 5, {2025, 6, 7}},   {2025, 6, {2025, 7, 7}},
                 {2025, 7, {2025, 8, 7}},   {2025, 8, {2025, 9, 7}},   {2025, 9, {2025, 10, 7}},
                 {2025, 10, {2025, 11, 7}}, {2025, 11, {2025, 12, 7}}, {2025, 12, {2026, 1, 7}},
                 {2026, 1, {2026, 2, 7}},   {2026, 2, {2026, 3, 7}},   {2026, 3, {2026, 4, 30}}};
    for (const auto& c : cases)
        EXPECT_EQ(TdsPaymentHelper::dueDate(c.year, c.month), c.due) << c.year << "-" << c.month;
}

// Interest is 1.5% for each calendar month from the deduction through the payment, both included,
// and nothing when paid by the due date. April paid on 8 May counts two months: 10,000 x 1.5% x 2
// = 300. The product is rounded to paise first and then up to a whole rupee, so 33,333.47 x 3% =
// 1,000.0041 gives 1,000 while 33,333.67 x 3% = 1,000.0101 gives 1,001.
TEST(TdsLateInterest, DueDatesMonthsAndRounding) {
    const struct {
        const char* name;
        int month, year;
        QDateTime paid;
        // An amount of zero or less gives no interest, however late the payment is.
        double amount;
        double interest;
    } cases[] = {
        {"April paid on the due date", 4, 2025, at(2025, 5, 7), 10000, 0},
        {"April paid on the due date, late in the day", 4, 2025, at(2025, 5, 7, 23, 59), 10000, 0},
        {"April paid a day late: 2 months", 4, 2025, at(2025, 5, 8), 10000, 300},
        {"April paid at the end of May: still 2 months", 4, 2025, at(2025, 5, 31), 10000, 300},
        {"April paid in June: 3 months", 4, 2025, at(2025, 6, 1), 10000, 450},
        {"March paid on 30 April", 3, 2026, at(2026, 4, 30, 18, 0), 10000, 0},
        {"March paid on 1 May: 3 months", 3, 2026, at(2026, 5, 1), 10000, 450},
        {"December paid on 7 January", 12, 2025, at(2026, 1, 7), 10000, 0},
        {"December paid on 20 February: 3 months", 12, 2025, at(2026, 2, 20), 10000, 450},
        {"January paid on 28 February: 2 months", 1, 2026, at(2026, 2, 28), 10000, 300},
        {"1,000.0041 is 1,000 once rounded to paise", 4, 2025, at(2025, 5, 8), 33333.47, 1000},
        {"1,000.0101 goes up to 1,001", 4, 2025, at(2025, 5, 8), 33333.67, 1001},
        {"6 months of 10,000 stay 900", 4, 2025, at(2025, 9, 30), 10000, 900},
        {"an amount of 0", 4, 2025, at(2026, 5, 8), 0, 0},
        {"a negative amount", 4, 2025, at(2026, 5, 8), -500, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TdsPaymentHelper::lateInterest(c.month, c.year, c.paid, c.amount),
                         c.interest)
            << c.name;
}

// Each month of 2025-26 with tax of 12,345.67 deposited on 15 May 2026.
TEST(TdsLateInterest, AYearPaidLate) {
    // In order from April to March. April runs 14 months to May 2026: 12,345.67 x 1.5% x 14 =
    // 2,592.59, so 2,593. March runs 3 months: 555.56, so 556.
    const double expected[] = {2593, 2408, 2223, 2038, 1852, 1667, 1482, 1297, 1112, 926, 741, 556};
    for (int i = 0; i < 12; ++i) {
        // i = 0 gives 4, i = 8 gives 12 and i = 9 wraps to 1, where the year below moves on to
        // 2026.
        const int month = (3 + i) % 12 + 1;  // April .. March
        const int year = month >= 4 ? 2025 : 2026;
        const int months = 14 - i;
        SCOPED_TRACE(month);
        // Ties the count to the calendar: January 2026 to May 2026 is 0 + 5 - 1 + 1 = 5 months,
        // the same as 14 - 9.
        EXPECT_EQ((2026 - year) * 12 + 5 - month + 1, months);
        EXPECT_DOUBLE_EQ(TdsPaymentHelper::lateInterest(month, year, at(2026, 5, 15), 12345.67),
                         expected[i]);
    }
}

TEST(TdsChallanPatterns, BsrCodeAndChallanNumber) {
    for (const char* ok : {"1234567", " 1234567 "})
        EXPECT_TRUE(TdsPaymentHelper::isValidBsr(s(ok)));
    // Outer blanks are trimmed but an inner one fails, and so do full-width digits, which a
    // Unicode-aware digit class would let through.
    for (const char* bad : {"123456", "12345678", "123456A", "", "12 34567", "１２３４５６７"})
        EXPECT_FALSE(TdsPaymentHelper::isValidBsr(s(bad))) << bad;
    for (const char* ok : {"12345", " 12345 ", "\t00001\n"})
        EXPECT_TRUE(TdsPaymentHelper::isValidChallanNo(s(ok))) << ok;
    // A newline inside the text is not trimmed away, so a pattern matching line by line would
    // wrongly take the first line as a whole number.
    for (const char* bad : {"1234A", "1234", "123456", "12345\n6", ""})
        EXPECT_FALSE(TdsPaymentHelper::isValidChallanNo(s(bad))) << bad;
    // The patterns themselves are anchored and do not trim.
    EXPECT_FALSE(TdsPaymentHelper::challanNoRegex().match(s(" 12345")).hasMatch());
    EXPECT_TRUE(TdsPaymentHelper::bsrRegex().match(s("7654321")).hasMatch());
}

namespace {

// One company's books in a test database, with a sync service that records requests. The helpers
// fix the company, supplier and dates, so a test states just what it varies.
class TdsPayments : public ::testing::Test {
  protected:
    // The counting service goes in before any voucher is written, and the database is fetched
    // after the company is selected. SUP1 must exist because credit() debits it.
    void SetUp() override {
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kTdsHelperCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(s("SUP1"), s("Supplier"), s("GRP_SUNDRY_CREDITORS"));
    }
    // Runs before the members are destroyed, so the service that writes into sync_ is reset while
    // sync_ is still alive.
    void TearDown() override { DriveSyncService::resetForTests(); }

    // Writes a balanced journal: the supplier is debited and the given TDS ledger credited, which
    // is the shape of a deduction. A null books means the fixture's own company; an empty
    // againstInvoice leaves the journal unlinked.
    void credit(const char* no, const char* date, const char* ledger, double amount,
                bool cancelled = false, QVariant againstInvoice = {}, Books* books = nullptr) {
        (books ? books : books_.get())
            ->journal({.no = s(no),
                       .date = s(date),
                       .lines = {{s("SUP1"), s("DEBIT"), amount}, {s(ledger), s("CREDIT"), amount}},
                       .cancelled = cancelled,
                       .tdsAgainstInvoice = againstInvoice});
    }
    // The total is 1,000 whatever the challans of the payment say, so a paid figure that differs
    // from it must come from the challan rows.
    qint64 payment(const char* no, bool cancelled = false) {
        return books_->payment({.no = s(no),
                                .date = s("2025-06-05"),
                                .party = s("ACC_TDS_RENT"),
                                .total = 1000,
                                .cancelled = cancelled});
    }
    // Leaves bsr_code, challan_no and challan_date out of the insert, so they start as NULL. The
    // company can differ from the payment's own, to test that rows are filtered by company.
    qint64 challan(qint64 payment, const char* ledger, const char* month, double tds,
                   const QString& company = kTdsHelperCo) {
        db_->execute(s("INSERT INTO tds_challans (company_id, payment_voucher_id, "
                       "tds_ledger_code, tds_month, tds_amount) VALUES (?, ?, ?, ?, ?)"),
                     {company, payment, s(ledger), s(month), tds});
        // Has to follow the insert directly, as another insert on this connection would replace
        // the id.
        return db_->lastInsertRowId();
    }
    double deducted(const char* ledger, const char* month) {
        return TdsPaymentHelper::deductedInMonth(*db_, kTdsHelperCo, s(ledger), s(month));
    }
    double paid(const char* ledger, const char* month) {
        return TdsPaymentHelper::paidForMonth(*db_, kTdsHelperCo, s(ledger), s(month));
    }
    // Compared before and after a call, since the setup may have logged rows of its own.
    int logRows() { return db_->scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(); }

    // Declared first and so destroyed last, after books_ and db_ have let go of the database.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_F(TdsPayments, DeductedInAMonth) {
    credit("J1", "2025-04-30", "ACC_TDS_RENT", 1000);
    credit("J2", "2025-05-01", "ACC_TDS_RENT", 500);
    credit("J3", "2025-04-10", "ACC_TDS_RENT", 200.25, false, 7);  // a purchase's TDS journal
    credit("J4", "2025-04-20", "ACC_TDS_RENT", 700, true);         // cancelled
    credit("J5", "2025-04-20", "ACC_TDS_PROF_TECH_FEES", 300);     // another ledger
    // A debit on the TDS ledger is not set off against the credits: April stays 1,000 + 200.25 =
    // 1,200.25 rather than 1,150.25.
    books_->journal(
        {.no = s("J6"),
         .date = s("2025-04-25"),
         .lines = {{s("ACC_TDS_RENT"), s("DEBIT"), 50}, {s("ACC_CASH"), s("CREDIT"), 50}}});
    Books other(*db_, s("OVCOMP002"), false);
    credit("X1", "2025-04-15", "ACC_TDS_RENT", 400, false, {}, &other);

    EXPECT_DOUBLE_EQ(deducted("ACC_TDS_RENT", "2025-04"), 1200.25);
    EXPECT_DOUBLE_EQ(deducted("ACC_TDS_RENT", "2025-05"), 500);
    EXPECT_EQ(deducted("ACC_TDS_RENT", "2025-06"), 0.0);
    EXPECT_EQ(deducted("ACC_TDS_INTEREST", "2025-04"), 0.0);
}

TEST_F(TdsPayments, PaidForAMonthAndTheChallanRow) {
    const qint64 p1 = payment("P1");
    const qint64 p2 = payment("P2");
    const qint64 p3 = payment("P3");
    const qint64 none = payment("P4");
    const qint64 c1 = challan(p1, "ACC_TDS_RENT", "2025-04", 1000);
    challan(p2, "ACC_TDS_RENT", "2025-04", 200.5);
    challan(p3, "ACC_TDS_RENT", "2025-05", 300);
    // Same ledger and month but another company, so the 50 must not reach the April figure of
    // 1,000 + 200.50.
    challan(p3, "ACC_TDS_RENT", "2025-04", 50, s("OVCOMP002"));

    EXPECT_DOUBLE_EQ(paid("ACC_TDS_RENT", "2025-04"), 1200.5);
    // Cancels the voucher and leaves its challan row in place, so the paid figure has to look at
    // the voucher's flag to drop the 200.50.
    db_->execute(s("UPDATE payment_voucher_master SET is_cancelled = 1 WHERE id = ?"), {p2});
    EXPECT_DOUBLE_EQ(paid("ACC_TDS_RENT", "2025-04"), 1000);
    EXPECT_DOUBLE_EQ(paid("ACC_TDS_RENT", "2025-05"), 300);
    EXPECT_EQ(paid("ACC_TDS_RENT", "2025-06"), 0.0);
    EXPECT_EQ(paid("ACC_TDS_INTEREST", "2025-04"), 0.0);

    const auto row = TdsPaymentHelper::challanForPayment(*db_, p1);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(s("id")).toLongLong(), c1);
    EXPECT_EQ(row->value(s("tds_month")).toString(), s("2025-04"));
    EXPECT_FALSE(row->value(s("bsr_code")).isValid());
    EXPECT_FALSE(TdsPaymentHelper::challanForPayment(*db_, none).has_value());
}

TEST_F(TdsPayments, ChallanDetailsAreWrittenAndLoggedTogether) {
    const qint64 p1 = payment("P1");
    const qint64 p2 = payment("P2");
    const qint64 a = challan(p1, "ACC_TDS_RENT", "2025-04", 1000);
    const qint64 b = challan(p1, "ACC_TDS_PROF_TECH_FEES", "2025-04", 500);
    const qint64 untouched = challan(p2, "ACC_TDS_RENT", "2025-05", 300);
    const int before = logRows();

    // A failing log row leaves every challan as it was, and asks for no sync.
    db_->setFailureHook([](const QString& sql) {
        // A returned text makes the statement fail with that error; an empty one lets it run. Just
        // the statements that name sync_log fail, so the challan update itself gets through and
        // has to be undone.
        return sql.contains(QLatin1String("sync_log")) ? s("disk I/O error") : QString();
    });
    EXPECT_THROW(
        TdsPaymentHelper::updateChallanDetails(*db_, s("1234567"), s("2025-06-05"), s("12345"), p1),
        DataError);
    // Must be cleared first, because logRows() and the next update both use sync_log.
    db_->setFailureHook(nullptr);
    EXPECT_EQ(
        db_->scalar(s("SELECT COUNT(*) FROM tds_challans WHERE bsr_code IS NOT NULL"))->toInt(), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());

    EXPECT_EQ(
        TdsPaymentHelper::updateChallanDetails(*db_, s("1234567"), s("2025-06-05"), s("12345"), p1),
        2);
    for (const qint64 id : {a, b}) {
        const auto r = db_->query(s("SELECT bsr_code, challan_no, challan_date FROM tds_challans "
                                    "WHERE id = ?"),
                                  {id});
        EXPECT_EQ(r.front().value(s("bsr_code")).toString(), s("1234567"));
        EXPECT_EQ(r.front().value(s("challan_no")).toString(), s("12345"));
        EXPECT_EQ(r.front().value(s("challan_date")).toString(), s("2025-06-05"));
    }
    EXPECT_TRUE(db_->query(s("SELECT bsr_code FROM tds_challans WHERE id = ?"), {untouched})
                    .front()
                    .value(s("bsr_code"))
                    .isNull());
    // The last two log rows, taken by id, which is enough because the count below shows that
    // exactly two were added, none of them by the failed attempt.
    const auto log =
        db_->query(s("SELECT batch_id, table_name, record_id, operation, company_id "
                     "FROM sync_log WHERE id > (SELECT COALESCE(MAX(id), 0) - 2 FROM "
                     "sync_log) ORDER BY id"));
    EXPECT_EQ(logRows(), before + 2);
    ASSERT_EQ(log.size(), 2u);
    // One batch for both challans, so the rows of one update can be told apart from those of
    // another.
    EXPECT_EQ(log[0].value(s("batch_id")), log[1].value(s("batch_id")));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].value(s("table_name")).toString(), s("tds_challans"));
        EXPECT_EQ(log[i].value(s("operation")).toString(), s("UPDATE"));
        EXPECT_EQ(log[i].value(s("company_id")).toString(), kTdsHelperCo);
    }
    EXPECT_EQ(log[0].value(s("record_id")).toLongLong(), a);
    EXPECT_EQ(log[1].value(s("record_id")).toLongLong(), b);
    // One request for the whole update, not one for each challan.
    EXPECT_EQ(sync_.requests, QStringList{kTdsHelperCo});

    // A payment without a challan: nothing written, logged or synced.
    EXPECT_EQ(TdsPaymentHelper::updateChallanDetails(*db_, s("1234567"), s("2025-06-05"),
                                                     s("12345"), p2 + 100),
              0);
    // p2 has a challan of its own, so the call above uses an id well past the payments written
    // here.
    EXPECT_EQ(logRows(), before + 2);
    EXPECT_EQ(sync_.requests.size(), 1);
}
