#pragma once
// Steps shared by the two year deletes.
#include <QtCore/QString>

#include <vector>

#include "services/data_error.h"
#include "services/db/sqlite_database.h"

namespace orvanta::fy_steps {

// RAISES StateError when the company has fewer than two years.
inline void requireTwoYears(const std::vector<int>& years) {
    if (years.size() < 2) throw StateError(QStringLiteral("Company mein ek hi financial year hai"));
}

// An immediate transaction of its own: joined to a caller's transaction, a failed delete could
// not roll itself back. RAISES StateError when `db` is inside a transaction.
inline SqlTransaction beginImmediate(SqliteDatabase& db) {
    if (db.inTransaction())
        throw StateError(QStringLiteral("A financial year cannot be deleted inside another "
                                        "transaction"));
    return SqlTransaction(db, TransactionMode::Immediate);
}

}  // namespace orvanta::fy_steps
