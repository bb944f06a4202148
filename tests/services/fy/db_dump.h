#pragma once
// A text dump of a whole database: the user version, every catalogue entry with its SQL, and
// every row of every table in rowid order, values with their storage class. Two databases with
// the same dump hold the same schema and the same rows, autoincrement counters included.
#include <QtCore/QString>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

QString dumpDatabase(SqliteDatabase& db);

}  // namespace orvanta::test
