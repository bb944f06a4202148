#pragma once
#include <QtCore/QString>

namespace orvanta {

// One row of the income-tax depreciation rate table.
struct AssetDepreciationRate {
    QString blockId;         // the income-tax block of assets
    QString category;        // the heading the account master groups the types under
    double ratePercent = 0;  // written-down-value rate in percent
    QString assetCode;       // stored on the asset ledger
    QString description;     // the asset type the account master shows
};

}  // namespace orvanta
