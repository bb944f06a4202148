#pragma once
// Company databases as earlier versions of the program left them, built from the table of what
// each schema version added: the tables of a new database, less the tables and columns that
// later versions brought, with columns added after a table's creation standing at its end.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <map>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// Builds the schema of `version` (1..39) into an empty database and stores the version.
void buildOldSchema(SqliteDatabase& db, int version);

// Fills a database built by buildOldSchema with one company, its masters in the older default
// names and places, and (from version 4) bills, payments, journals and contras; every insert
// names only the columns that the version had.
void fillOldRows(SqliteDatabase& db, int version);

// Inserts a row, leaving out the values of columns the table does not have. Returns the row id.
qint64 insertRow(SqliteDatabase& db, const QString& table, const QVariantMap& values);

// Opening balance plus debits minus credits of every ledger, from the journals, contras and
// payment headers (a payment without a bank or cash account counts against ACC_CASH).
std::map<QString, double> ledgerBalances(SqliteDatabase& db, const QString& companyId);

}  // namespace orvanta::test
