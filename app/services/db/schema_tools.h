#pragma once
// Small schema operations shared by the upgrade steps and the repair after open.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class SqliteDatabase;

class SchemaTools {
public:
    // Adds `column` with `definition` (type, constraints, default) unless the table already has
    // it. RAISES DataError (also when the table is missing).
    static void addColumnIfMissing(SqliteDatabase& db, const QString& table, const QString& column,
                                   const QString& definition);

    // Copies the rows of `from` into `to`, naming the columns both tables have. With
    // `onlyMissingIds`, rows whose id `to` already holds are left out. Into
    // payment_voucher_master a missing or empty bank_cash_account_code is copied as ACC_CASH;
    // the ids it was applied to are returned. RAISES DataError (nothing is copied then).
    static QStringList copyRows(SqliteDatabase& db, const QString& from, const QString& to,
                                bool onlyMissingIds);

    // Renames a table without re-pointing other tables' REFERENCES clauses to the new name
    // (they keep naming the table that is rebuilt under the old name). RAISES DataError.
    static void renameTable(SqliteDatabase& db, const QString& from, const QString& to);
};

}  // namespace orvanta
