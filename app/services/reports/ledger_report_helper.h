#pragma once
// The ledger engine: account statements and opening balances gathered from every voucher table.
#include <memory>

namespace orvanta {

class SqliteDatabase;

class LedgerReportHelper {
public:
    // The database every ledger query runs on: the one handed over for the unit of work in
    // force, else that unit's company, else the selected company, else the in-memory database
    // (DatabaseHelper::helperDatabase). RAISES DataError as DatabaseHelper::database().
    static std::shared_ptr<SqliteDatabase> _requireDb();
};

}  // namespace orvanta
