#pragma once
// The change log's promise to the sync, checked over a company's file after its saves: every
// sync_log row names the row it logs, ledgers and the company by record_key (account code,
// company id), every other table by record_id, and never both.
#include <gtest/gtest.h>

#include <vector>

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

// A save's log, all that sync_log holds: in order, one INSERT of each of `tables` for
// `companyId`, every row under the first row's batch.
inline void expectInsertsLoggedInOneBatch(SqliteDatabase& db, const QString& companyId,
                                          const std::vector<const char*>& tables) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    const auto log =
        db.query(s("SELECT table_name, batch_id, company_id, operation FROM sync_log ORDER BY id"));
    ASSERT_EQ(log.size(), tables.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].value(s("table_name")).toString(), s(tables[i])) << i;
        EXPECT_EQ(log[i].value(s("batch_id")), log[0].value(s("batch_id")));
        EXPECT_EQ(log[i].value(s("company_id")).toString(), companyId);
        EXPECT_EQ(log[i].value(s("operation")).toString(), s("INSERT"));
    }
}

}  // namespace orvanta::test
