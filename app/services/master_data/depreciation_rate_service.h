#pragma once
// The income-tax depreciation rates ("income_tax_depreciation_rates_india.csv") from which the
// account master offers an asset's category and type.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

#include "services/master_data/asset_depreciation_rate.h"

namespace orvanta {

class DepreciationRateService {
  public:
    static QString assetPath() {
        return QStringLiteral("assets/data/income_tax_depreciation_rates_india.csv");
    }

    // Every row of the file in file order, read once and then served from memory (an empty
    // table too). RAISES DataError when the file cannot be read (nothing is kept then).
    static std::vector<AssetDepreciationRate> loadAll();
    // The rows by category: categories in order of first appearance, rows in file order.
    static std::vector<std::pair<QString, std::vector<AssetDepreciationRate>>>
    loadGroupedByCategory();
    // The rows of a rate file's text: the first line skipped, blank lines and lines of fewer
    // than nine fields left out.
    static std::vector<AssetDepreciationRate> parse(const QString& text);
    // One line's fields: commas split outside double quotes; inside them "" stands for one ".
    static QStringList _parseCsvLine(const QString& line);

    // Forgets the cached table.
    static void resetForTests();
};

}  // namespace orvanta
