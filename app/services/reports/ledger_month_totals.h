#pragma once
// The month totals cache of the ledger engine: per company, account and month the debits and
// credits of the lines the engine derives, so that a balance on any date reads a few hundred
// cached months and derives only the month it falls in.
//
// A line's month is the first seven characters of its voucher's date, its day the first ten
// (a date of fewer characters is a month or a day of its own). The cache holds the totals of
// every day too, and a month's totals are the sums of its days'. Triggers on the voucher
// tables of the posting rule (VoucherLines::tables()) mark the days a write touches (old and
// new company and date, a line through its voucher, the row an INSERT OR REPLACE drops) in
// the writer's own transaction; a read first re-derives the company's marked days and sums
// their months afresh, and then takes a cached month only when every date of that month lies
// inside the dates asked, deriving the rest. Stored openings are always read from the ledgers.
// Where the cache cannot be trusted (objects missing or changed since they were made, a newer
// file, a recompute that failed) the reads give nullopt and the caller derives.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "services/db/ledger/ledger_balance.h"
#include "services/db/ledger/ledger_month_cache.h"

namespace orvanta {

class SqliteDatabase;

class LedgerMonthTotals {
  public:
    // The cache's objects and upkeep (LedgerMonthCache), under the names the reads have.
    static constexpr int kVersion = LedgerMonthCache::kVersion;
    using Progress = LedgerMonthCache::Progress;
    static qint64 version() { return LedgerMonthCache::version(); }
    static void ensure(SqliteDatabase& db, const Progress& progress = {}) {
        LedgerMonthCache::ensure(db, progress);
    }
    static void drop(SqliteDatabase& db) { LedgerMonthCache::drop(db); }
    static QStringList tableNames() { return LedgerMonthCache::tableNames(); }
    static bool intact(SqliteDatabase& db) { return LedgerMonthCache::intact(db); }
    static bool refresh(SqliteDatabase& db, const QString& companyId) {
        return LedgerMonthCache::refresh(db, companyId);
    }

    // The cached forms of LedgerReportHelper's reads, equal to their derivations; nullopt
    // where the cache cannot answer. RAISES DataError.
    static std::optional<LedgerBalanceMap> balancesAsOf(SqliteDatabase& db,
                                                        const QString& companyId,
                                                        const QString& beforeDate);
    static std::optional<std::vector<LedgerBalance>> periodBalances(SqliteDatabase& db,
                                                                    const QString& companyId,
                                                                    const QString& fromDate,
                                                                    const QString& toDate);
    static std::optional<double> openingBalance(SqliteDatabase& db, const QString& accountCode,
                                                const QString& companyId,
                                                const QString& beforeDate);
    // LedgerReportHelper::derivedAccountRangeTotals: one account's debits and credits of the
    // lines dated from `fromDate` (included) to `beforeDate` (excluded).
    static std::optional<LedgerMovement> accountTotals(SqliteDatabase& db,
                                                       const QString& accountCode,
                                                       const QString& companyId,
                                                       const QString& fromDate,
                                                       const QString& beforeDate);

    // Turns the cache off and on for the whole process (benchmarks compare both; default on).
    static void setEnabled(bool enabled);
};

}  // namespace orvanta
