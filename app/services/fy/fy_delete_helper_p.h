#pragma once
// Steps shared by the two year deletes.
#include <QtCore/QString>

#include <vector>

#include "utils/data_error.h"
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

// The opening bills of the company that settle an item dated `compare` the date (the
// comparison "<" or ">="): a bill, a journal bill or an advance's clearance by its voucher's
// date. Bound ?1 the company, ?2 the date.
inline QString settlementsOfItemsDated(const char* compare) {
    const QString op = QString::fromLatin1(compare);
    return QStringLiteral(
               "company_id = ?1 AND ((settles_kind IN ('invoice', 'invoice_tds') AND settles_id IN "
               "(SELECT id FROM invoice_master WHERE company_id = ?1 AND invoice_date ") +
           op +
           QStringLiteral(
               " ?2)) OR (settles_kind IN ('journal', 'journal_tds') AND settles_id IN (SELECT id "
               "FROM journal_master WHERE company_id = ?1 AND voucher_date ") +
           op +
           QStringLiteral(
               " ?2)) OR (settles_kind = 'clearance' AND settles_id IN (SELECT c.id FROM "
               "payment_clearance_entries c JOIN payment_voucher_master p ON p.id = "
               "c.payment_voucher_id WHERE p.company_id = ?1 AND p.voucher_date ") +
           op + QStringLiteral(" ?2)))");
}

}  // namespace orvanta::fy_steps
