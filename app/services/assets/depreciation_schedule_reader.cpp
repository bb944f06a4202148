/*
 * Reads one company's stored depreciation figures for a year into plain structs for display, with
 * one query per table. Asset rows are sorted in memory, because the name shown may be the ledger's
 * or the account code, while the blocks arrive already sorted by the database. The two calls share
 * no state, and a year without rows gives an empty list.
 */
#include "services/assets/depreciation_schedule_reader.h"

#include <QtCore/QVariantMap>

#include <algorithm>

#include "services/db/sqlite_database.h"

namespace orvanta {

std::vector<DepreciationScheduleRow> DepreciationScheduleReader::rows(
    SqliteDatabase& db, const QString& companyId, const QString& financialYear) {
    std::vector<DepreciationScheduleRow> out;
    // The name comes from a subquery with LIMIT 1 instead of a join, so a schedule row without a
    // ledger still comes back and one matching two ledgers is not doubled.
    const auto rows = db.query(
        QStringLiteral("SELECT s.account_code, s.rate, s.opening_wdv, s.additions_full_rate, "
                       "s.additions_half_rate, s.deletions, s.value_before_dep, "
                       "s.depreciation_amount, s.closing_wdv, (SELECT l.name_en FROM ledgers l "
                       "WHERE l.company_id = s.company_id AND l.account_code = s.account_code "
                       "LIMIT 1) AS name_en FROM asset_depreciation_schedule s "
                       "WHERE s.company_id = ? AND s.financial_year = ?"),
        {companyId, financialYear});
    for (const QVariantMap& r : rows) {
        DepreciationScheduleRow row;
        row.accountCode = r.value(QStringLiteral("account_code")).toString();
        const QVariant name = r.value(QStringLiteral("name_en"));
        row.name = name.isValid() && !name.isNull() ? name.toString() : row.accountCode;
        row.rate = r.value(QStringLiteral("rate")).toDouble();
        // i steps through amounts beside the column list, so both must hold seven entries in the
        // same order: depreciation_amount, sixth in the list, lands in amounts[5].
        int i = 0;
        for (const char* c : {"opening_wdv", "additions_full_rate", "additions_half_rate",
                              "deletions", "value_before_dep", "depreciation_amount",
                              "closing_wdv"})
            row.amounts[static_cast<size_t>(i++)] = r.value(QString::fromLatin1(c)).toDouble();
        out.push_back(std::move(row));
    }
    // Plain character-code order: upper-case names before lower-case ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const DepreciationScheduleRow& a, const DepreciationScheduleRow& b) {
                         // The sort is stable: assets of the same name stay in the order the query
                         // gave them.
                         return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
                     });
    return out;
}

std::vector<DepreciationBlockFigures> DepreciationScheduleReader::blocks(
    SqliteDatabase& db, const QString& companyId, const QString& financialYear) {
    std::vector<DepreciationBlockFigures> out;
    for (const QVariantMap& b :
         db.query(QStringLiteral("SELECT block_id, depreciation_amount, stcg_stcl_amount FROM "
                                 "fixed_asset_blocks WHERE company_id = ? AND financial_year = ? "
                                 "ORDER BY block_id"),
                  {companyId, financialYear}))
        out.push_back({b.value(QStringLiteral("block_id")).toString(),
                       b.value(QStringLiteral("depreciation_amount")).toDouble(),
                       b.value(QStringLiteral("stcg_stcl_amount")).toDouble()});
    return out;
}

}  // namespace orvanta
