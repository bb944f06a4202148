#pragma once
// The plain SQL of a piece of work, for a benchmark's floor (bench_goal.h): the statements the
// work runs on a database, caught as they start with their bound values written into them, and
// run again as they stand, every row stepped and every column read, nothing done with them.
// The writes among them run again inside a savepoint that is rolled back, so that the floor
// leaves the books as it found them (a trigger's own statements run inside their writer's).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <stdexcept>
#include <string>

#include "services/db/sqlite_database.h"

namespace orvanta::bench {

class SqlReplay {
  public:
    // Runs `work` once on `db` and keeps the statements it started, in order.
    static SqlReplay of(SqliteDatabase& db, const std::function<void()>& work) {
        SqlReplay replay;
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void* text) {
                // A trigger's statements come as comments ("-- ..."): they run within their
                // writer's statement.
                if (QByteArray(static_cast<const char*>(text)).startsWith("--")) return 0;
                char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
                if (expanded) static_cast<SqlReplay*>(ctx)->statements_.append(expanded);
                sqlite3_free(expanded);
                return 0;
            },
            &replay);
        try {
            work();
        } catch (...) {
            sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
            throw;
        }
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return replay;
    }

    // How many statements the work started.
    qsizetype size() const { return statements_.size(); }

    // Runs every statement again on `db`: reads stepped to their end with each column read;
    // transaction statements left out, and the whole inside one savepoint rolled back.
    // Throws std::runtime_error for a statement that no longer prepares.
    void run(SqliteDatabase& db) const {
        sqlite3* h = db.handle();
        sqlite3_exec(h, "SAVEPOINT bench_replay", nullptr, nullptr, nullptr);
        double touched = 0;
        for (const QByteArray& sql : statements_) {
            const QByteArray head = sql.left(12).trimmed().toUpper();
            if (head.startsWith("BEGIN") || head.startsWith("COMMIT") ||
                head.startsWith("ROLLBACK") || head.startsWith("SAVEPOINT") ||
                head.startsWith("RELEASE") || head.startsWith("END"))
                continue;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st,
                                   nullptr) != SQLITE_OK) {
                sqlite3_exec(h, "ROLLBACK TO bench_replay; RELEASE bench_replay", nullptr,
                             nullptr, nullptr);
                throw std::runtime_error(std::string("replay: ") + sqlite3_errmsg(h));
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                        case SQLITE_INTEGER:
                        case SQLITE_FLOAT:
                            touched += sqlite3_column_double(st, c);
                            break;
                        case SQLITE_NULL:
                            break;
                        default:
                            touched += sqlite3_column_bytes(st, c);
                    }
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(h, "ROLLBACK TO bench_replay; RELEASE bench_replay", nullptr, nullptr,
                     nullptr);
        benchmark::DoNotOptimize(touched);
    }

  private:
    QList<QByteArray> statements_;
};

}  // namespace orvanta::bench
