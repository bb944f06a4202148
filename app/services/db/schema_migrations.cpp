#include "schema_migrations.h"

namespace orvanta {

void SchemaMigrations::upgrade(SqliteDatabase& /*db*/, int /*fromVersion*/) {}

}  // namespace orvanta
