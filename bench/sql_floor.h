#pragma once
// The plain SQL of a piece of work: every statement it steps, caught as it starts with its
// values bound in, then run again on its own, each row's every column read and nothing done
// with it. What the work costs beyond that is the engine's own; the statements are the same
// ones, so a change that makes them lighter lowers the floor with them.
#include <sqlite3.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QtGlobal>

#include <cstdio>

#include <functional>
#include <string>
#include <vector>

#include "services/db/sqlite_database.h"

namespace orvanta::bench {

class SqlFloor {
  public:
    // Runs `work` once on `db`, keeping the text of every statement it runs.
    static SqlFloor of(SqliteDatabase& db, const std::function<void()>& work) {
        SqlFloor floor(db);
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) {
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
                // A trigger's statements come as their "-- name" lines: the statement that
                // fired it is kept already.
                if (sql && std::string(sql).rfind("--", 0) != 0)
                    static_cast<SqlFloor*>(ctx)->sql_.emplace_back(sql);
                sqlite3_free(sql);
                return 0;
            },
            &floor);
        work();
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return floor;
    }

    // Steps every kept statement to its end and reads every column of every row. With
    // ORVANTA_BENCH_FLOOR_STATEMENTS=1 each statement's time and text are printed.
    void run() const {
        const bool print = qEnvironmentVariableIntValue("ORVANTA_BENCH_FLOOR_STATEMENTS") == 1;
        for (const std::string& sql : sql_) {
            QElapsedTimer timer;
            timer.start();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i) {
                    switch (sqlite3_column_type(st, i)) {
                        case SQLITE_INTEGER:
                            sink_ += static_cast<double>(sqlite3_column_int64(st, i));
                            break;
                        case SQLITE_FLOAT:
                            sink_ += sqlite3_column_double(st, i);
                            break;
                        case SQLITE_NULL:
                            break;
                        default:
                            sqlite3_column_text(st, i);
                            sink_ += sqlite3_column_bytes(st, i);
                    }
                }
            }
            sqlite3_finalize(st);
            if (print)
                std::printf("  %8.3f ms  %.300s\n", static_cast<double>(timer.nsecsElapsed()) / 1e6,
                            sql.c_str());
        }
        if (print) std::printf("\n");
    }

    size_t statements() const { return sql_.size(); }
    const std::vector<std::string>& texts() const { return sql_; }

  private:
    explicit SqlFloor(SqliteDatabase& db) : db_(&db) {}
    SqliteDatabase* db_;
    std::vector<std::string> sql_;
    mutable double sink_ = 0;
};

}  // namespace orvanta::bench
