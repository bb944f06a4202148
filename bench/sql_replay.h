#pragma once
// The plain SQL of a piece of work, for a benchmark's floor (bench_goal.h): the statements the
// work runs on a database, caught as they start with their bound values, and run again with
// the same values (each text prepared once, as the work keeps its statements), every row
// stepped and every column read, nothing done with them.
// The writes among them run again inside a savepoint that is rolled back, so that the floor
// leaves the books as it found them (a trigger's own statements run inside their writer's).
// The values are read back from SQLite's expanded text of each statement, which ends a text at
// a NUL character: a bound just above a date ("2024-03-31" and U+0000) replays as the date
// itself, so such a range also reads that date's rows and the floor is, if anything, high.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench_goal.h"
#include "services/db/sqlite_database.h"

namespace orvanta::bench {

class SqlReplay {
  public:
    // Runs `work` once on `db` and keeps the statements it started, in order.
    static SqlReplay of(SqliteDatabase& db, const std::function<void()>& work) {
        return of(db, [&work](const SqlReplay&) { work(); });
    }

    // The same, with `work` given the replay as it fills: its size() at a moment of the work
    // is the number of statements started by then (for first()).
    static SqlReplay of(SqliteDatabase& db,
                        const std::function<void(const SqlReplay& sofar)>& work) {
        SqlReplay replay;
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void* text) {
                // A trigger's statements come as comments ("-- ..."): they run within their
                // writer's statement.
                if (QByteArray(static_cast<const char*>(text)).startsWith("--")) return 0;
                auto* st = static_cast<sqlite3_stmt*>(stmt);
                char* expanded = sqlite3_expanded_sql(st);
                if (expanded)
                    static_cast<SqlReplay*>(ctx)->statements_.append(
                        {QByteArray(sqlite3_sql(st)), QByteArray(expanded)});
                sqlite3_free(expanded);
                return 0;
            },
            &replay);
        try {
            work(replay);
        } catch (...) {
            sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
            throw;
        }
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return replay;
    }

    // The first `n` statements alone (all of them where there are fewer).
    SqlReplay first(qsizetype n) const {
        SqlReplay part;
        part.statements_ = statements_.first(std::clamp<qsizetype>(n, 0, statements_.size()));
        return part;
    }

    // How many statements the work started.
    qsizetype size() const { return statements_.size(); }

    // Their texts with their values written in, in order (for their query plans).
    QStringList texts() const {
        QStringList all;
        for (const Statement& s : statements_) all << QString::fromUtf8(s.expanded);
        return all;
    }

    // Runs every statement again on `db`: reads stepped to their end with each column read;
    // transaction statements left out, and the whole inside one savepoint rolled back.
    // Throws std::runtime_error for a statement that no longer prepares. With
    // ORVANTA_BENCH_FLOOR_STATEMENTS=1 each statement's time and text are printed.
    void run(SqliteDatabase& db) const {
        const bool print = qEnvironmentVariableIntValue("ORVANTA_BENCH_FLOOR_STATEMENTS") == 1;
        sqlite3* h = db.handle();
        sqlite3_exec(h, "SAVEPOINT bench_replay", nullptr, nullptr, nullptr);
        QHash<QByteArray, sqlite3_stmt*> prepared;
        const auto fail = [&](const char* what) {
            for (sqlite3_stmt* st : prepared) sqlite3_finalize(st);
            sqlite3_exec(h, "ROLLBACK TO bench_replay; RELEASE bench_replay", nullptr, nullptr,
                         nullptr);
            throw std::runtime_error(std::string("replay: ") + what);
        };
        double touched = 0;
        for (const Statement& s : statements_) {
            const QByteArray head = s.sql.left(12).trimmed().toUpper();
            // The sync level is not the work's and cannot change inside the replay's savepoint.
            if (head.startsWith("BEGIN") || head.startsWith("COMMIT") ||
                head.startsWith("ROLLBACK") || head.startsWith("SAVEPOINT") ||
                head.startsWith("RELEASE") || head.startsWith("END") ||
                head.startsWith("PRAGMA SYNC"))
                continue;
            QElapsedTimer timer;
            if (print) timer.start();
            sqlite3_stmt*& st = prepared[s.sql];
            if (!st && sqlite3_prepare_v2(h, s.sql.constData(), static_cast<int>(s.sql.size()),
                                          &st, nullptr) != SQLITE_OK)
                fail(sqlite3_errmsg(h));
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (!bindFromExpanded(st, s.sql, s.expanded)) fail(s.sql.constData());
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
            sqlite3_reset(st);
            if (print)
                std::printf("  %8.3f ms  %.300s\n", static_cast<double>(timer.nsecsElapsed()) / 1e6,
                            s.expanded.constData());
        }
        if (print) std::printf("\n");
        for (sqlite3_stmt* st : prepared) sqlite3_finalize(st);
        sqlite3_exec(h, "ROLLBACK TO bench_replay; RELEASE bench_replay", nullptr, nullptr,
                     nullptr);
        benchmark::DoNotOptimize(touched);
    }

  private:
    struct Statement {
        QByteArray sql;       // as prepared, with its parameters
        QByteArray expanded;  // with the values bound to them written in
    };

    // Binds to `st` the values that `expanded` holds where `sql` has its parameters ("?" and
    // "?NNN"): NULL, numbers, texts in quotes and blobs as x'..'. False where the texts do
    // not line up.
    static bool bindFromExpanded(sqlite3_stmt* st, const QByteArray& sql,
                                 const QByteArray& expanded) {
        qsizetype i = 0, j = 0;
        int last = 0;
        const auto quoted = [](const QByteArray& t, qsizetype& at, QByteArray* into) {
            const char q = t[at++];
            for (; at < t.size(); ++at) {
                if (t[at] == q) {
                    if (at + 1 < t.size() && t[at + 1] == q) {
                        if (into) into->append(q);
                        ++at;
                        continue;
                    }
                    ++at;
                    return true;
                }
                if (into) into->append(t[at]);
            }
            return false;
        };
        while (i < sql.size()) {
            const char c = sql[i];
            if (c == '\'' || c == '"') {
                const qsizetype from = i;
                if (!quoted(sql, i, nullptr)) return false;
                if (expanded.mid(j, i - from) != sql.mid(from, i - from)) return false;
                j += i - from;
                continue;
            }
            if (c != '?') {
                if (j >= expanded.size() || expanded[j] != c) return false;
                ++i, ++j;
                continue;
            }
            ++i;
            int index = 0;
            while (i < sql.size() && sql[i] >= '0' && sql[i] <= '9') index = index * 10 + (sql[i++] - '0');
            if (index == 0) index = last + 1;
            last = std::max(last, index);
            if (expanded.mid(j, 4) == "NULL") {
                sqlite3_bind_null(st, index);
                j += 4;
            } else if (expanded.mid(j, 2) == "x'") {
                ++j;
                QByteArray hex;
                if (!quoted(expanded, j, &hex)) return false;
                const QByteArray blob = QByteArray::fromHex(hex);
                sqlite3_bind_blob(st, index, blob.constData(), static_cast<int>(blob.size()),
                                  SQLITE_TRANSIENT);
            } else if (j < expanded.size() && expanded[j] == '\'') {
                QByteArray text;
                if (!quoted(expanded, j, &text)) return false;
                sqlite3_bind_text(st, index, text.constData(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            } else {
                const qsizetype from = j;
                bool real = false;
                while (j < expanded.size() &&
                       (QByteArrayView("0123456789+-.eE").contains(expanded[j]))) {
                    real = real || expanded[j] == '.' || expanded[j] == 'e' || expanded[j] == 'E';
                    ++j;
                }
                if (j == from) return false;
                const QByteArray number = expanded.mid(from, j - from);
                if (real)
                    sqlite3_bind_double(st, index, number.toDouble());
                else
                    sqlite3_bind_int64(st, index, number.toLongLong());
            }
        }
        return j == expanded.size();
    }

    QList<Statement> statements_;
};

// The goal of a line and its floor: `replay` run again (bench_goal.h), and its number of
// statements (statements).
inline void goalAndReplayedFloor(benchmark::State& state, SqliteDatabase& db, double goalMs,
                                 const SqlReplay& replay) {
    goalAndFloor(state, goalMs, [&] { replay.run(db); });
    state.counters["statements"] = static_cast<double>(replay.size());
}

// The same for the statements of one more run of `once`, caught as it runs.
inline void goalAndReplayedFloor(benchmark::State& state, SqliteDatabase& db, double goalMs,
                                 const std::function<void()>& once) {
    goalAndReplayedFloor(state, db, goalMs, SqlReplay::of(db, once));
}

}  // namespace orvanta::bench
