/*
 * Decides whether a received master-data text can be used by running it through the parser
 * registered for that file name. problem() goes from cheap tests to costly ones: known name,
 * non-blank text, matching header, then a full parse that must yield at least one row. The first
 * failure is returned as text, and the parsed rows are thrown away.
 */
#include "master_data_check.h"

#include <functional>
#include <map>

#include "utils/data_error.h"
#include "services/db/hsn_master_helper.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "utils/files/master_csv.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/tds_master_service.h"
#include "services/master_data/unit_master_file.h"

namespace orvanta {

namespace {

// Each file's reader, answering how many rows it found. RAISES what the reader raises.
using Reader = std::function<std::size_t(const QString&)>;

const std::map<QString, Reader>& readers() {
    static const std::map<QString, Reader> all{
        {QStringLiteral("hsn_sac.csv"),
         [](const QString& t) {
             const auto file = HsnMasterHelper::parseFile(t);
             // The HSN parser reports a bad header through its result, not by throwing; raising it
             // here lets problem() handle it like the other readers' refusals.
             if (file.shape == HsnMasterHelper::FileRows::Shape::headerMismatch)
                 throw DataError(QStringLiteral("hsn_sac.csv lacks a required column"));
             return file.rows.size();
         }},
        {QStringLiteral("tax_master_2026.csv"),
         [](const QString& t) { return TaxMasterEngine::parseSlabs(t).size(); }},
        {QStringLiteral("final_sme_tds_master_2025.csv"),
         [](const QString& t) { return TdsMasterService::parse(t).size(); }},
        {QStringLiteral("income_tax_depreciation_rates_india.csv"),
         [](const QString& t) { return DepreciationRateService::parse(t).size(); }},
        {QStringLiteral("state_master.csv"),
         [](const QString& t) { return StateAlphaCodeMapper::parse(t).size(); }},
        {QStringLiteral("unit_master.csv"),
         [](const QString& t) { return UnitMasterFile::read(t).size(); }},
        {QStringLiteral("eway_bill_state_thresholds.csv"),
         [](const QString& t) {
             // Counts distinct state codes, not rows: rows without a code add nothing, so a file
             // made up of such rows counts as empty.
             return std::size_t(EwayBillThresholds::parse(t).intraState.size());
         }},
        {QStringLiteral("screensaver_quotes.json"),
         [](const QString& t) { return std::size_t(ScreenSaverQuotes::read(t).size()); }},
    };
    return all;
}

// The first line as it stands, a leading byte-order mark aside.
QString firstLine(const QString& text) {
    // Stopping at either CR or LF lets a copy with LF line ends match a shipped file with CRLF. A
    // text without a line end is returned whole.
    const QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    qsizetype end = 0;
    while (end < body.size() && body.at(end) != u'\n' && body.at(end) != u'\r') ++end;
    return body.left(end);
}

}  // namespace

std::optional<QString> MasterDataCheck::problem(const QString& name, const QString& content,
                                                const QString& shipped) {
    const auto reader = readers().find(name);
    if (reader == readers().end()) return name + QStringLiteral(" is not a master-data file");
    if (content.trimmed().isEmpty()) return name + QStringLiteral(" is empty");
    // The readers find their columns by position or by exact name: the header line must be the
    // shipped one, blanks around it aside (not its letter case, not after a blank line).
    if (!name.endsWith(QStringLiteral(".json")) &&
        firstLine(content).trimmed() != firstLine(shipped).trimmed())
        return name + QStringLiteral(" line 1: the header is not \"") +
               firstLine(shipped).trimmed() + QLatin1Char('"');
    // A file with just the header line may parse without error, yet using it would replace a
    // filled table with an empty one, so zero rows is a problem as well.
    try {
        if (reader->second(content) == 0) return name + QStringLiteral(" has no row");
    } catch (const DataError& e) {
        // Only DataError becomes a returned reason. Another exception type passes to the caller;
        // in AppDataStore::dailyCheck() it ends the whole check instead of skipping one file.
        return e.message();
    }
    return std::nullopt;
}

}  // namespace orvanta
