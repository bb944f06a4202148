#include "tax_master_engine.h"

#include <optional>

#include "services/data_error.h"
#include "services/master_data/app_data_store.h"
#include "utils/csv_reader.h"

namespace orvanta {

namespace {
std::optional<std::vector<TaxSlabRow>>& cache() {
    static std::optional<std::vector<TaxSlabRow>> rows;
    return rows;
}
}  // namespace

std::vector<TaxSlabRow> TaxMasterEngine::parseSlabs(const QString& text) {
    const auto rows = CsvReader::parse(text);
    if (rows.empty())
        throw DataError(
            QStringLiteral("assets/data/tax_master_2026.csv फ़ाइल खाली है या पढ़ी नहीं जा सकी।"));
    QHash<QString, int> columns;
    for (int i = 0; i < rows.front().size(); ++i) columns[rows.front().at(i).trimmed()] = i;
    std::vector<TaxSlabRow> out;
    for (size_t i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row.isEmpty() || row.at(0).trimmed().isEmpty()) continue;
        out.push_back(TaxSlabRow::fromCsvRow(row, columns));
    }
    return out;
}

std::vector<TaxSlabRow> TaxMasterEngine::_loadSlabs() {
    if (!cache()) cache() = parseSlabs(AppDataStore::load(assetPath()));
    return *cache();
}

void TaxMasterEngine::resetForTests() {
    cache().reset();
}

}  // namespace orvanta
