#pragma once
// Removing a whole financial year from a company's books, after a full backup of the file.
//
// The newest year goes with everything dated from its 1 April (later dates included); the year
// before it becomes the active, open year again and loses its closing journal. Nothing is
// carried: the earlier years already hold all they need.
//
// The oldest year goes with everything dated before the second year's 1 April (the cut-over).
// First its closing is redone, so that its income and expense stand in ACC_PROFIT_LOSS; then
// every ledger's balance at the cut-over becomes its opening balance, and the bills, advances
// and uncleared bank entries still open then become opening entries (FyCarryForward). The
// change commits only when the balances, open bills and uncleared bank entries read after it
// match those read before it.
//
// Each delete is one immediate transaction: on any error nothing of it stays. No sync_log rows
// are written; a linked company's cloud copy is replaced by a full snapshot instead. Errors of
// the checks and of the comparison are StateError ("Bad state: " + message when shown).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

#include <qcoro/qcorotask.h>

#include "services/fy/fy_delete_result.h"
#include "services/fy/fy_picture.h"

namespace orvanta {

class SqliteDatabase;

class FyDeleteHelper {
public:
    // The company's start years, ascending.
    static std::vector<int> years(SqliteDatabase& db, const QString& companyId);

    // The whole newest-year delete on the database in force (DatabaseHelper::database(): run it
    // inside runWithCompany for the company): checks, backup, database step, cloud snapshot.
    // RAISES StateError "Company mein ek hi financial year hai" before anything is written;
    // DataError when the backup or a statement fails (the books stay as they were).
    static QCoro::Task<FyDeleteResult> deleteLastYear(QString companyId);
    // The checks and the database step alone, on `db`; backupPath stays empty.
    // RAISES as deleteLastYear, and StateError when `db` is inside a transaction already.
    static FyDeleteResult deleteLastYearInDb(SqliteDatabase& db, const QString& companyId);

    // The whole oldest-year delete on the database in force, handed to the voucher and ledger
    // engines for the unit of work first. RAISES as deleteFirstYearInDb, and the one-year
    // StateError before the backup.
    static QCoro::Task<FyDeleteResult> deleteFirstYear(QString companyId);
    // The database step alone, on `db`; backupPath stays empty.
    // REQUIRES: the voucher and ledger engines read `db` (DatabaseHelper::warmUpVoucherHelpers
    // in the unit of work, or `db` is the database in force); else StateError, since the
    // comparison would read another connection's committed state and always pass.
    // RAISES StateError "Company mein ek hi financial year hai"; StateError "Milaan nahi hua
    // (n):" with up to ten difference lines when the books moved; DataError from any statement.
    // Everything is rolled back on every error.
    static FyDeleteResult deleteFirstYearInDb(SqliteDatabase& db, const QString& companyId);

    // Writes a compacted copy of `db` into the company folder as
    // "backup_before_fy_delete_<start year>_<yyyyMMdd>_<HHmmss>.db" (local time from Clock),
    // replacing a file of that name, and returns its full path. Must run outside a transaction.
    // RAISES DataError when the copy cannot be written (no partial file is left).
    static QString _backup(SqliteDatabase& db, const QString& companyId, int startYear);

    // Sends a full snapshot ("fy_delete") to the company's cloud drive when it is linked.
    // Never fails.
    static QCoro::Task<> _uploadSnapshot(QString companyId);

    // The picture at cut-over `cutOver` ("2024-04-01"): for each ledger its balance before the
    // cut-over and after every entry, for each party its open items (_openItems), for each bank
    // its uncleared entries up to 9999-12-31 as (date "|" D or P, amount), sorted.
    static FyPicture _picture(SqliteDatabase& db, const QString& companyId, const QString& cutOver,
                              const QStringList& ledgers, const QStringList& parties,
                              const QStringList& banks);
    // The party's open items of both sides, each item once, as (reference, balance due) sorted
    // by reference then balance; "Opening Balance" counts as no reference.
    static FyPairList _openItems(const QString& companyId, const QString& partyCode);
    // One line per key of `before` whose value in `after` differs by more than 0.011 (lists:
    // another length, or a pair with another reference or amount), in key order:
    // key ": " before " -> " after.
    static QStringList _differences(const FyPicture& before, const FyPicture& after);
};

}  // namespace orvanta
