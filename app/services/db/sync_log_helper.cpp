#include "sync_log_helper.h"

#include <QtCore/QUuid>

#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

QString SyncLogHelper::newBatchId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void SyncLogHelper::logEntry(SqlTransaction& txn, const QString& batchId,
                             const QString& companyId, const QString& operation,
                             const QString& tableName, std::optional<qint64> recordId,
                             const std::optional<QString>& recordKey) {
    // The sync replays each row by its name: a ledger by its account code, the company by its
    // id, every other row by its id. A row it could not find again is refused before it is
    // written, and the save with it.
    const bool byKey =
        tableName == QLatin1String("ledgers") || tableName == QLatin1String("companies");
    const bool named = byKey ? (!recordId && recordKey && !recordKey->trimmed().isEmpty())
                             : (recordId && !recordKey);
    if (!named)
        throw DataError(QStringLiteral("A change of ") + tableName +
                        QStringLiteral(" must name its row (") +
                        (byKey ? QStringLiteral("record_key") : QStringLiteral("record_id")) +
                        QStringLiteral(") to be logged"));
    // The clock keeps milliseconds, so the microsecond digits never apply.
    const QString createdAt = Clock::now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    KeptStatements::execute(
        txn.database(),
        QStringLiteral("INSERT INTO sync_log (batch_id, table_name, record_id, record_key, "
                       "operation, company_id, created_at, sync_status) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, 'PENDING')"),
        {batchId, tableName, recordId ? QVariant::fromValue(*recordId) : QVariant(),
         recordKey ? QVariant(*recordKey) : QVariant(), operation, companyId, createdAt});
}

}  // namespace orvanta
