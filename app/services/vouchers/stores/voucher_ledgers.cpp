/*
 * Reads a company's ledgers for voucher screens: the whole list, the list without certain groups,
 * a single ledger, or a map from code to name. Each query binds the company first, and the list
 * queries then bind one value per placeholder, so both helpers must be given the same codes.
 */
#include "services/vouchers/stores/voucher_ledgers.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

// "?, ?, ?" for `n` values bound after the company.
QString ledgerPlaceholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The company leads because its placeholder stands first in the SQL; the codes follow in list
// order.
QVariantList ledgerParams(const QString& companyId, const QStringList& codes) {
    QVariantList params{companyId};
    for (const QString& code : codes) params << code;
    return params;
}

}  // namespace

std::vector<QVariantMap> VoucherLedgers::all(SqliteDatabase& db, const QString& companyId) {
    return db.query(
        QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? ORDER BY name_en ASC"),
        {companyId});
}

std::vector<QVariantMap> VoucherLedgers::outsideGroups(SqliteDatabase& db, const QString& companyId,
                                                       const QStringList& groupCodes) {
    // Only question marks are joined into the SQL, while the codes themselves are bound. With a
    // non-empty list, a ledger whose group_code is NULL is left out too, because NOT IN then
    // yields NULL and not true.
    return db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND group_code "
                                   "NOT IN (") +
                        ledgerPlaceholders(groupCodes.size()) +
                        QStringLiteral(") ORDER BY name_en ASC"),
                    ledgerParams(companyId, groupCodes));
}

std::optional<QVariantMap> VoucherLedgers::one(SqliteDatabase& db, const QString& companyId,
                                               const QString& accountCode) {
    const std::vector<QVariantMap> rows = db.query(
        QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND account_code = ? LIMIT 1"),
        {companyId, accountCode});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

QHash<QString, QString> VoucherLedgers::names(SqliteDatabase& db, const QString& companyId,
                                              const QStringList& codes) {
    QString sql = QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE company_id = ?");
    // An empty list means no restriction, so the condition is dropped altogether and every ledger
    // of the company is named. Codes without a ledger are simply absent from the result.
    if (!codes.isEmpty())
        sql += QStringLiteral(" AND account_code IN (") + ledgerPlaceholders(codes.size()) +
               QStringLiteral(")");
    QHash<QString, QString> names;
    for (const QVariantMap& row : db.query(sql, ledgerParams(companyId, codes)))
        names.insert(row.value(QStringLiteral("account_code")).toString(),
                     row.value(QStringLiteral("name_en")).toString());
    return names;
}

}  // namespace orvanta
