#include "busy_importer.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

bool BusyImporter::isCompanyEmpty(SqliteDatabase& db, const QString& companyId) {
    const auto found = db.scalar(
        QStringLiteral("SELECT EXISTS(SELECT 1 FROM invoice_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM payment_voucher_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM journal_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM contra_voucher_master WHERE company_id = ?1)"),
        {companyId});
    return !found.value_or(0).toBool();
}

}  // namespace orvanta
