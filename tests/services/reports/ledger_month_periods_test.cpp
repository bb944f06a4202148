// The period balances through the month totals against their derivation, for periods that
// start early in a month: the month's cached total less its dates before the start, among them
// the odd texts that sort below its first day.
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <memory>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Sets up one company's books with voucher dates crowded round the starts of July 2024 and April
// 2025. A period starting there must split those months correctly, and a date put on the wrong
// side shows up as a wrong amount.
class LedgerMonthPeriods : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(QStringLiteral("CUS1"), QStringLiteral("Customer 1"),
                       QStringLiteral("GRP_SUNDRY_DEBTORS"), 1000);
        books_->ledger(QStringLiteral("BANK1"), QStringLiteral("Bank 1"),
                       QStringLiteral("GRP_BANK_ACCOUNTS"), 0);
        // One voucher of every kind on each date, the amounts growing so that no two dates'
        // lines could stand in for each other.
        double a = 100.25;
        // As text these sort 2024-06-30, 2024-07, 2024-07-00, 2024-07-01, 2024-07-01 09:30,
        // 2024-07-05. The two odd July texts therefore fall before a period from 2024-07-01,
        // though they share its month, and 2025-04-00 does the same for April.
        for (const char* d : {"2024-06-30", "2024-07", "2024-07-00", "2024-07-01",
                              "2024-07-01 09:30", "2024-07-05", "2024-07-20", "2024-07-31",
                              "2024-08-03", "2025-04-00", "2025-04-01", "2025-04-12"}) {
            const QString date = QString::fromUtf8(d);
            const QString n = QString::number(++count_);
            books_->bill({.no = QStringLiteral("S") + n, .date = date, .party = QStringLiteral("CUS1"),
                          .taxable = a, .cgst = a * 0.09, .sgst = a * 0.09, .grand = a * 1.18 + 7,
                          .charges = {{QStringLiteral("ACC_FREIGHT_OUTWARD"), 7}}});
            books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R") + n,
                             .date = date, .party = QStringLiteral("CUS1"),
                             .bank = QStringLiteral("BANK1"), .total = a / 2});
            books_->journal({.no = QStringLiteral("J") + n, .date = date,
                             .lines = {{QStringLiteral("ACC_SALARY"), QStringLiteral("DEBIT"), a / 4},
                                       {QStringLiteral("ACC_CASH"), QStringLiteral("CREDIT"), a / 4}}});
            books_->contra(QStringLiteral("C") + n, date, QStringLiteral("BANK1"),
                           QStringLiteral("ACC_CASH"), a / 8);
            // The first date has 100.25 and the second 100.25 * 1.7 + 3.5 = 173.925. The receipt,
            // journal and contra take a half, a quarter and an eighth of the same amount.
            a = a * 1.7 + 3.5;
        }
    }

    // Members are destroyed in reverse order, so books_ goes before the database it was built on,
    // and the environment goes last.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    int count_ = 0;
};

}  // namespace

TEST_F(LedgerMonthPeriods, APeriodFromEarlyInAMonthLeavesOutTheMonthsDatesBeforeItsStart) {
    ASSERT_TRUE(LedgerMonthTotals::intact(*db_));
    // From 2024-07-10 to 2024-07-31 only the vouchers of 07-20 and 07-31 count, so five July dates
    // must come off the month. From 2024-07-00 only the text 2024-07 comes off.
    const std::pair<const char*, const char*> periods[] = {
        {"2024-07-01", "2025-03-31"}, {"2024-07-01", "2024-08-05"}, {"2024-07-02", "2024-09-30"},
        {"2024-07-10", "2024-07-31"}, {"2025-04-01", "2026-03-31"}, {"2024-07-01", "2024-07-20"},
        {"2024-07-16", "2025-01-01"}, {"2024-07-00", "2024-12-31"}};
    for (const auto& [from, to] : periods) {
        const QString f = QString::fromUtf8(from);
        const QString t = QString::fromUtf8(to);
        const std::string period = std::string(from) + ".." + to;
        QHash<QString, LedgerBalance> truth;
        // The derived balances are keyed by account because the comparison below does not rely on
        // both reads giving the same order.
        for (const LedgerBalance& b : LedgerReportHelper::derivedPeriodBalances(*db_, kCo, f, t))
            truth.insert(b.accountCode, b);
        const auto cached = LedgerReportHelper::periodBalances(*db_, kCo, f, t);
        // Equal sizes catch an account that the cached read leaves out, which the loop over the
        // cached rows alone would miss.
        ASSERT_EQ(cached.size(), static_cast<size_t>(truth.size())) << period;
        for (const LedgerBalance& b : cached) {
            const std::string what = b.accountCode.toStdString() + " " + period;
            ASSERT_TRUE(truth.contains(b.accountCode)) << what;
            const LedgerBalance& d = truth[b.accountCode];
            // Comparing whole paise keeps differences in floating-point summing order from failing
            // the test.
            EXPECT_EQ(money::toPaise(b.opening), money::toPaise(d.opening)) << what;
            EXPECT_EQ(money::toPaise(b.debit), money::toPaise(d.debit)) << what;
            EXPECT_EQ(money::toPaise(b.credit), money::toPaise(d.credit)) << what;
        }
        // One account's totals take the same way.
        for (const QString& code : {QStringLiteral("CUS1"), QStringLiteral("ACC_SALES_LOCAL"),
                                    QStringLiteral("BANK1"), QStringLiteral("ACC_SALARY")}) {
            // Adding a NUL character gives the text that sorts directly after t. An end bound that
            // is itself left out then still takes in vouchers dated exactly t, such as those of
            // 2024-07-20.
            const std::optional<LedgerMovement> one =
                LedgerMonthTotals::accountTotals(*db_, code, kCo, f, t + QChar(u'\0'));
            ASSERT_TRUE(one.has_value()) << period;
            EXPECT_EQ(money::toPaise(one->debit), money::toPaise(truth[code].debit))
                << code.toStdString() << " " << period;
            EXPECT_EQ(money::toPaise(one->credit), money::toPaise(truth[code].credit))
                << code.toStdString() << " " << period;
        }
    }
}
