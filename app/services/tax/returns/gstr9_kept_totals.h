#pragma once
// The sums of the annual return kept ahead: per company and bill date (the date's text as
// stored) the header sums of each part of the return (Gstr9BillTotals::Part) of the bills of
// that date that are not cancelled, with their nil-rated lines, and the groups of its HSN tables
// (Gstr9HsnGroup), so that a year adds up some hundreds of dates instead of reading every bill
// and line. Keyed by the stored date, a period's
// dates are the very ones its bills' BETWEEN takes, whatever a date's text.
//
// Derived, never written by hand: triggers mark the dates a write touches in the writer's own
// transaction (a bill's old and new company and date; a line or charge row through its bill; the
// row an INSERT OR REPLACE drops; a party ledger's GSTIN, code or company changed, added or
// deleted: every sale bill of that party, whose side may follow the ledger's GSTIN), and a read
// derives the company's marked dates afresh before it sums. A missing, changed or other version
// of the objects is dropped and built again at the next read.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "services/tax/returns/gstr9_hsn_group.h"
#include "services/tax/returns/gstr9_return_helper.h"

namespace orvanta {

class SqliteDatabase;

class Gstr9KeptTotals {
  public:
    // The revision of the kept sums' layout and of how a date is derived, raised by hand when
    // either changes; the stored version() follows the objects' text as well.
    static constexpr int kVersion = 1;
    // Positive, below 2^62.
    static qint64 version();

    // Whether the tables, the version and every trigger are as ensure() makes them, in a file
    // of this program's schema or older.
    static bool intact(SqliteDatabase& db);
    // Makes the objects afresh unless intact(), and derives every date of every company.
    // REQUIRES: a writable file of this program's schema, inside a transaction.
    // RAISES DataError.
    static void ensure(SqliteDatabase& db);
    // Drops the tables and triggers.
    static void drop(SqliteDatabase& db);
    // Makes them when not intact() and derives the company's marked dates, in one savepoint.
    // False when the file is newer than this program or a derivation failed (rolled back).
    static bool refresh(SqliteDatabase& db, const QString& companyId);
    // The sums of the company's bills dated from..to from the kept dates, refreshed first;
    // nothing when refresh() fails, and the caller derives.
    // RAISES DataError when the kept rows cannot be read.
    static std::optional<Gstr9BillTotals> read(SqliteDatabase& db, const QString& companyId,
                                               const QString& from, const QString& to);
    // read(), with the period's HSN groups of tables 17 and 18: each kept day's groups, a group
    // once a day and table.
    struct WithHsn {
        Gstr9BillTotals totals;
        std::vector<Gstr9HsnGroup> hsn;
    };
    static std::optional<WithHsn> readWithHsn(SqliteDatabase& db, const QString& companyId,
                                              const QString& from, const QString& to);
};

}  // namespace orvanta
