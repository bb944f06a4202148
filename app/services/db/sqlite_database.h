#pragma once
// A thin RAII layer over the SQLite C API. Values are always bound, never pasted into SQL.
// Every failure raises DataError with SQLite's message.
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvanta {

class SqliteDatabase;

// One prepared statement. Bind with 1-based indexes or all at once; step() until it is false.
class SqlStatement {
  public:
    SqlStatement(SqliteDatabase& db, const QString& sql);
    // A statement the connection keeps prepared once this one is done, for the next statement
    // of the same text: for the large fixed statements run again and again (the ledger's
    // derivations), whose preparing costs more than running them on small books.
    struct KeepPrepared {};
    SqlStatement(SqliteDatabase& db, const QString& sql, KeepPrepared);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& bind(int index, const QVariant& value);
    // Text already in UTF-8, copied by SQLite.
    SqlStatement& bindText(int index, QByteArrayView utf8);
    SqlStatement& bindAll(const QVariantList& values);
    // Advances to the next row; false when done.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;  // NULL gives an invalid QVariant
    QString text(int i) const;
    // The column's text as SQLite holds it, valid until the next step, reset or column call.
    QByteArrayView utf8(int i) const;
    qint64 int64(int i) const;
    double real(int i) const;
    // The column's value when it holds an integer or a real (an integer as the nearest double),
    // nullopt for text, a blob or NULL: no QVariant made on the way.
    std::optional<double> number(int i) const;
    bool isNull(int i) const;
    QVariantMap rowMap() const;  // column name -> value, in column order of the statement

  private:
    void prepare();

    SqliteDatabase& db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool keep_ = false;
};

class SqliteDatabase {
  public:
    // Opens (creating when missing) the file at `path`; ":memory:" for an in-memory database.
    // RAISES DataError when the file cannot be opened.
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const QString& path() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // Closes the file at once. Every later use raises DataError("database is closed").
    void close();

    // Runs one or more statements without parameters (schema text, PRAGMAs).
    void executeScript(const QString& sql);
    // Runs one statement with bound values; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // All rows of a query as maps.
    std::vector<QVariantMap> query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or nullopt when there is no row.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    // How long a statement waits for another connection's lock before it fails (ms).
    static constexpr int kBusyTimeoutMs = 5000;

    // Switches the file to the write-ahead log and makes every commit sync it in full
    // (synchronous = FULL), so that a committed save survives a crash or power cut. Another
    // process opening the same fresh file at this moment makes the switch fail at once with
    // "database is locked" (the busy handler does not cover it), so it is retried until it
    // answers wal, for at most the busy time-out.
    // RAISES DataError when the file still answers another journal mode after that.
    void useWriteAheadLog();

    // Whether the last failure was another connection's lock (SQLITE_BUSY or SQLITE_LOCKED).
    bool lastFailureWasBusy() const;
    // Records whether the failing result code `rc` was another connection's lock.
    void noteFailure(int rc);

    int userVersion();
    void setUserVersion(int version);
    bool tableExists(const QString& table);
    // Column names of a table from PRAGMA table_info, in order (empty when no such table).
    QStringList tableColumns(const QString& table);

    // Test seam: called before each statement runs with its SQL text; a non-empty answer makes
    // the statement fail with that message.
    using FailureHook = std::function<QString(const QString& sql)>;
    void setFailureHook(FailureHook hook) { failureHook_ = std::move(hook); }

    sqlite3* handle();  // RAISES DataError when closed
    void check(int rc, const QString& context);
    void runFailureHook(const QString& sql);

  private:
    friend class SqlStatement;
    // The kept statement of `sql` (taken out while in use), or nullptr.
    sqlite3_stmt* takeKept(const QString& sql);
    // Keeps a finished statement reset for the next use of its text.
    void keep(const QString& sql, sqlite3_stmt* stmt);

    QString path_;
    sqlite3* db_ = nullptr;
    FailureHook failureHook_;
    bool failedBusy_ = false;
    std::vector<std::pair<QString, sqlite3_stmt*>> kept_;
};

// Quotes an identifier for SQL text ("a""b").
QString quoteIdentifier(const QString& name);

enum class TransactionMode { Deferred, Immediate, Exclusive };

// A transaction that rolls back in its destructor unless committed. Requested while another
// transaction is open on the same database, it joins that one: no begin, no commit, and an error
// inside it does not roll the outer one back.
class SqlTransaction {
  public:
    explicit SqlTransaction(SqliteDatabase& db, TransactionMode mode = TransactionMode::Deferred);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    // Commits (a joined transaction leaves that to the outer one). A COMMIT that fails (another
    // connection holds the file, a full disk) rolls the transaction back, so the connection is
    // out of it again and later saves are not swallowed by it.
    // RAISES DataError when the COMMIT failed; nothing of the transaction is stored then.
    void commit();
    bool joined() const { return joined_; }
    SqliteDatabase& database() const { return db_; }

  private:
    SqliteDatabase& db_;
    bool joined_ = false;
    bool done_ = false;
};

// A savepoint: atomic on its own, inside or outside a transaction. Rolls back to its start in the
// destructor unless released.
class SqlSavepoint {
  public:
    explicit SqlSavepoint(SqliteDatabase& db);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;
    void release();
    void rollback();

  private:
    SqliteDatabase& db_;
    QString name_;
    bool done_ = false;
};

}  // namespace orvanta
