#pragma once
// Codes of the groups and ledgers a user or an import creates: a prefix and a number from the
// clock, moved on past numbers the company already uses.
#include <QtCore/QString>

namespace orvanta {

class SqliteDatabase;

class AccountCodes {
  public:
    // The first number >= `from` for which prefix + number is no group code ("USR_GRP_") or
    // account code (any other prefix) of the company. RAISES DataError.
    static qint64 nextFreeNumber(SqliteDatabase& db, const QString& companyId,
                                 const QString& prefix, qint64 from);
};

}  // namespace orvanta
