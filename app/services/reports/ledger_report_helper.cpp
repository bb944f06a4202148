#include "ledger_report_helper.h"

#include "services/db/database_helper.h"

namespace orvanta {

std::shared_ptr<SqliteDatabase> LedgerReportHelper::_requireDb() {
    return DatabaseHelper::instance().helperDatabase();
}

}  // namespace orvanta
