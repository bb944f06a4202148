#pragma once
// The objects of the ledger engine's month totals cache and their upkeep: per company, account
// and month the debits and credits of the lines the posting rule derives (VoucherLines), and
// the same of every day, a month's totals being the sums of its days'.
//
// A line's month is the first seven characters of its voucher's date, its day the first ten
// (a date of fewer characters is a month or a day of its own). Totals are kept as whole
// millionths of a rupee, so that lines taken off and added come back to the same figures.
// Triggers on the voucher tables of the posting rule (VoucherLines::tables()) note, in the
// writer's own transaction and before each write, the vouchers it touches (a line through its
// voucher, the rows an INSERT OR REPLACE drops) with the lines each made before its first write
// since the last refresh. refresh() takes those lines off their days and months and adds the
// lines the vouchers make now, reading no other voucher; days marked whole (the rebuild, a
// bulk write, hundreds of vouchers at once) are derived again and their months summed afresh.
// The opening of a company's books makes the cache (DatabaseHelper), and the reads of
// LedgerMonthTotals take it where it can be trusted.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace orvanta {

class SqliteDatabase;

class LedgerMonthCache {
  public:
    // The revision of the cache's own layout and of how the balances sum the posting rule's
    // lines, raised by hand when either changes. A change to the rule itself needs none: the
    // stored version() follows the rule's text.
    static constexpr int kVersion = 3;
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
    // Puts the vouchers written since the last refresh into their days and months (of every
    // company), re-derives the company's marked days and sums their months afresh, in one
    // savepoint, and clears what it took. False when the cache is not intact or a recompute
    // failed (rolled back; the notes and marks stay).
    static bool refresh(SqliteDatabase& db, const QString& companyId);

    // The stored totals' unit: a millionth of a rupee, fine enough that amounts finer than a
    // paisa sum to the same paise as their derivation.
    static constexpr double kUnitsPerRupee = 1e6;
    // An amount in the stored unit, rounded half away from zero. RAISES DataError for NaN, an
    // infinity or an amount beyond 4.6 * 10^12 rupees.
    static qint64 units(double rupees);
    static double rupees(qint64 units);
};

// How the cache cuts dates into months. Texts compare as SQLite compares them (UTF-8 bytes,
// which is code point order), and a month counts characters as substr() does: both work on
// code points, not UTF-16 units.
struct LedgerMonthText {
    // The month of a date (or of a day): its first seven characters.
    static QString monthOf(const QString& date);
    // Below zero, zero or above zero as SQLite orders `a` and `b`.
    static int compareTexts(const QString& a, const QString& b);
    // The least text above every text that starts with `prefix`, or a bound above every text.
    static QVariant pastPrefix(const QString& prefix);
    // The least text above `text`: `text` followed by the character U+0000.
    static QString justAbove(const QString& text);
    // The month a read of the dates before `before` cuts (its dates up to `before` are
    // derived); nothing when `before` is a month or shorter.
    static std::optional<QString> partialMonthOf(const QString& before);
};

}  // namespace orvanta
