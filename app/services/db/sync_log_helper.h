#pragma once
// The change log that feeds the cloud-drive sync: one sync_log row for every row a save writes,
// written in the save's own transaction, all rows of one save under one batch id.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class SqlTransaction;

class SyncLogHelper {
public:
    // A fresh batch id: a random version-4 UUID in its 36-character form. Touches nothing.
    static QString newBatchId();

    // Logs one saved row through the caller's transaction, "PENDING", stamped with the local
    // time. Rows of ledgers (by account_code) and of companies (by company id) pass recordKey;
    // all others pass recordId, the id the insert returned.
    // RAISES DataError when the insert fails, and without writing when the row is not named as
    // its table is (a key of blanks names nothing); the caller's transaction then rolls back,
    // so a save is stored with its log rows or not at all.
    static void logEntry(SqlTransaction& txn, const QString& batchId, const QString& companyId,
                         const QString& operation, const QString& tableName,
                         std::optional<qint64> recordId = std::nullopt,
                         const std::optional<QString>& recordKey = std::nullopt);
};

}  // namespace orvanta
