#include "voucher_save.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <deque>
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
// (schema_version moves with every CREATE, ALTER and DROP), and the insert text of each list
// of columns a save has written into it: a save writes the same few shapes of row again and
// again, so the text is built and its columns checked once a shape.
class ColumnCache {
  public:
    // The insert of `row`'s columns into `table`, in the row's order. RAISES DataError for an
    // unknown table or column.
    const QString& insertText(SqliteDatabase& db, const QString& table, const RowMap& row) {
        const qint64 version = KeptStatements::scalar(db, QStringLiteral("PRAGMA schema_version"))
                                   .value_or(QVariant(0))
                                   .toLongLong();
        Entry& entry = entries_[{&db, table}];
        if (!entry.read || entry.path != db.path() || entry.version != version) {
            entry.columns = db.tableColumns(table);
            entry.path = db.path();
            entry.version = version;
            entry.read = true;
            entry.shapes.clear();
        }
        if (entry.columns.isEmpty()) throw DataError(QStringLiteral("no such table: ") + table);
        const std::vector<RowMap::Entry>& entries = row.entries();
        for (const Shape& shape : entry.shapes)
            if (std::equal(
                    shape.names.begin(), shape.names.end(), entries.begin(), entries.end(),
                    [](const QString& name, const RowMap::Entry& e) { return name == e.first; }))
                return shape.sql;
        Shape shape;
        QStringList quoted;
        QStringList marks;
        for (const auto& [column, value] : entries) {
            if (!entry.columns.contains(column))
                throw DataError(QStringLiteral("table ") + table +
                                QStringLiteral(" has no column ") + column);
            shape.names << column;
            quoted << quoteIdentifier(column);
            marks << QStringLiteral("?");
        }
        shape.sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
        if (quoted.isEmpty()) {
            shape.sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            shape.sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) +
                         QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                         QLatin1Char(')');
        }
        entry.shapes.push_back(std::move(shape));
        return entry.shapes.back().sql;
    }

  private:
    struct Shape {
        QStringList names;
        QString sql;
    };
    struct Entry {
        bool read = false;
        QString path;
        qint64 version = 0;
        QStringList columns;
        // std::deque: a text handed out stays where it is while later shapes are added.
        std::deque<Shape> shapes;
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
    const QString& sql = columnCache().insertText(db, table, row);
    QVariantList values;
    values.reserve(row.size());
    for (const auto& [column, value] : row.entries()) values << value;
    // Kept prepared: an insert into a table with the month totals' triggers costs more to
    // prepare (every trigger is compiled into it) than to run, and a save makes a handful of
    // the same texts again and again.
    KeptStatements::execute(db, sql, values);
    return db.lastInsertRowId();
}

}  // namespace orvanta
