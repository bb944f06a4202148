/*
 * Wraps a SQLite connection, its prepared statements and its transactions in objects whose
 * destructors clean up. SqlStatement prepares, binds, steps and reads; execute, query and scalar
 * are built on it, while executeScript runs text that may hold several statements. Failures become
 * DataError, and noteFailure records whether a lock was the cause, for lastFailureWasBusy to
 * report. Statements, transactions and savepoints keep a reference to the database object, which
 * must outlive them; their destructors check isOpen in case the connection was closed earlier.
 */
#include "sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "utils/data_error.h"

namespace orvanta {

namespace {
// SQLite keeps only the message of the latest call, so read it before another call on the same
// connection.
QString sqliteMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is closed");
}

// Sets the library up as this program uses it and starts it, once, before the first
// connection. RAISES DataError when SQLite cannot start.
void startLibrary() {
    // A static initialiser runs once even when several threads open their first connection
    // together. The result is remembered, so after a failed start each later open throws as well.
    static const int started = [] {
        // No page cache starts with a block of pages of its own: by default each takes twenty
        // at once, written through on the spot. A statement's temporary tables (a trigger's
        // DISTINCT, UNION and IN lists) each make a cache for a page or two, so every insert
        // into a table with triggers allocated, faulted in and freed some twenty pages per
        // temporary table; now a cache takes its pages one by one as it fills. The setting is
        // refused once the library has started (another user of it in the process), which
        // leaves the default.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return sqlite3_initialize();
    }();
    if (started != SQLITE_OK) throw DataError(QStringLiteral("SQLite cannot start"));
}
}  // namespace

// Doubles inner quotes, so that a"b becomes "a""b" and the name cannot end early.
QString quoteIdentifier(const QString& name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// ---- SqliteDatabase --------------------------------------------------------------------------

SqliteDatabase::SqliteDatabase(const QString& path) : path_(path) {
    startLibrary();
    const QByteArray p = path.toUtf8();
    // A connection is only ever used by the thread that holds it, one statement at a time, so
    // it takes no mutex of its own: serialised mode would lock and unlock one for every step
    // and every column read.
    const int rc = sqlite3_open_v2(
        p.constData(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is read from it
        // first, and it must be closed here, because the destructor does not run when a
        // constructor throws.
        const QString msg = sqliteMessage(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DataError(QStringLiteral("Cannot open database ") + path + QStringLiteral(": ") +
                        msg);
    }
    // Extended codes carry detail above the low byte, which is why noteFailure and
    // useWriteAheadLog mask with 0xff.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteDatabase::~SqliteDatabase() {
    close();
}

// A second call finds nothing left to do. sqlite3_close_v2 lets the connection linger until
// statements still held by SqlStatement objects are finalised.
void SqliteDatabase::close() {
    for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
    kept_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

sqlite3* SqliteDatabase::handle() {
    if (!db_) throw DataError(QStringLiteral("database is closed: ") + path_);
    return db_;
}

// Takes the statement off the list, so ownership passes to the caller and a nested use of the same
// text cannot receive the one already running.
sqlite3_stmt* SqliteDatabase::takeKept(const QString& sql) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            kept_.erase(it);
            return stmt;
        }
    }
    return nullptr;
}

// Takes over stmt in either case: it is stored or finalised, and the caller must not use it again.
void SqliteDatabase::keep(const QString& sql, sqlite3_stmt* stmt) {
    // One statement of each text is kept (a nested second one goes), the most recently used
    // last: when the list is full the one unused longest makes room.
    constexpr std::size_t kMostKept = 32;
    const bool known =
        std::any_of(kept_.begin(), kept_.end(), [&sql](const auto& k) { return k.first == sql; });
    if (!db_ || known) {
        sqlite3_finalize(stmt);
        return;
    }
    if (kept_.size() >= kMostKept) {
        sqlite3_finalize(kept_.front().second);
        kept_.erase(kept_.begin());
    }
    // The reset ends any read the statement still holds open; clearing the bindings keeps old
    // values from reaching its next user.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    kept_.emplace_back(sql, stmt);
}

// The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY. A later
// success does not clear the flag, so it has meaning only right after a failure.
void SqliteDatabase::noteFailure(int rc) {
    const int primary = rc & 0xff;
    failedBusy_ = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void SqliteDatabase::check(int rc, const QString& context) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    noteFailure(rc);
    throw DataError(sqliteMessage(db_) + QStringLiteral(" (") + context + QLatin1Char(')'));
}

// The hook sees the SQL before SQLite does, and a non-empty answer is thrown as if the statement
// had failed. Clearing the flag keeps an earlier lock from passing as the cause.
void SqliteDatabase::runFailureHook(const QString& sql) {
    if (!failureHook_) return;
    const QString failure = failureHook_(sql);
    if (!failure.isEmpty()) {
        failedBusy_ = false;
        throw DataError(failure);
    }
}

void SqliteDatabase::executeScript(const QString& sql) {
    runFailureHook(sql);
    char* err = nullptr;
    const QByteArray text = sql.toUtf8();
    // Stops at the first statement that fails; those before it stay in effect unless an enclosing
    // transaction or savepoint undoes them.
    const int rc = sqlite3_exec(handle(), text.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        noteFailure(rc);
        // SQLite allocates err, so the text is copied before it is freed. If err is null, the
        // connection's message is used, and sqlite3_free accepts the null.
        const QString msg = err ? QString::fromUtf8(err) : sqliteMessage(db_);
        sqlite3_free(err);
        throw DataError(msg);
    }
}

int SqliteDatabase::execute(const QString& sql, const QVariantList& params) {
    SqlStatement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    // The count belongs to the latest INSERT, UPDATE or DELETE; after another kind of statement,
    // such as CREATE TABLE, it is left over from earlier.
    return sqlite3_changes(handle());
}

std::vector<QVariantMap> SqliteDatabase::query(const QString& sql, const QVariantList& params) {
    SqlStatement st(*this, sql);
    st.bindAll(params);
    std::vector<QVariantMap> rows;
    while (st.step()) rows.push_back(st.rowMap());
    return rows;
}

// No row gives an empty optional, while a row whose first column is NULL gives an optional holding
// an invalid QVariant. A caller's value_or therefore covers only the first case.
std::optional<QVariant> SqliteDatabase::scalar(const QString& sql, const QVariantList& params) {
    SqlStatement st(*this, sql);
    st.bindAll(params);
    if (!st.step()) return std::nullopt;
    return st.value(0);
}

qint64 SqliteDatabase::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}
int SqliteDatabase::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}
// An outermost SAVEPOINT also turns autocommit off, so a SqlTransaction made inside a SqlSavepoint
// joins it.
bool SqliteDatabase::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool SqliteDatabase::lastFailureWasBusy() const {
    // Kept from the failing call itself: the ROLLBACK that follows a failed COMMIT resets
    // SQLite's own error code.
    return db_ && failedBusy_;
}

void SqliteDatabase::useWriteAheadLog() {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle(), "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
        QString answer;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                answer =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        // Copied before the finalize, while it still describes this attempt.
        const QString message = sqliteMessage(db_);
        sqlite3_finalize(stmt);
        if (answer == QLatin1String("wal")) break;
        const int primary = rc & 0xff;
        const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        // Only a lock is worth waiting for; another error, or a different journal mode, would come
        // back the same.
        if (!busy || Clock::now() >= giveUp) {
            throw DataError(
                QStringLiteral("Cannot use the write-ahead log for ") + path_ +
                QStringLiteral(": ") +
                (answer.isEmpty() ? message : QStringLiteral("journal mode ") + answer));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // With FULL, each commit in write-ahead mode syncs the log to disk, at the price of slower
    // commits.
    executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
}

int SqliteDatabase::userVersion() {
    return scalar(QStringLiteral("PRAGMA user_version")).value_or(QVariant(0)).toInt();
}

void SqliteDatabase::setUserVersion(int version) {
    // PRAGMA takes no bound parameter; the value is an integer we format ourselves.
    executeScript(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}

// The comparison is case-sensitive, so the name must be spelled as in its CREATE statement.
bool SqliteDatabase::tableExists(const QString& table) {
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {table})
        .has_value();
}

// A table that does not exist gives an empty list, not an error.
QStringList SqliteDatabase::tableColumns(const QString& table) {
    QStringList cols;
    SqlStatement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step()) cols << st.text(0);
    return cols;
}

// ---- SqlStatement ----------------------------------------------------------------------------

SqlStatement::SqlStatement(SqliteDatabase& db, const QString& sql) : db_(db), sql_(sql) {
    db_.runFailureHook(sql);
    prepare();
}

SqlStatement::SqlStatement(SqliteDatabase& db, const QString& sql, KeepPrepared)
    : db_(db), sql_(sql), keep_(true) {
    db_.runFailureHook(sql);
    // With a closed database this is skipped and prepare runs instead, where handle() throws.
    if (db_.isOpen()) stmt_ = db_.takeKept(sql);
    if (!stmt_) prepare();
}

// Compiles only the first statement of the text; text with several belongs in executeScript.
void SqlStatement::prepare() {
    const QByteArray text = sql_.toUtf8();
    const int rc = sqlite3_prepare_v2(db_.handle(), text.constData(), -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        db_.noteFailure(rc);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DataError(msg + QStringLiteral(" (") + sql_ + QLatin1Char(')'));
    }
}

SqlStatement::~SqlStatement() {
    // A statement made with KeepPrepared goes back to the database's list. If the connection was
    // closed meanwhile, finalising the statement lets SQLite free what it still holds.
    if (!stmt_) return;
    if (keep_ && db_.isOpen())
        db_.keep(sql_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

// Indexes start at 1. A null or invalid QVariant binds NULL, and types without a case of their own
// are bound as their toString text.
SqlStatement& SqlStatement::bind(int index, const QVariant& v) {
    if (!db_.isOpen()) throw DataError(QStringLiteral("database is closed: ") + db_.path());
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                // The byte array ends with its block, so SQLITE_TRANSIENT makes SQLite take its
                // own copy; the text case below needs the same.
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt_, index, b.constData(), static_cast<int>(b.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, index, t.constData(), static_cast<int>(t.size()),
                                       SQLITE_TRANSIENT);
            }
        }
    }
    // Checks all branches at once; an index outside the statement's parameters is thrown here too.
    db_.check(rc, sql_);
    return *this;
}

SqlStatement& SqlStatement::bindText(int index, QByteArrayView utf8) {
    if (!db_.isOpen()) throw DataError(QStringLiteral("database is closed: ") + db_.path());
    // A null pointer would bind NULL: empty text stays text.
    static const char kEmpty = 0;
    const char* data = utf8.isEmpty() ? &kEmpty : utf8.data();
    db_.check(sqlite3_bind_text(stmt_, index, data, static_cast<int>(utf8.size()), SQLITE_TRANSIENT),
              sql_);
    return *this;
}

// On a fresh statement, parameters beyond the end of the list stay NULL; a list that is too long
// makes bind throw.
SqlStatement& SqlStatement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values.at(i));
    return *this;
}

bool SqlStatement::step() {
    if (!db_.isOpen()) throw DataError(QStringLiteral("database is closed: ") + db_.path());
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.check(rc, sql_);
    return false;
}

// The return code is ignored because it repeats the error of the last step, which step has already
// thrown.
void SqlStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqlStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}
QString SqlStatement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}
bool SqlStatement::isNull(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

// Goes by the type stored in this row, not the column's declared type, so one column can give a
// qint64 in one row and a double in the next.
QVariant SqlStatement::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, i));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(text(i));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, i)));
        }
        default:
            // NULL becomes an invalid QVariant, which bind turns back into NULL.
            return QVariant();
    }
}

QString SqlStatement::text(int i) const {
    // The text is fetched before its byte count, since fetching may convert the value. Passing the
    // count keeps text with an embedded zero whole.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)) : QString();
}
// The view points into SQLite's own buffer and ends with the next step, reset or destruction of
// the statement; copy the bytes to keep them.
QByteArrayView SqlStatement::utf8(int i) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return t ? QByteArrayView(t, sqlite3_column_bytes(stmt_, i)) : QByteArrayView();
}
qint64 SqlStatement::int64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}
double SqlStatement::real(int i) const {
    return sqlite3_column_double(stmt_, i);
}
// NULL gives nullopt where real would give 0, and text is refused even when it reads as a number.
std::optional<double> SqlStatement::number(int i) const {
    // One call into the statement, then the value itself: readers of many rows ask this for
    // every amount.
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        default:
            return std::nullopt;
    }
}

// The map is keyed by column name: of two columns with the same name only the later survives, so
// such queries need aliases.
QVariantMap SqlStatement::rowMap() const {
    QVariantMap m;
    for (int i = 0; i < columnCount(); ++i) m.insert(columnName(i), value(i));
    return m;
}

// ---- SqlTransaction / SqlSavepoint -----------------------------------------------------------

SqlTransaction::SqlTransaction(SqliteDatabase& db, TransactionMode mode) : db_(db) {
    // Within a running transaction this object only joins: mode is not applied, and commit and the
    // destructor leave the outcome to the outer owner.
    if (db_.inTransaction()) {
        joined_ = true;
        return;
    }
    // A deferred BEGIN takes no lock until the first access. Immediate takes the write lock at
    // once, so a busy database shows here and not halfway through the work.
    switch (mode) {
        case TransactionMode::Deferred:
            db_.executeScript(QStringLiteral("BEGIN"));
            break;
        case TransactionMode::Immediate:
            db_.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        case TransactionMode::Exclusive:
            db_.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
            break;
    }
}

SqlTransaction::~SqlTransaction() {
    if (joined_ || done_ || !db_.isOpen()) return;
    // SQLite may have ended the transaction itself after an error, hence the test. The direct call
    // throws nothing and bypasses the failure hook.
    if (db_.inTransaction()) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlTransaction::commit() {
    if (done_) return;
    // Set before the COMMIT because the handler below does its own rollback, leaving nothing for
    // the destructor.
    done_ = true;
    if (joined_) return;
    try {
        db_.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        // A busy COMMIT leaves the transaction open; SQLite may also have ended it already (an
        // I/O error), and a ROLLBACK then would fail.
        if (db_.isOpen() && db_.inTransaction())
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // The direct ROLLBACK does not touch failedBusy_, so the caller can still ask whether a
        // lock was the cause.
        throw;
    }
}

SqlSavepoint::SqlSavepoint(SqliteDatabase& db) : db_(db) {
    // Shared by all connections and atomic, so each savepoint gets its own name. SQLite acts on
    // the innermost savepoint of a given name, so a repeated one would hide the outer.
    static std::atomic<unsigned> counter{0};
    name_ = QStringLiteral("sp_") + QString::number(++counter);
    db_.executeScript(QStringLiteral("SAVEPOINT ") + name_);
}

SqlSavepoint::~SqlSavepoint() {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it closes
    // it.
    if (!done_ && db_.isOpen()) {
        const QByteArray sql =
            QByteArray("ROLLBACK TO ") + name_.toUtf8() + QByteArray("; RELEASE ") + name_.toUtf8();
        sqlite3_exec(db_.handle(), sql.constData(), nullptr, nullptr, nullptr);
    }
}

void SqlSavepoint::release() {
    if (done_) return;
    // Releasing an outermost savepoint commits and can therefore fail. done_ is set only
    // afterwards, so the destructor still rolls back in that case.
    db_.executeScript(QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

// Does what the destructor would do, but at once and with a failure thrown to the caller.
void SqlSavepoint::rollback() {
    if (done_) return;
    db_.executeScript(QStringLiteral("ROLLBACK TO ") + name_ + QStringLiteral("; RELEASE ") +
                      name_);
    done_ = true;
}

}  // namespace orvanta
