// A window killed in the middle of saving loses at most the voucher it was saving: a child
// process saves vouchers in a loop and is killed (SIGKILL) at a random moment, again and
// again; after each kill the file is sound, every voucher the child reported committed is there
// whole, and no voucher is there in part. The same for sale bills saved through the voucher
// save routine (header, item lines, charges and their log rows under one batch id). The child
// reads the balances after each save, so the kill also lands in the month totals cache's
// recompute; after each kill the cache is whole and every cached balance equals its derivation.
#include <gtest/gtest.h>
#include <QtCore/QThread>

#include <random>

#include <signal.h>

#include "fakes/sample_voucher.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/helpers/helper_process.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

using namespace orvanta;
using test::SampleVoucher;

namespace {

// Every ledger's balance read through the month totals cache equals the derived one, to the
// paisa, on dates that take every cached month and none of the month the vouchers fall in.
void expectCacheEqualsDerived(SqliteDatabase& db, const QString& company) {
    ASSERT_TRUE(LedgerMonthTotals::intact(db));
    for (const QString& before : {QStringLiteral("9999-12-31"), QStringLiteral("2024-07-01"),
                                  QStringLiteral("2024-06-15")}) {
        SCOPED_TRACE(before.toStdString());
        const auto cached = LedgerMonthTotals::balancesAsOf(db, company, before);
        ASSERT_TRUE(cached.has_value());
        const LedgerBalanceMap derived =
            LedgerReportHelper::derivedBalancesAsOf(db, company, before);
        ASSERT_EQ(cached->keys().size(), derived.keys().size());
        for (auto it = derived.constBegin(); it != derived.constEnd(); ++it) {
            ASSERT_TRUE(cached->contains(it.key())) << it.key().toStdString();
            ASSERT_EQ(money::toPaise(cached->value(it.key())), money::toPaise(it.value()))
                << it.key().toStdString();
        }
    }
}

// `command` is the child's ("vouchers" or "bills"), saving vouchers of `shape`.
void killWhileSaving(const QString& command, SampleVoucher::Shape shape) {
    test::DbTestEnv env;
    const QString company = QStringLiteral("OVCOMP001");
    const QString file = env.path(QStringLiteral("company.db"));
    DatabaseHelper::instance().openDatabase(file)->close();

    constexpr int kKills = 200;
    std::mt19937 random(20240401);
    qint64 reported = 0;
    // One helper process forks each child it is asked for, so a kill costs a fork, not a
    // process start.
    test::HelperProcess server({QStringLiteral("fork-saves")});
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const qint64 first = qint64(kill) * 1000000;
        QStringList committed;
        {
            const QStringList request{command, file, company, QString::number(first)};
            server.write(request.join(QLatin1Char('\t')).toUtf8() + '\n');
            const QString started = server.readLine();
            ASSERT_TRUE(started.startsWith(QStringLiteral("child "))) << started.toStdString();
            const auto pid = static_cast<pid_t>(started.mid(6).toLongLong());
            // Killed after zero to two reported saves and a random moment more.
            const int lines = int(random() % 3);
            for (int i = 0; i < lines; ++i) committed << server.readLine();
            QThread::usleep(random() % 3000);
            ::kill(pid, SIGKILL);
            for (QString line = server.readLine(); line != QStringLiteral("ended");
                 line = server.readLine()) {
                ASSERT_FALSE(line.isEmpty()) << "the helper stopped answering";
                committed << line;
            }
        }
        SqliteDatabase db(file);
        ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check"))->toString(),
                  QStringLiteral("ok"));
        for (const QString& line : committed) {
            ASSERT_TRUE(line.startsWith(QStringLiteral("committed "))) << line.toStdString();
            const qint64 serial = line.mid(10).toLongLong();
            EXPECT_EQ(SampleVoucher::stateOf(db, company, serial, shape),
                      SampleVoucher::State::Whole)
                << serial;
            ++reported;
        }
        const QStringList partial = SampleVoucher::partialVouchers(db, company, shape);
        ASSERT_TRUE(partial.isEmpty()) << partial.join(QLatin1Char('\n')).toStdString();
        expectCacheEqualsDerived(db, company);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(reported, 0);
}

}  // namespace

TEST(CrashSafety, AKilledSaveLeavesOnlyWholeVouchers) {
    killWhileSaving(QStringLiteral("vouchers"), SampleVoucher::Shape::Voucher);
}

TEST(CrashSafety, AKilledBillSaveLeavesOnlyWholeBills) {
    killWhileSaving(QStringLiteral("bills"), SampleVoucher::Shape::Bill);
}
