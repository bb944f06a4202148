#pragma once
// The one door to SQLite. DatabaseHelper owns every open database of the process: at most one
// per company (the file "company.db" in the company's folder) and one shared in-memory
// database for the time when no company is in force.
//
// "The database" (database()) is, in this order:
//   1. the company of the unit of work in force (runWithCompany), else
//   2. the selected company (selectCompany), else
//   3. the shared in-memory database, made on first need with the whole schema, never closed.
// The selected company's database stays open until the selection moves away; another
// company's stays open exactly as long as units of work hold leases on it.
//
// Units of work across awaits. C++ coroutines have no context value that travels with them, so
// the company of a unit is carried explicitly:
//
//   co_await DatabaseHelper::instance().runWithCompany(id, [&](CompanyLease& lease)
//                                                          -> QCoro::Task<int> {
//       auto db = DatabaseHelper::instance().database();      // company `id`
//       co_await lease.carry(QCoro::sleepFor(100ms));          // pause; `id` is in force again
//       co_return VoucherDbHelper::sharedDatabase() == db;     // helpers reach `id` too
//   });
//
// The unit is in force during the body's first stretch and after every await made through
// lease.carry(...), and never while the body is paused, so it cannot leak into the coroutines
// that run meanwhile (CompanyScope). An await without carry comes back with no unit in force;
// database() then answers the selected company, so such code must use lease.database().
// Helper coroutines the body awaits see the unit during their first stretch; one that awaits
// and then needs the database takes the lease (or its database) as an argument. Code that
// awaits runWithCompany itself goes on in the scope it had when it called (its own unit, or
// none), wherever the unit ended.
//
// Handles cannot dangle: database() hands out shared pointers. releaseCompany() closes the file
// at once (company deletion removes the folder right after); a handle still held then raises
// DataError on every use, and a unit of work whose company was released gets DataError from
// database() instead of a silently reopened, empty file.
//
// Everything runs on the interface thread; opening is synchronous, so concurrent requests for
// one company always share one opening.
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/db/company_lease.h"
#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;
class SqlTransaction;

namespace detail {
template <typename Body>
using BodyTask = typename std::conditional_t<std::is_invocable_v<Body&, CompanyLease&>,
                                             std::invoke_result<Body&, CompanyLease&>,
                                             std::invoke_result<Body&>>::type;
}  // namespace detail

class DatabaseHelper {
  public:
    static constexpr int kSchemaVersion = 40;
    // The page cache of a company's file, in KiB.
    static constexpr int kBooksCacheKiB = 64 * 1024;

    static DatabaseHelper& instance();
    // Closes every database (the in-memory one too) and forgets the selection (tests).
    static void resetForTests();

    // The database in force (see above). RAISES DataError when a company database cannot be
    // opened (nothing is remembered, so the next request tries again) or when the unit of work
    // in force lost its company to releaseCompany().
    std::shared_ptr<SqliteDatabase> database();

    // Runs `body` as a unit of work on `companyId` and returns its result or passes on its
    // error, after the lease was returned and the database closed if the company is now idle.
    // The body is a callable returning QCoro::Task<T>, taking CompanyLease& or nothing; it is
    // kept alive until its task ends.
    template <typename Body>
    auto runWithCompany(QString companyId, Body body)
        -> QCoro::Task<typename detail::BodyTask<Body>::value_type>;

    // Makes `companyId` the selected company (empty: none). Opens nothing; the previous
    // selection is closed when no unit of work holds it.
    void selectCompany(const QString& companyId);
    // The selected company, empty when none.
    const QString& selectedCompany() const { return selected_; }

    // Clears the selection when it names `companyId` and closes the company's database at
    // once, leases or not. Never raises.
    void releaseCompany(const QString& companyId) noexcept;

    // Hands `db` to the voucher and ledger helpers for the unit of work in force (the deletion
    // of the oldest year and the import of another program's data hand over the database they
    // work on). Outside a unit of work it changes nothing: the helpers then follow the selected
    // company, so they can never be left on a database that was closed.
    void warmUpVoucherHelpers(const std::shared_ptr<SqliteDatabase>& db);
    // The database of the voucher and ledger helpers: the one handed over for the unit of work
    // in force, else database(). RAISES as database().
    std::shared_ptr<SqliteDatabase> helperDatabase();
    // True when `db` is the shared in-memory database of the time without a company, which is
    // never kept: nothing a user saves may be written into it.
    bool isSharedMemoryDatabase(const SqliteDatabase* db) const { return db && db == memoryDb_.get(); }

    // Loads and probes SQLite once per process. RAISES DataError when SQLite does not work.
    void ensureDesktopFactory();
    // "OrvantaDatabase.db" in the application-support folder in force: the single database of
    // older versions.
    QString legacyDesktopDatabasePath() const;

    // Opens `path` (":memory:" for an in-memory database) at schema version 40 inside one
    // exclusive transaction: user version 0 runs the create hook, 1 to 39 the upgrade hook, and
    // either stores 40; a file of a newer version (above 40) opens untouched and keeps its
    // version and its journal mode. A file is switched to the write-ahead log with a full sync at
    // every commit before the transaction begins (the switch cannot run inside one).
    // RAISES DataError (with everything of the hook rolled back) when the file cannot be opened,
    // cannot take the write-ahead log, or the create hook fails. Not remembered: the caller owns
    // the result.
    // The open also makes the ledger engine's indexes a file lacks (LedgerIndexes), which on
    // the first open of large books takes seconds.
    std::shared_ptr<SqliteDatabase> openDatabase(const QString& path);

    // Told while an open builds missing ledger indexes: the file, how many are built and how
    // many were missing (built == missing at the end), so that a screen can say the books are
    // being prepared. Not called for a new file or when nothing is missing. An empty handler
    // stops the reports.
    using PreparingBooksHandler =
        std::function<void(const QString& path, int built, int missing)>;
    void setPreparingBooksHandler(PreparingBooksHandler handler) {
        preparingBooks_ = std::move(handler);
    }

    // Every row of the company in the database in force, as the exchange map of a full
    // snapshot (CompanyDataExchange). RAISES DataError as database() and when the catalogue
    // cannot be read.
    Json exportCompanyData(const QString& companyId);
    // Writes a snapshot's rows back through the caller's transaction, taking only rows of
    // `targetCompanyId` in tables and columns of this database; returns how many rows were
    // skipped, so that a restore can say it was incomplete.
    int importCompanyRows(SqlTransaction& txn, const Json& tables, const QString& targetCompanyId);
    // Removes every row of the company, line rows included, through the caller's transaction.
    void deleteAllCompanyData(SqlTransaction& txn, const QString& companyId);

    // ---- the company's profile row and bank accounts (database_helper_company.cpp) ----------

    // The company's `companies` row (every column) from the database in force; nothing when
    // there is none. A failing query prints "Error fetching company: <error>" and gives nothing;
    // RAISES DataError only when the database cannot be had.
    std::optional<QVariantMap> getCompany(const QString& companyId);
    // The company's "GRP_BANK_ACCOUNTS" ledgers (every column), the default bank first, the
    // others by English name. RAISES DataError.
    std::vector<QVariantMap> getBankAccounts(const QString& companyId);
    // The same from `db`.
    static std::vector<QVariantMap> getBankAccounts(SqliteDatabase& db, const QString& companyId);
    // Makes `accountCode` the company's only default bank account, in one transaction with its
    // sync-log rows: an "UPDATE" of "ledgers" for each former default other than `accountCode`,
    // then one for `accountCode`. RAISES DataError (nothing changed then).
    void setDefaultBankAccount(const QString& companyId, const QString& accountCode);
    // The same in `db`.
    static void setDefaultBankAccount(SqliteDatabase& db, const QString& companyId,
                                      const QString& accountCode);

    // Whether the company's database is open here, and how many units of work lease it.
    bool isCompanyOpen(const QString& companyId) const;
    int leaseCount(const QString& companyId) const;

  private:
    friend class CompanyLease;
    DatabaseHelper() = default;
    void reset();

    std::shared_ptr<SqliteDatabase> _desktopDatabase();
    std::shared_ptr<SqliteDatabase> companyDatabase(const QString& companyId);
    std::shared_ptr<SqliteDatabase> memoryDatabase();
    void _closeCompanyIfIdle(const QString& companyId) noexcept;
    // The unit of work proper: the lease and the body, run with the unit in force.
    template <typename Body>
    auto _runUnit(QString companyId, Body body)
        -> QCoro::Task<typename detail::BodyTask<Body>::value_type>;
    void _onCreate(const std::shared_ptr<SqliteDatabase>& db, int version);
    void _onUpgrade(const std::shared_ptr<SqliteDatabase>& db, int oldVersion, int newVersion);

    // CompanyLease's side.
    std::shared_ptr<LeaseState> takeLease(const QString& companyId);
    void returnLease(LeaseState& lease) noexcept;
    std::shared_ptr<SqliteDatabase> leaseDatabase(LeaseState& lease);
    quint64 releaseCount(const QString& companyId) const;

    std::map<QString, std::shared_ptr<SqliteDatabase>> _companyDbs;
    std::map<QString, int> _companyLeases;
    // How often each company was released; a unit of work that saw another count lost its
    // database for good.
    std::map<QString, quint64> releases_;
    QSet<QString> opening_;
    QString selected_;
    std::shared_ptr<SqliteDatabase> memoryDb_;
    bool desktopFactoryReady_ = false;
    PreparingBooksHandler preparingBooks_;
};

template <typename Body>
auto DatabaseHelper::_runUnit(QString companyId, Body body)
    -> QCoro::Task<typename detail::BodyTask<Body>::value_type> {
    CompanyLease lease(*this, companyId);
    co_return co_await lease.carry(lease.start(body));
}

template <typename Body>
auto DatabaseHelper::runWithCompany(QString companyId, Body body)
    -> QCoro::Task<typename detail::BodyTask<Body>::value_type> {
    // The awaiting code goes on in the scope it had when it called (its unit, or none), not in
    // whatever unit's stretch finished the body and so resumed it from there.
    using Unit = QCoro::Task<typename detail::BodyTask<Body>::value_type>;
    co_return co_await detail::ScopedAwait<Unit>(CompanyScope::currentState(),
                                                 _runUnit(std::move(companyId), std::move(body)));
}

// Runs `f(SqliteDatabase&)` on the company's database as one unit of work. Not a coroutine
// itself: the unit takes the company id and `f` before its first suspension. `f` is the caller's
// named object: a lambda made inside the co_await expression would be a temporary of the
// awaiting coroutine, which this compiler destroys twice.
template <typename F>
auto runOnCompanyDatabase(const QString& companyId, F& f) {
    using R = std::invoke_result_t<F&, SqliteDatabase&>;
    return DatabaseHelper::instance().runWithCompany(
        companyId, [fp = &f](CompanyLease& lease) -> QCoro::Task<R> {
            const std::shared_ptr<SqliteDatabase> db = lease.database();
            co_return (*fp)(*db);
        });
}

}  // namespace orvanta
