#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <coroutine>

#include "db_test_env.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"

using namespace orvanta;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kA = u"OVCOMP001"_s;
const QString kB = u"OVCOMP002"_s;
const QString kC = u"OVCOMP003"_s;

DatabaseHelper& helper() { return DatabaseHelper::instance(); }

QString fileOf(const QString& companyId) { return CompanyDataStore::dbPath(companyId); }

// What the code running now reaches, through the helper and through the voucher engine.
QString inForce() { return helper().database()->path(); }

// Resumes its waiter from inside whoever calls open(): a unit of work resumed in the middle of
// another one's stretch of code.
struct Gate {
    std::coroutine_handle<> waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter = h; }
    void await_resume() const noexcept {}
    void open() { std::exchange(waiter, {}).resume(); }
};

// The message of the DataError a task ends with, empty when it succeeds. (QCoro::waitFor does not
// pass errors on.)
template <typename T>
QCoro::Task<QString> errorOf(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (const DataError& e) {
        co_return e.message();
    }
    co_return QString();
}

}  // namespace

TEST(DatabaseHelper, SelectionDecidesTheDatabaseAndClosesWhatItLeaves) {
    test::DbTestEnv env;
    auto memory = helper().database();
    EXPECT_EQ(memory->path(), u":memory:"_s);
    EXPECT_EQ(helper().database(), memory);  // one in-memory database for the process
    EXPECT_GT(memory->scalar(u"SELECT COUNT(*) FROM hsn_sac_master"_s)->toInt(), 0);

    helper().selectCompany(QString());
    EXPECT_EQ(helper().database(), memory);

    helper().selectCompany(kA);
    auto a = helper().database();
    EXPECT_EQ(a->path(), fileOf(kA));
    helper().selectCompany(kA);  // selecting it again closes nothing
    EXPECT_TRUE(a->isOpen());
    EXPECT_EQ(helper().database(), a);

    helper().selectCompany(kB);
    EXPECT_FALSE(a->isOpen());
    auto b = helper().database();
    EXPECT_EQ(b->path(), fileOf(kB));
    helper().selectCompany(QString());
    EXPECT_FALSE(b->isOpen());
    EXPECT_EQ(helper().database(), memory);
    EXPECT_TRUE(memory->isOpen());

    // Releasing a company that is not open only clears a selection naming it.
    helper().selectCompany(kC);
    helper().releaseCompany(kC);
    EXPECT_TRUE(helper().selectedCompany().isEmpty());
    EXPECT_FALSE(helper().isCompanyOpen(kC));
}

TEST(DatabaseHelper, LeasesKeepACompanyOpenUntilTheLastUnitEnds) {
    test::DbTestEnv env;
    std::shared_ptr<SqliteDatabase> seen;
    // Nested units on one company: the inner one's end closes nothing.
    QCoro::waitFor(helper().runWithCompany(kA, [&](CompanyLease& outer) -> QCoro::Task<> {
        seen = helper().database();
        EXPECT_EQ(seen->path(), fileOf(kA));
        co_await outer.carry(helper().runWithCompany(kA, [&]() -> QCoro::Task<> {
            EXPECT_EQ(helper().database(), seen);
            EXPECT_EQ(helper().leaseCount(kA), 2);
            co_return;
        }));
        EXPECT_TRUE(seen->isOpen());
        EXPECT_EQ(helper().leaseCount(kA), 1);
        EXPECT_EQ(helper().database(), seen);
    }));
    EXPECT_FALSE(seen->isOpen());
    EXPECT_EQ(helper().leaseCount(kA), 0);
    EXPECT_FALSE(helper().isCompanyOpen(kA));

    // A unit on the selected company never closes it.
    helper().selectCompany(kB);
    auto b = helper().database();
    QCoro::waitFor(helper().runWithCompany(kB, []() -> QCoro::Task<> { co_return; }));
    EXPECT_TRUE(b->isOpen());

    // Deselected while a unit runs on it: closed when that unit ends, not before.
    auto unit = helper().runWithCompany(kB, [&](CompanyLease& lease) -> QCoro::Task<> {
        co_await lease.carry(QCoro::sleepFor(5ms));
    });
    helper().selectCompany(kC);
    EXPECT_TRUE(b->isOpen());
    QCoro::waitFor(unit);
    EXPECT_FALSE(b->isOpen());
}

TEST(DatabaseHelper, AFailedOpenLeavesNoEntryAndNoLease) {
    test::DbTestEnv env;
    {
        QFile garbage(fileOf(kA));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(2048, 'x'));
    }
    auto failing = helper().runWithCompany(kA, []() -> QCoro::Task<int> {
        helper().database();
        co_return 1;
    });
    EXPECT_TRUE(QCoro::waitFor(errorOf(std::move(failing))).contains(u"not a database"_s));
    EXPECT_FALSE(helper().isCompanyOpen(kA));
    EXPECT_EQ(helper().leaseCount(kA), 0);

    // The next request tries again.
    QFile::remove(fileOf(kA));
    std::shared_ptr<SqliteDatabase> opened;
    QCoro::waitFor(helper().runWithCompany(kA, [&]() -> QCoro::Task<> {
        opened = helper().database();
        EXPECT_EQ(opened->userVersion(), 40);
        co_return;
    }));
    EXPECT_FALSE(opened->isOpen());  // its lease was the only one
}

TEST(DatabaseHelper, AUnitReachesItsOwnCompanyAfterItsAwaitsAndNeverLeaksIntoOthers) {
    test::DbTestEnv env;
    helper().selectCompany(kC);
    Gate gate;
    // A waits at the gate; B opens it from inside its own stretch, so A's code runs nested
    // within B's and B must find itself again afterwards.
    auto unitA = helper().runWithCompany(kA, [&](CompanyLease& lease) -> QCoro::Task<QStringList> {
        QStringList seen{inForce()};
        co_await lease.carry(gate);
        seen << inForce() << VoucherDbHelper::sharedDatabase()->path()
             << LedgerReportHelper::_requireDb()->path();
        co_await lease.carry(QCoro::sleepFor(1ms));
        seen << inForce();
        co_return seen;
    });
    auto unitB = helper().runWithCompany(kB, [&](CompanyLease& lease) -> QCoro::Task<QStringList> {
        QStringList seen{inForce()};
        co_await lease.carry(QCoro::sleepFor(5ms));
        seen << inForce();
        gate.open();
        seen << inForce() << VoucherDbHelper::sharedDatabase()->path();
        // A helper coroutine sees the unit during its first stretch.
        seen << co_await lease.carry([]() -> QCoro::Task<QString> { co_return inForce(); }());
        // An await without carry comes back outside the unit: the selected company, never A's.
        co_await QCoro::sleepFor(1ms);
        seen << inForce() << lease.database()->path();
        co_return seen;
    });
    // Both units are paused: the code here sees the selected company.
    EXPECT_EQ(inForce(), fileOf(kC));
    EXPECT_EQ(VoucherDbHelper::sharedDatabase()->path(), fileOf(kC));

    const QStringList a = QCoro::waitFor(unitA);
    const QStringList b = QCoro::waitFor(unitB);
    EXPECT_EQ(a, QStringList(5, fileOf(kA)));
    EXPECT_EQ(b, (QStringList{fileOf(kB), fileOf(kB), fileOf(kB), fileOf(kB), fileOf(kB),
                              fileOf(kC), fileOf(kB)}));
    EXPECT_FALSE(helper().isCompanyOpen(kA));
    EXPECT_FALSE(helper().isCompanyOpen(kB));
    EXPECT_EQ(inForce(), fileOf(kC));
}

TEST(DatabaseHelper, AReleasedCompanyFailsClearlyForHandlesStillHeld) {
    test::DbTestEnv env;
    helper().selectCompany(kA);
    auto a = helper().database();
    QCoro::waitFor(helper().runWithCompany(kB, [&](CompanyLease& lease) -> QCoro::Task<> {
        auto held = VoucherDbHelper::sharedDatabase();
        EXPECT_EQ(held->path(), fileOf(kB));
        helper().releaseCompany(kB);  // as deleting the company does, before removing its folder
        co_await lease.carry(QCoro::sleepFor(1ms));
        EXPECT_THROW(held->query(u"SELECT COUNT(*) FROM ledgers"_s), DataError);
        EXPECT_THROW(VoucherDbHelper::sharedDatabase(), DataError);
        EXPECT_THROW(helper().database(), DataError);
        EXPECT_THROW(lease.database(), DataError);
    }));
    EXPECT_FALSE(helper().isCompanyOpen(kB));
    // Outside the unit the helpers follow the selected company, still open.
    EXPECT_EQ(VoucherDbHelper::sharedDatabase(), a);
    EXPECT_TRUE(a->isOpen());
    // A later unit opens the company afresh.
    QCoro::waitFor(helper().runWithCompany(kB, []() -> QCoro::Task<> {
        EXPECT_TRUE(helper().database()->isOpen());
        co_return;
    }));
}

TEST(DatabaseHelper, AHandOverLastsForItsUnitOnly) {
    test::DbTestEnv env;
    auto other = helper().openDatabase(env.path(u"imported.db"_s));
    QCoro::waitFor(helper().runWithCompany(kA, [&](CompanyLease& lease) -> QCoro::Task<> {
        helper().warmUpVoucherHelpers(other);
        co_await lease.carry(QCoro::sleepFor(1ms));
        EXPECT_EQ(VoucherDbHelper::sharedDatabase(), other);
        EXPECT_EQ(LedgerReportHelper::_requireDb(), other);
        EXPECT_EQ(inForce(), fileOf(kA));
    }));
    helper().warmUpVoucherHelpers(other);  // outside a unit: the helpers follow the selection
    EXPECT_EQ(VoucherDbHelper::sharedDatabase()->path(), u":memory:"_s);
}

// Code that awaits a unit of work comes back in its own scope, even when the unit ends inside
// another unit's stretch of code (which then resumes the awaiting code synchronously).
TEST(DatabaseHelper, AwaitingAUnitResumesTheAwaiterInItsOwnScope) {
    test::DbTestEnv env;
    const QString kD = u"OVCOMP004"_s;
    helper().selectCompany(kC);
    Gate plainGate;
    Gate unitGate;
    auto plain = [&]() -> QCoro::Task<QString> {
        co_await helper().runWithCompany(kA, [&](CompanyLease& lease) -> QCoro::Task<> {
            co_await lease.carry(plainGate);
        });
        co_return inForce();
    }();
    auto unitD = helper().runWithCompany(kD, [&]() -> QCoro::Task<QString> {
        co_await helper().runWithCompany(kA, [&](CompanyLease& lease) -> QCoro::Task<> {
            co_await lease.carry(unitGate);
        });
        co_return inForce();
    });
    auto unitB = helper().runWithCompany(kB, [&](CompanyLease& lease) -> QCoro::Task<QStringList> {
        co_await lease.carry(QCoro::sleepFor(1ms));
        plainGate.open();
        QStringList seen{inForce()};
        unitGate.open();
        seen << inForce();
        co_return seen;
    });
    EXPECT_EQ(QCoro::waitFor(plain), fileOf(kC));
    EXPECT_EQ(QCoro::waitFor(unitD), fileOf(kD));
    EXPECT_EQ(QCoro::waitFor(unitB), (QStringList{fileOf(kB), fileOf(kB)}));
    EXPECT_EQ(inForce(), fileOf(kC));
}

// Company files are written through the write-ahead log with a full sync at every commit; a file
// of a newer program is left in the journal mode it has.
TEST(DatabaseHelper, CompanyFilesOpenInWalWithFullSync) {
    test::DbTestEnv env;
    auto modeOf = [](SqliteDatabase& db) -> QString {
        return db.scalar(u"PRAGMA journal_mode"_s)->toString() + u'/' +
               db.scalar(u"PRAGMA synchronous"_s)->toString();
    };
    helper().selectCompany(kA);
    EXPECT_EQ(modeOf(*helper().database()), u"wal/2"_s);
    QCoro::waitFor(helper().runWithCompany(kB, [&]() -> QCoro::Task<> {
        EXPECT_EQ(modeOf(*helper().database()), u"wal/2"_s);
        co_return;
    }));
    // A file another connection holds open in the rollback journal switches all the same.
    const QString plain = env.path(u"plain.db"_s);
    SqliteDatabase other(plain);
    other.executeScript(u"CREATE TABLE t (v INTEGER)"_s);
    EXPECT_EQ(modeOf(*helper().openDatabase(plain)), u"wal/2"_s);

    const QString newer = env.path(u"newer.db"_s);
    {
        SqliteDatabase db(newer);
        db.setUserVersion(41);
    }
    EXPECT_EQ(helper().openDatabase(newer)->scalar(u"PRAGMA journal_mode"_s)->toString(),
              u"delete"_s);
}
