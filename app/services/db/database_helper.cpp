#include "database_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>

#include <sqlite3.h>

#include "utils/data_error.h"
#include "services/db/company_data_exchange.h"
#include "services/db/company_schema.h"
#include "services/db/derived_tables.h"
#include "services/db/ledger/ledger_month_cache.h"
#include "services/db/ledger_indexes.h"
#include "services/db/schema_migrations.h"
#include "services/db/snapshot_table.h"
#include "services/db/sqlite_database.h"
#include "services/paths/company_folders.h"
#include "services/paths/desktop_paths.h"

namespace orvanta {

DatabaseHelper& DatabaseHelper::instance() {
    static DatabaseHelper helper;
    return helper;
}

void DatabaseHelper::resetForTests() {
    instance().reset();
}

void DatabaseHelper::reset() {
    for (auto& [id, db] : _companyDbs) db->close();
    if (memoryDb_) memoryDb_->close();
    _companyDbs.clear();
    _companyLeases.clear();
    releases_.clear();
    opening_.clear();
    selected_.clear();
    memoryDb_.reset();
}

void DatabaseHelper::ensureDesktopFactory() {
    if (desktopFactoryReady_) return;
    // The first connection starts the library (DataError when it cannot).
    SqliteDatabase probe(QStringLiteral(":memory:"));
    probe.close();
    desktopFactoryReady_ = true;
}

QString DatabaseHelper::legacyDesktopDatabasePath() const {
    return QDir(DesktopPaths::applicationSupportFolder())
        .filePath(QStringLiteral("OrvantaDatabase.db"));
}

// ---- opening ---------------------------------------------------------------------------------

std::shared_ptr<SqliteDatabase> DatabaseHelper::openDatabase(const QString& path) {
    auto db = std::make_shared<SqliteDatabase>(path);
    // The journal mode cannot change inside a transaction. A newer program's file keeps its own.
    if (path != QLatin1String(":memory:")) {
        // The reports read the books' indexes end to end; with SQLite's default 2 MB cache a
        // company of 100,000 vouchers would be read from the file again on every report. The
        // cache only grows as pages are read, so a small company costs no more than before.
        db->executeScript(QStringLiteral("PRAGMA cache_size = -%1").arg(kBooksCacheKiB));
        if (db->userVersion() <= kSchemaVersion)
            db->useWriteAheadLog();
        else
            db->executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
    }
    SqlTransaction txn(*db, TransactionMode::Exclusive);
    const int stored = db->userVersion();
    if (stored == 0) {
        _onCreate(db, kSchemaVersion);
        db->setUserVersion(kSchemaVersion);
    } else if (stored < kSchemaVersion) {
        // The upgrade steps rebuild voucher tables; the month totals are made afresh after them.
        LedgerMonthCache::drop(*db);
        DerivedTables::dropReturnSums(*db);
        _onUpgrade(db, stored, kSchemaVersion);
        db->setUserVersion(kSchemaVersion);
    }
    if (stored != 0 && stored <= kSchemaVersion) SchemaMigrations::repair(*db);
    if (stored == 0) {
        LedgerIndexes::ensure(*db);  // empty tables: at once
    } else if (stored <= kSchemaVersion) {
        // Existing books may be large: say so while their indexes are built.
        LedgerIndexes::ensure(*db, [this, &path](int built, int missing) {
            if (built == 0)
                qDebug().noquote() << "DatabaseHelper: preparing the books of" << path << "("
                                   << missing << "indexes to build)";
            if (preparingBooks_) preparingBooks_(path, built, missing);
        });
    }
    if (stored <= kSchemaVersion) {
        // A newer file keeps deriving: its program may write vouchers without our triggers.
        LedgerMonthCache::ensure(*db, [this, &path](int done, int total) {
            if (done == 0)
                qDebug().noquote() << "DatabaseHelper: preparing the books of" << path << "("
                                   << total << "days to total)";
            if (preparingBooks_) preparingBooks_(path, done, total);
        });
        SnapshotTable::ensure(*db);
    }
    // A newer file is left as it is: stamping it 40 would make its own program run its upgrades
    // again on the next open.
    txn.commit();
    return db;
}

// The hooks hand nothing to the voucher and ledger helpers: those follow the unit of work or
// the selection, which already names the database being opened; a hand-over here would point a
// running unit's helpers at whatever file was opened inside it.
void DatabaseHelper::_onCreate(const std::shared_ptr<SqliteDatabase>& db, int /*version*/) {
    CompanySchema::create(*db);
}

void DatabaseHelper::_onUpgrade(const std::shared_ptr<SqliteDatabase>& db, int oldVersion,
                                int /*newVersion*/) {
    SchemaMigrations::upgrade(*db, oldVersion);
}

std::shared_ptr<SqliteDatabase> DatabaseHelper::companyDatabase(const QString& companyId) {
    if (auto it = _companyDbs.find(companyId); it != _companyDbs.end()) return it->second;
    // A hook that asked for the database it is building would open the file a second time and
    // wait on its own exclusive lock.
    if (opening_.contains(companyId))
        throw StateError(QStringLiteral("The database of ") + companyId +
                         QStringLiteral(" is still being opened"));
    opening_.insert(companyId);
    std::shared_ptr<SqliteDatabase> db;
    try {
        db = openDatabase(CompanyFolders::dbPath(companyId));
    } catch (...) {
        opening_.remove(companyId);
        throw;
    }
    opening_.remove(companyId);
    _companyDbs[companyId] = db;
    return db;
}

std::shared_ptr<SqliteDatabase> DatabaseHelper::memoryDatabase() {
    if (!memoryDb_) memoryDb_ = openDatabase(QStringLiteral(":memory:"));
    return memoryDb_;
}

// ---- the database in force -------------------------------------------------------------------

std::shared_ptr<SqliteDatabase> DatabaseHelper::database() {
    return _desktopDatabase();
}

std::shared_ptr<SqliteDatabase> DatabaseHelper::_desktopDatabase() {
    ensureDesktopFactory();
    if (LeaseState* unit = CompanyScope::current()) return leaseDatabase(*unit);
    if (!selected_.isEmpty()) return companyDatabase(selected_);
    return memoryDatabase();
}

void DatabaseHelper::warmUpVoucherHelpers(const std::shared_ptr<SqliteDatabase>& db) {
    if (LeaseState* unit = CompanyScope::current()) unit->handedOver = db;
}

std::shared_ptr<SqliteDatabase> DatabaseHelper::helperDatabase() {
    if (LeaseState* unit = CompanyScope::current(); unit && unit->handedOver)
        return unit->handedOver;
    return database();
}

// ---- selection and release -------------------------------------------------------------------

void DatabaseHelper::selectCompany(const QString& companyId) {
    const QString previous = selected_;
    selected_ = companyId;
    if (!previous.isEmpty() && previous != companyId) _closeCompanyIfIdle(previous);
}

void DatabaseHelper::releaseCompany(const QString& companyId) noexcept {
    if (selected_ == companyId) selected_.clear();
    ++releases_[companyId];
    const auto it = _companyDbs.find(companyId);
    if (it == _companyDbs.end()) return;
    const std::shared_ptr<SqliteDatabase> db = it->second;
    _companyDbs.erase(it);
    db->close();
}

void DatabaseHelper::_closeCompanyIfIdle(const QString& companyId) noexcept {
    if (companyId == selected_ || leaseCount(companyId) >= 1) return;
    releaseCompany(companyId);
}

// ---- company data exchange ------------------------------------------------------------------

Json DatabaseHelper::exportCompanyData(const QString& companyId) {
    return CompanyDataExchange::exportCompany(*database(), companyId);
}

int DatabaseHelper::importCompanyRows(SqlTransaction& txn, const Json& tables,
                                      const QString& targetCompanyId) {
    return CompanyDataExchange::importRows(txn, tables, targetCompanyId);
}

void DatabaseHelper::deleteAllCompanyData(SqlTransaction& txn, const QString& companyId) {
    CompanyDataExchange::deleteCompany(txn, companyId);
}

// ---- leases ----------------------------------------------------------------------------------

std::shared_ptr<LeaseState> DatabaseHelper::takeLease(const QString& companyId) {
    auto state = std::make_shared<LeaseState>();
    state->companyId = companyId;
    state->releaseMark = releaseCount(companyId);
    ++_companyLeases[companyId];
    return state;
}

void DatabaseHelper::returnLease(LeaseState& lease) noexcept {
    lease.ended = true;
    lease.handedOver.reset();
    const auto it = _companyLeases.find(lease.companyId);
    if (it != _companyLeases.end()) {
        if (it->second - 1 <= 0)
            _companyLeases.erase(it);
        else
            --it->second;
    }
    _closeCompanyIfIdle(lease.companyId);
}

std::shared_ptr<SqliteDatabase> DatabaseHelper::leaseDatabase(LeaseState& lease) {
    if (releaseCount(lease.companyId) != lease.releaseMark)
        throw DataError(QStringLiteral("The database of ") + lease.companyId +
                        QStringLiteral(" was closed while work on it was still running"));
    return companyDatabase(lease.companyId);
}

quint64 DatabaseHelper::releaseCount(const QString& companyId) const {
    const auto it = releases_.find(companyId);
    return it == releases_.end() ? 0 : it->second;
}

bool DatabaseHelper::isCompanyOpen(const QString& companyId) const {
    return _companyDbs.count(companyId) > 0;
}

int DatabaseHelper::leaseCount(const QString& companyId) const {
    const auto it = _companyLeases.find(companyId);
    return it == _companyLeases.end() ? 0 : it->second;
}

}  // namespace orvanta
