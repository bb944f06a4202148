/*
 * Forwards both entry points unchanged: upgrades go to the numbered steps, repairs to the separate
 * schema repair.
 */
#include "schema_migrations.h"

#include "services/db/migration_steps.h"
#include "services/db/schema_repair.h"

namespace orvanta {

void SchemaMigrations::upgrade(SqliteDatabase& db, int fromVersion) {
    MigrationSteps::upgrade(db, fromVersion);
}

void SchemaMigrations::repair(SqliteDatabase& db) { SchemaRepair::run(db); }

}  // namespace orvanta
