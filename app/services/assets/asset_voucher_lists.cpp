/*
 * Gathers the choices for the asset purchase and asset sale screens from the company's database.
 * Both start from the same fixed-asset ledger query, which the sale narrows to coded assets not
 * yet disposed of, and both add the bank and cash accounts. A purchase also needs creditors and
 * the company's GSTIN, a sale the balance of each listed asset.
 */
#include "services/assets/asset_voucher_lists.h"

#include "services/accounts/account_group_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"

namespace orvanta {

namespace {

// The ledgers of the fixed-asset group and of the groups directly under it (two company ids).
QString assetLedgersWhere(const char* more) {
    // The text in more is spliced in as SQL, so it must be empty or end in "AND " and hold no
    // placeholder; the two company ids bind by position.
    return QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND ") +
           QString::fromLatin1(more) +
           QStringLiteral("group_code IN (SELECT group_code FROM account_groups WHERE "
                          "company_id = ? AND (group_code = 'GRP_FIXED_ASSETS' OR "
                          "under_group_code = 'GRP_FIXED_ASSETS')) ORDER BY name_en");
}

}  // namespace

AssetPurchaseLists AssetVoucherLists::forPurchase(SqliteDatabase& db, const QString& companyId) {
    AssetPurchaseLists out;
    out.assets = db.query(assetLedgersWhere(""), {companyId, companyId});
    out.bankCash = VoucherDbHelper::getBankCashAccounts(db, companyId);
    const GroupInClause creditors =
        AccountGroupHelper::inClause(db, companyId, {QStringLiteral("GRP_SUNDRY_CREDITORS")});
    // The company id comes first because its placeholder stands before the list of group codes.
    QVariantList params{companyId};
    for (const QString& c : creditors.codes) params << c;
    out.parties = db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND "
                                          "group_code IN (") +
                               creditors.placeholders + QStringLiteral(") ORDER BY name_en"),
                           params);
    const auto gstin =
        db.scalar(QStringLiteral("SELECT gstin FROM companies WHERE id = ? LIMIT 1"), {companyId});
    out.gstin = gstin && gstin->isValid() ? gstin->toString() : QString();
    return out;
}

AssetSaleLists AssetVoucherLists::forSale(SqliteDatabase& db, const QString& companyId) {
    AssetSaleLists out;
    out.assets = db.query(
        assetLedgersWhere("asset_code IS NOT NULL AND disposal_date IS NULL AND "),
        {companyId, companyId});
    out.bankCash = VoucherDbHelper::getBankCashAccounts(db, companyId);
    // The balances are worked out for the company's books as a whole, so that work is skipped when
    // no asset can be sold.
    if (!out.assets.empty()) {
        // The book value is what the asset's ledger holds, sales and runs included.
        const LedgerBalanceMap all =
            LedgerReportHelper::balancesAsOf(db, companyId, QStringLiteral("9999-12-31"));
        for (const QVariantMap& a : out.assets) {
            const QString code = a.value(QStringLiteral("account_code")).toString();
            out.balances.insert(code, all.value(code));
        }
    }
    return out;
}

}  // namespace orvanta
