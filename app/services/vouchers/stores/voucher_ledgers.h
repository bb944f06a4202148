#pragma once
// The ledgers the payment, receipt, journal and contra screens offer and name their lines by,
// read from a company's file.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

class VoucherLedgers {
  public:
    // Every ledger of the company, by name_en. RAISES DataError.
    static std::vector<QVariantMap> all(SqliteDatabase& db, const QString& companyId);
    // The company's ledgers whose group_code is none of `groupCodes`, by name_en.
    // RAISES DataError.
    static std::vector<QVariantMap> outsideGroups(SqliteDatabase& db, const QString& companyId,
                                                  const QStringList& groupCodes);
    // The ledger `accountCode` of the company as stored; nothing when there is none.
    // RAISES DataError.
    static std::optional<QVariantMap> one(SqliteDatabase& db, const QString& companyId,
                                          const QString& accountCode);
    // account_code -> name_en of the company's ledgers, of those in `codes` only when it is
    // given. RAISES DataError.
    static QHash<QString, QString> names(SqliteDatabase& db, const QString& companyId,
                                         const QStringList& codes = {});
};

}  // namespace orvanta
