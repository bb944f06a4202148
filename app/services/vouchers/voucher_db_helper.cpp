/*
 * Passes schema calls on to VoucherSchema and chooses the database for voucher work, with
 * saveDatabase adding a refusal on top of sharedDatabase's choice.
 */
#include "voucher_db_helper.h"

#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/voucher_schema.h"

namespace orvanta {

void VoucherDbHelper::createVoucherTables(SqliteDatabase& db) { VoucherSchema::create(db); }

QStringList VoucherDbHelper::voucherObjectNames() { return VoucherSchema::objectNames(); }

std::shared_ptr<SqliteDatabase> VoucherDbHelper::sharedDatabase() {
    return DatabaseHelper::instance().helperDatabase();
}

std::shared_ptr<SqliteDatabase> VoucherDbHelper::saveDatabase() {
    auto db = sharedDatabase();
    // A null pointer and the in-memory database end in the same error.
    if (!db || DatabaseHelper::instance().isSharedMemoryDatabase(db.get()))
        throw DataError(QStringLiteral("Database not initialized"));
    return db;
}

}  // namespace orvanta
