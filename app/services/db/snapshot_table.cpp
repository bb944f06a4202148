/*
 * Creates the snapshot table if it is absent, keyed by company and start year so that each pair
 * has at most one row.
 */
#include "snapshot_table.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

void SnapshotTable::ensure(SqliteDatabase& db) {
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS fy_change_snapshots ("
                       "company_id TEXT NOT NULL, fy_start_year INTEGER NOT NULL, "
                       "taken_at TEXT NOT NULL, data TEXT NOT NULL, "
                       "PRIMARY KEY (company_id, fy_start_year))"));
}

}  // namespace orvanta
