#pragma once
// Change tracking of closed years. A year that a later year follows has handed its results on;
// when the user goes back into it, it is snapshotted (fy_change_snapshots, one row per company
// and year; the table is made at every open), and when the user moves on to a later year again the
// year's present books are compared with the snapshot: every voucher and ledger balance that
// differs is reported, a closed year whose balances moved is closed again, and the snapshot is
// dropped. Closing journals never take part in the comparison.
#include <QtCore/QString>

#include <cstddef>

#include <vector>

#include "services/fy/fy_change_report.h"
#include "services/fy/rules/fy_closing_result.h"
#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;

class FyChangeTracker {
  public:
    // Snapshots the year when a later year exists and it has no snapshot yet (an older one
    // stays). Never fails: an error goes to the debug output as "FY snapshot error: ...".
    static void rememberYear(SqliteDatabase& db, const QString& companyId, int startYear);

    // The year's snapshot as it would be stored (FySnapshotBuilder). RAISES DataError.
    static Json capture(SqliteDatabase& db, const QString& companyId, int startYear);

    // Compares every snapshotted year before `targetYear` with its books, oldest first, and
    // returns one report per year that shows a change; each snapshot handled is deleted,
    // changed or not, also when its year is gone. RAISES DataError (a snapshot that is not an
    // object with "v" and "b" objects included); snapshots handled before the error are gone,
    // that one and later ones stay.
    static std::vector<FyChangeReport> collect(SqliteDatabase& db, const QString& companyId,
                                               int targetYear);

    // Removes the year's closing journal, reopens the year and closes it again, atomically
    // (also inside an outer transaction). RAISES DataError.
    static FyClosingResult redoClosing(SqliteDatabase& db, const QString& companyId, int startYear);

    // The longest stored snapshot text that is read.
    static constexpr std::size_t kMaxSnapshotBytes = std::size_t(1) << 30;
    // A stored snapshot's value. RAISES DataError when the text is not JSON, nests deeper than
    // the bounded reader allows, is longer than kMaxSnapshotBytes, or is not an object with
    // "v" and "b" objects.
    static Json _decodeSnapshot(const QString& data, int startYear);
};

}  // namespace orvanta
