#pragma once
// What the asset purchase and sale screens offer, read from a company's file in one unit of
// work. Ledgers are their stored rows (every column), by name_en. All functions RAISE DataError.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

namespace orvanta {

class SqliteDatabase;

struct AssetPurchaseLists {
    std::vector<QVariantMap> assets;    // ledgers of GRP_FIXED_ASSETS or a group directly under it
    std::vector<QVariantMap> bankCash;  // VoucherDbHelper::getBankCashAccounts
    std::vector<QVariantMap> parties;   // ledgers of the sundry creditors and their groups
    QString gstin;                      // the company's own, empty when it has none
};

struct AssetSaleLists {
    std::vector<QVariantMap> assets;    // the fixed assets with an asset_code, not disposed of
    std::vector<QVariantMap> bankCash;  // VoucherDbHelper::getBankCashAccounts
    QHash<QString, double> balances;    // account_code -> what the asset's ledger holds, all dates
};

class AssetVoucherLists {
  public:
    static AssetPurchaseLists forPurchase(SqliteDatabase& db, const QString& companyId);
    static AssetSaleLists forSale(SqliteDatabase& db, const QString& companyId);
};

}  // namespace orvanta
