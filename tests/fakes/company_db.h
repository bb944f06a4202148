#pragma once
// A new company database in memory with the whole version-40 schema (and the HSN/SAC rows of
// the master-data file in force: run it inside a test::DbTestEnv).
#include <memory>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test {

inline std::shared_ptr<SqliteDatabase> newCompanyDatabase() {
    return DatabaseHelper::instance().openDatabase(QStringLiteral(":memory:"));
}

}  // namespace orvanta::test
