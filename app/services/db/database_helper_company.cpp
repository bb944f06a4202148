/*
 * Reads a company's row and its bank ledgers, and switches which bank ledger is the default. Both
 * reads take their column list from the table itself through allColumns, so upgraded columns need
 * no change here. The bank methods come in pairs: one obtains the connection and forwards to the
 * other, which works on a connection the caller already holds. A change of default updates the
 * ledgers and logs the codes concerned under one batch id before the commit.
 */
#include <QtCore/QDebug>

#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"

namespace orvanta {

namespace {
const QString kBankGroup = QStringLiteral("GRP_BANK_ACCOUNTS");

// Every column of a table, named and quoted: the rows answered carry all of them, in the order
// of the table, whatever upgrades added.
QString allColumns(SqliteDatabase& db, const QString& table) {
    QStringList quoted;
    for (const QString& column : db.tableColumns(table)) quoted << quoteIdentifier(column);
    // An empty list is taken to mean the table is absent; without the throw the SELECT would be
    // built with no columns.
    if (quoted.isEmpty()) throw DataError(QStringLiteral("no such table: ") + table);
    return quoted.join(QStringLiteral(", "));
}
}  // namespace

std::optional<QVariantMap> DatabaseHelper::getCompany(const QString& companyId) {
    // Obtained outside the try, so an error from database() itself reaches the caller.
    const std::shared_ptr<SqliteDatabase> db = database();
    try {
        const auto rows =
            db->query(QStringLiteral("SELECT ") + allColumns(*db, QStringLiteral("companies")) +
                          QStringLiteral(" FROM companies WHERE id = ? LIMIT 1"),
                      {companyId});
        if (rows.empty()) return std::nullopt;
        return rows.front();
    } catch (const DataError& e) {
        // A failed query and a missing companies table both end as nullopt, the same answer as an
        // unknown id; the debug line is what tells them apart.
        qDebug().noquote() << QStringLiteral("Error fetching company: ") + e.message();
        return std::nullopt;
    }
}

std::vector<QVariantMap> DatabaseHelper::getBankAccounts(const QString& companyId) {
    const std::shared_ptr<SqliteDatabase> db = database();
    return getBankAccounts(*db, companyId);
}

std::vector<QVariantMap> DatabaseHelper::getBankAccounts(SqliteDatabase& db,
                                                         const QString& companyId) {
    // The flag sorts descending, so a ledger with 1 comes before those with 0. Errors are not
    // caught here, unlike in getCompany.
    return db.query(QStringLiteral("SELECT ") + allColumns(db, QStringLiteral("ledgers")) +
                        QStringLiteral(" FROM ledgers WHERE company_id = ? AND group_code = ? "
                                       "ORDER BY is_default_bank DESC, name_en ASC"),
                    {companyId, kBankGroup});
}

void DatabaseHelper::setDefaultBankAccount(const QString& companyId, const QString& accountCode) {
    const std::shared_ptr<SqliteDatabase> db = database();
    setDefaultBankAccount(*db, companyId, accountCode);
}

void DatabaseHelper::setDefaultBankAccount(SqliteDatabase& db, const QString& companyId,
                                           const QString& accountCode) {
    // Read before the update below clears the flags, after which no row would match.
    QStringList formerDefaults;
    for (const auto& row : db.query(QStringLiteral("SELECT account_code FROM ledgers WHERE "
                                                   "company_id = ? AND group_code = ? AND "
                                                   "is_default_bank = 1"),
                                    {companyId, kBankGroup}))
        formerDefaults << row.value(QStringLiteral("account_code")).toString();

    const QString batchId = SyncLogHelper::newBatchId();
    SqlTransaction txn(db);
    // Must come before the next update: run after it, this would clear the new default too.
    db.execute(QStringLiteral("UPDATE ledgers SET is_default_bank = 0 WHERE company_id = ? AND "
                              "group_code = ?"),
               {companyId, kBankGroup});
    db.execute(QStringLiteral("UPDATE ledgers SET is_default_bank = 1 WHERE company_id = ? AND "
                              "account_code = ?"),
               {companyId, accountCode});
    const QString update = QStringLiteral("UPDATE");
    const QString ledgers = QStringLiteral("ledgers");
    for (const QString& code : formerDefaults) {
        // With former defaults A and B and new default B, A is logged here and B once, after the
        // loop.
        if (code != accountCode)
            SyncLogHelper::logEntry(txn, batchId, companyId, update, ledgers, std::nullopt, code);
    }
    SyncLogHelper::logEntry(txn, batchId, companyId, update, ledgers, std::nullopt, accountCode);
    txn.commit();
}

}  // namespace orvanta
