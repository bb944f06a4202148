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

#include <functional>
#include <optional>
#include <vector>

#include "services/reports/ledger_balance.h"

namespace orvanta {

class SqliteDatabase;

class LedgerMonthTotals {
  public:
    // The revision of the cache's own layout and of how the balances sum the posting rule's
    // lines, raised by hand when either changes. A change to the rule itself needs none: the
    // stored version() follows the rule's text.
    static constexpr int kVersion = 2;
    // The version of the derivation the cache holds (kVersion with a hash of the posting rule
    // and the triggers); another stored version rebuilds it. Positive, below 2^62.
    static qint64 version();

    // Called with how many days were derived so far and how many are to derive, before each
    // and once more at the end; not called when nothing is rebuilt.
    using Progress = std::function<void(int done, int total)>;

    // Makes the cache when it is missing, incomplete, its triggers differ from these or it
    // holds another version: drops all of it and rebuilds every day and month of every company.
    // REQUIRES: a writable file of this program's schema, inside a transaction.
    // RAISES DataError.
    static void ensure(SqliteDatabase& db, const Progress& progress = {});
    // Drops the tables and triggers (a schema upgrade runs on the books alone).
    static void drop(SqliteDatabase& db);
    // The cache's tables; no copy, snapshot or identifier rewrite of a company takes them.
    static QStringList tableNames();
    // Whether the tables, the version and every trigger are as ensure() makes them.
    static bool intact(SqliteDatabase& db);
    // Re-derives the company's marked days and sums their months afresh, in one savepoint,
    // and clears their marks. False when the cache is not intact or a recompute failed
    // (rolled back; the marks stay).
    static bool refresh(SqliteDatabase& db, const QString& companyId);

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
