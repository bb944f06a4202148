#pragma once
// The floor of a voucher save: the plain transaction of the same rows. BEGIN IMMEDIATE, each
// row inserted and followed by its sync_log row through statements the connection keeps
// prepared, COMMIT with the file's own sync; nothing checked, nothing else read, no sync
// request. `floorOfSaves` times it the way the save figures are timed (many single saves, the
// median and the 99th percentile) and sets floor_ms, floor_cpu_ms and floor_p99_ms beside the
// line's goal_ms.
#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_goal.h"
#include "models/row_map.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"

namespace orvanta::bench {

// One row of a save. The first row of a save is its header; a later row with `parent` set
// takes the header's new id in that column.
struct PlainRow {
    QString table;
    RowMap values;
    QString parent;
};

// Saves `rows` in one durable transaction as described above; returns the header's id.
inline qint64 plainSave(SqliteDatabase& db, const QString& companyId,
                        const std::vector<PlainRow>& rows) {
    const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString at =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    SqlTransaction txn(db, TransactionMode::Immediate);
    qint64 header = 0;
    for (const PlainRow& row : rows) {
        RowMap values = row.values;
        if (!row.parent.isEmpty()) values.insert(row.parent, header);
        QStringList names, marks;
        for (const QString& column : values.keys()) {
            names << quoteIdentifier(column);
            marks << QStringLiteral("?");
        }
        KeptStatements::execute(db,
                                QStringLiteral("INSERT INTO ") + quoteIdentifier(row.table) +
                                    QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                                    QStringLiteral(") VALUES (") +
                                    marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                values.values());
        const qint64 id = db.lastInsertRowId();
        if (&row == &rows.front()) header = id;
        KeptStatements::execute(
            db,
            QStringLiteral("INSERT INTO sync_log (batch_id, table_name, record_id, record_key, "
                           "operation, company_id, created_at, sync_status) VALUES (?, ?, ?, "
                           "NULL, 'INSERT', ?, ?, 'PENDING')"),
            {batch, row.table, id, companyId, at});
    }
    txn.commit();
    return header;
}

// The rows of a stored voucher, every column but the ids, to save again: the header `id` of
// `table` and the rows of each (child table, its column naming the header).
inline std::vector<PlainRow> storedRows(SqliteDatabase& db, const QString& table, qint64 id,
                                        const std::vector<std::pair<QString, QString>>& children) {
    const auto rowOf = [](QVariantMap values) {
        values.remove(QStringLiteral("id"));
        return RowMap(values);
    };
    std::vector<PlainRow> rows;
    for (const QVariantMap& header :
         db.query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) +
                      QStringLiteral(" WHERE id = ?"),
                  {id}))
        rows.push_back({table, rowOf(header), QString()});
    for (const auto& [child, parent] : children) {
        for (QVariantMap line : db.query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(child) +
                                             QStringLiteral(" WHERE ") + quoteIdentifier(parent) +
                                             QStringLiteral(" = ? ORDER BY id"),
                                         {id})) {
            line.remove(parent);
            rows.push_back({child, rowOf(line), parent});
        }
    }
    return rows;
}

// Runs `saveOne(i)` for i = 0 .. runs - 1, each timed on its own, after the figure's own runs,
// and sets the line's goal and floor counters (milliseconds): `name`_ms, `name`_cpu_ms and
// `name`_p99_ms. `prepare`, untimed, runs before each save: the screen's own steps before its
// save key, so the plain transaction meets the memory and caches the save meets.
inline void floorOfSaves(benchmark::State& state, double goalMs, int runs,
                         const std::function<void(int)>& saveOne,
                         const std::function<void()>& prepare = {},
                         const std::string& name = "floor") {
    goal(state, goalMs);
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        saveOne(i);
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (wall.empty()) return;
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters[name + "_ms"] = wall[wall.size() / 2];
    state.counters[name + "_cpu_ms"] = cpu[cpu.size() / 2];
    state.counters[name + "_p99_ms"] = wall[std::min(wall.size() - 1, wall.size() * 99 / 100)];
}

// The tables of an item bill's (or note's) own rows, with the column that names the bill.
inline std::vector<std::pair<QString, QString>> itemBillChildren() {
    return {{QStringLiteral("invoice_item_entries"), QStringLiteral("invoice_id")},
            {QStringLiteral("invoice_extra_charges"), QStringLiteral("invoice_id")}};
}

// The floor of a line whose last save stored voucher `id` (of `table`, with `children` as in
// storedRows): its rows saved again `runs` times, each under a number of its own in
// `numberColumn` ("FLOOR/<serial>"), after `before(number)` (the save's own reads); `prepare`
// and `name` as in floorOfSaves.
inline void floorOfStored(benchmark::State& state, double goalMs, int runs, SqliteDatabase& db,
                          const QString& companyId, const QString& table, qint64 id,
                          const std::vector<std::pair<QString, QString>>& children,
                          const QString& numberColumn,
                          const std::function<void(const QString&)>& before = {},
                          const std::function<void()>& prepare = {},
                          const std::string& name = "floor") {
    std::vector<PlainRow> rows = storedRows(db, table, id, children);
    if (rows.empty()) return;
    static int serial = 0;
    floorOfSaves(state, goalMs, runs, [&](int) {
        const QString number = QStringLiteral("FLOOR/") + QString::number(++serial);
        if (before) before(number);
        rows.front().values.insert(numberColumn, number);
        plainSave(db, companyId, rows);
    }, prepare, name);
}

// The floor of a line whose saves stored item bills of `voucherType` (a sale, a note): the
// duplicate number test, then the plain transaction of the last such bill's rows, `runs`
// times; `prepare` and `name` as in floorOfSaves.
inline void floorOfLastBill(benchmark::State& state, double goalMs, int runs, SqliteDatabase& db,
                            const QString& companyId, const QString& voucherType,
                            const std::function<void()>& prepare = {},
                            const std::string& name = "floor") {
    const std::optional<QVariant> last =
        db.scalar(QStringLiteral("SELECT MAX(id) FROM invoice_master WHERE voucher_type = ? AND "
                                 "company_id = ?"),
                  {voucherType, companyId});
    if (!last || last->isNull()) return;
    floorOfStored(state, goalMs, runs, db, companyId, QStringLiteral("invoice_master"),
                  last->toLongLong(), itemBillChildren(), QStringLiteral("invoice_no"),
                  [&](const QString& number) {
                      KeptStatements::scalar(
                          db,
                          QStringLiteral("SELECT 1 FROM invoice_master WHERE company_id = ? AND "
                                         "voucher_type = ? AND invoice_no = ? LIMIT 1"),
                          {companyId, voucherType, number});
                  },
                  prepare, name);
}

}  // namespace orvanta::bench
