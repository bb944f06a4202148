#include "voucher_save.h"

#include <QtCore/QStringList>

#include <map>
#include <utility>

#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// The columns of each table, kept per database handle and re-read when the schema changes
// (schema_version moves with every CREATE, ALTER and DROP).
class ColumnCache {
  public:
    const QStringList& columns(SqliteDatabase& db, const QString& table) {
        const qint64 version = KeptStatements::scalar(db, QStringLiteral("PRAGMA schema_version"))
                                   .value_or(QVariant(0))
                                   .toLongLong();
        Entry& entry = entries_[{&db, table}];
        if (!entry.read || entry.path != db.path() || entry.version != version) {
            entry.columns = db.tableColumns(table);
            entry.path = db.path();
            entry.version = version;
            entry.read = true;
        }
        return entry.columns;
    }

  private:
    struct Entry {
        bool read = false;
        QString path;
        qint64 version = 0;
        QStringList columns;
    };
    std::map<std::pair<const SqliteDatabase*, QString>, Entry> entries_;
};

ColumnCache& columnCache() {
    static ColumnCache cache;
    return cache;
}

QString textOf(const QVariant& value, const char* column) {
    if (value.typeId() != QMetaType::QString)
        throw DataError(QString::fromLatin1(column) + QStringLiteral(" must be text"));
    return value.toString();
}

}  // namespace

VoucherSave::VoucherSave(const QVariant& companyId, const QVariant& voucherDate,
                         const QString& voucherType)
    : db_(VoucherDbHelper::saveDatabase()) {
    _begin(companyId, voucherDate, voucherType);
}

VoucherSave::VoucherSave(std::shared_ptr<SqliteDatabase> db, const QVariant& companyId,
                         const QVariant& voucherDate, const QString& voucherType)
    : db_(std::move(db)) {
    if (!db_ || DatabaseHelper::instance().isSharedMemoryDatabase(db_.get()))
        throw DataError(QStringLiteral("Database not initialized"));
    _begin(companyId, voucherDate, voucherType);
}

void VoucherSave::_begin(const QVariant& companyId, const QVariant& voucherDate,
                         const QString& voucherType) {
    companyId_ = textOf(companyId, "company_id");
    const QString date = textOf(voucherDate, "voucher_date");
    if (const auto message = VoucherLockHelper::checkLocked(date, voucherType))
        throw DataError(*message);
    batchId_ = SyncLogHelper::newBatchId();
    // A save inside someone else's transaction would not be on disk when it returns, and its
    // sync request would come before the commit.
    if (db_->inTransaction())
        throw DataError(QStringLiteral("A voucher save cannot run inside another transaction"));
    txn_ = std::make_unique<SqlTransaction>(*db_, TransactionMode::Immediate);
}

VoucherSave::~VoucherSave() = default;

qint64 VoucherSave::insert(const QString& table, const RowMap& row) {
    return insertRow(*db_, table, row);
}

void VoucherSave::log(const QString& table, qint64 id, const QString& companyId) {
    SyncLogHelper::logEntry(*txn_, batchId_, companyId.isEmpty() ? companyId_ : companyId,
                            QStringLiteral("INSERT"), table, id);
}

qint64 VoucherSave::insertLogged(const QString& table, const RowMap& row,
                                 const QString& companyId) {
    const qint64 id = insert(table, row);
    log(table, id, companyId);
    return id;
}

void VoucherSave::commit() {
    if (committed_) return;
    txn_->commit();
    committed_ = true;
    (drive_ ? *drive_ : DriveSyncService::instance()).scheduleSync(companyId_);
}

qint64 VoucherSave::insertRow(SqliteDatabase& db, const QString& table, const RowMap& row) {
    const QStringList& known = columnCache().columns(db, table);
    if (known.isEmpty()) throw DataError(QStringLiteral("no such table: ") + table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto& [column, value] : row.entries()) {
        if (!known.contains(column))
            throw DataError(QStringLiteral("table ") + table + QStringLiteral(" has no column ") +
                            column);
        names << quoteIdentifier(column);
        marks << QStringLiteral("?");
        values << value;
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Kept prepared: an insert into a table with the month totals' triggers costs more to
    // prepare (every trigger is compiled into it) than to run, and a save makes a handful of
    // the same texts again and again.
    KeptStatements::execute(db, sql, values);
    return db.lastInsertRowId();
}

}  // namespace orvanta
