#pragma once
// The change log's promise to the sync, checked over a company's file after its saves: every
// sync_log row names the row it logs, ledgers and the company by record_key (account code,
// company id), every other table by record_id, and never both.
#include <gtest/gtest.h>

#include "services/db/sqlite_database.h"

namespace orvanta::test {

inline void expectEveryLogRowNamed(SqliteDatabase& db) {
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT id, table_name, operation, record_id, record_key "
                                 "FROM sync_log ORDER BY id"))) {
        const QString table = row.value(QStringLiteral("table_name")).toString();
        const bool byKey = table == QLatin1String("ledgers") || table == QLatin1String("companies");
        const QVariant id = row.value(QStringLiteral("record_id"));
        const QVariant key = row.value(QStringLiteral("record_key"));
        const bool hasId = !id.isNull();
        const bool hasKey = !key.isNull() && !key.toString().trimmed().isEmpty();
        EXPECT_TRUE(byKey ? hasKey && !hasId : hasId && key.isNull())
            << "sync_log row " << row.value(QStringLiteral("id")).toLongLong() << ": "
            << row.value(QStringLiteral("operation")).toString().toStdString() << " "
            << table.toStdString() << " record_id=" << id.toString().toStdString()
            << " record_key=" << key.toString().toStdString();
    }
}

}  // namespace orvanta::test
