/*
 * Turns the depreciation rate file into rows, keeps them in one process-wide cache and regroups
 * them by category on request. loadAll() fills the cache through AppDataStore::load and parse();
 * loadGroupedByCategory() builds its groups afresh from that table at each call. The cache has no
 * lock of its own.
 */
#include "depreciation_rate_service.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "services/master_data/app_data_store.h"
#include "utils/files/master_csv.h"

namespace orvanta {

namespace {
std::optional<std::vector<AssetDepreciationRate>>& rateCache() {
    static std::optional<std::vector<AssetDepreciationRate>> rates;
    return rates;
}
}  // namespace

QStringList DepreciationRateService::_parseCsvLine(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            // Inside quotes a doubled quote is one literal quote, and the extra ++i steps over its
            // second half. So "a ""b"", c",d gives the two fields a "b", c and d.
            if (quoted && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

std::vector<AssetDepreciationRate> DepreciationRateService::parse(const QString& text) {
    // Rows as the shared reader gives them, so a quoted line break stays inside its cell.
    const MasterCsv csv(QStringLiteral("income_tax_depreciation_rates_india.csv"), text);
    std::vector<AssetDepreciationRate> out;
    for (const MasterCsv::Row& row : csv.rows()) {
        if (row.cells.size() != 9)
            csv.refuse(row, -1,
                       QStringLiteral("%1 cells where a rate row has 9").arg(row.cells.size()));
        const QStringList& f = row.cells;
        AssetDepreciationRate r;
        r.blockId = f.at(0).trimmed();
        r.category = f.at(2).trimmed();
        // Cell 3 is the rate; a value outside 0 to 100 refuses the whole file, not just this row.
        r.ratePercent = csv.number(row, 3, 0, 100);
        r.assetCode = f.at(4).trimmed();
        r.description = f.at(5).trimmed();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<AssetDepreciationRate> DepreciationRateService::loadAll() {
    // The optional tells "not loaded" from "loaded but empty". A throw from load() or parse()
    // comes before the assignment, so the next call tries again. A copy refreshed after the first
    // load is not seen while this cache stands.
    if (!rateCache()) rateCache() = parse(AppDataStore::load(assetPath()));
    return *rateCache();
}

std::vector<std::pair<QString, std::vector<AssetDepreciationRate>>>
DepreciationRateService::loadGroupedByCategory() {
    std::vector<std::pair<QString, std::vector<AssetDepreciationRate>>> groups;
    for (const auto& r : loadAll()) {
        // A linear search keeps categories in order of first appearance, where a sorted map would
        // not: rows A, B, A give A with rows 1 and 3, then B with row 2.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == r.category; });
        if (it == groups.end()) {
            groups.emplace_back(r.category, std::vector<AssetDepreciationRate>{});
            it = std::prev(groups.end());
        }
        it->second.push_back(r);
    }
    return groups;
}

void DepreciationRateService::resetForTests() {
    rateCache().reset();
}

}  // namespace orvanta
