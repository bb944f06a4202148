#pragma once
// The account master's fixed-asset part: the depreciation rates by category, the asset type
// chosen and its purchase date.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "services/master_data/asset_depreciation_rate.h"

namespace orvanta {

class AccountAssetPart {
  public:
    std::vector<std::pair<QString, std::vector<AssetDepreciationRate>>> _assetCategories;
    std::optional<QString> _selectedAssetCategory;
    std::optional<AssetDepreciationRate> _selectedAssetRate;
    std::optional<QDateTime> _purchaseDate;
    bool _purchaseDateChosen = false;

    static bool _isLessThan180DaysInFY(const QDate& date);
    // 31 March of the last financial year that has ended.
    static QDate _lastClosedFYEnd();

  protected:
    // Reads the rates; a failure is written to the debug output and leaves them empty.
    void _loadAssetCategories();
};

}  // namespace orvanta
