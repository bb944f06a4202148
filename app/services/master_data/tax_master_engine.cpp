#include "tax_master_engine.h"

#include <optional>

#include "services/data_error.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/master_csv.h"

namespace orvanta {

namespace {
std::optional<std::vector<TaxSlabRow>>& slabCache() {
    static std::optional<std::vector<TaxSlabRow>> rows;
    return rows;
}
}  // namespace

std::vector<TaxSlabRow> TaxMasterEngine::parseSlabs(const QString& text) {
    const MasterCsv csv(QStringLiteral("tax_master_2026.csv"), text);
    if (csv.isEmpty())
        throw DataError(
            QStringLiteral("assets/data/tax_master_2026.csv फ़ाइल खाली है या पढ़ी नहीं जा सकी।"));
    QHash<QString, int> columns;
    for (int i = 0; i < csv.header().size(); ++i) columns[csv.header().at(i).trimmed()] = i;
    // The number columns and what each may hold; a negative slab_max is a band without end.
    struct Range {
        const char* column;
        double min, max;
    };
    static const Range ranges[] = {
        {"slab_min", 0, MasterCsv::kNoLimit},
        {"slab_max", -MasterCsv::kNoLimit, MasterCsv::kNoLimit},
        {"rate_percent", 0, 100},
        {"std_deduction_salary", 0, MasterCsv::kNoLimit},
        {"rebate_87a_income_limit", 0, MasterCsv::kNoLimit},
        {"rebate_87a_max_amt", 0, MasterCsv::kNoLimit},
        {"marginal_relief_applicable", -MasterCsv::kNoLimit, MasterCsv::kNoLimit},
        {"cess_percent", 0, 100},
    };
    std::vector<TaxSlabRow> out;
    for (const MasterCsv::Row& row : csv.rows()) {
        csv.requireHeaderWidth(row);
        if (row.cells.at(0).trimmed().isEmpty()) continue;
        for (const Range& r : ranges) {
            const auto it = columns.constFind(QString::fromLatin1(r.column));
            if (it != columns.constEnd()) csv.number(row, *it, r.min, r.max);
        }
        out.push_back(TaxSlabRow::fromCsvRow(row.cells, columns));
    }
    return out;
}

std::vector<TaxSlabRow> TaxMasterEngine::_loadSlabs() {
    if (!slabCache()) slabCache() = parseSlabs(AppDataStore::load(assetPath()));
    return *slabCache();
}

void TaxMasterEngine::resetForTests() {
    slabCache().reset();
}

}  // namespace orvanta
