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
    // table too). RAISES DataError when the file cannot be read or parse() refuses it (nothing
    // is kept then).
    static std::vector<AssetDepreciationRate> loadAll();
    // The rows by category: categories in order of first appearance, rows in file order.
    static std::vector<std::pair<QString, std::vector<AssetDepreciationRate>>>
    loadGroupedByCategory();
    // The rows of a rate file's text: the first row skipped, blank rows left out. RAISES
    // DataError naming file, line and column for a row of other than nine cells, a rate that is
    // not a number from 0 to 100, or a quote that is never closed.
    static std::vector<AssetDepreciationRate> parse(const QString& text);
    // One line's fields: commas split outside double quotes; inside them "" stands for one ".
    static QStringList _parseCsvLine(const QString& line);

    // Forgets the cached table.
    static void resetForTests();
};

}  // namespace orvanta
