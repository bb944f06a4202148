// The eight master-data files: the first byte picks the file, the rest is the received text.
// Neither the refresh's check nor a reader may crash, and a text the check accepts must be
// read by that file's reader without an error and with at least one row.
#include <QtCore/QString>

#include <array>

#include "fuzz_entry.h"
#include "utils/data_error.h"
#include "services/db/hsn_master_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/tds_master_service.h"
#include "services/master_import/master_importer.h"

using namespace orvanta;

namespace {
// The header lines of the shipped files, in AppDataStore::fileNames() order.
const std::array<const char*, 8> kShippedHeaders = {
    "HSN_CD,HSN_Description,gst_rate,is_dynamic,uqc_code,keywords,business_category,remarks",
    "Assessment_year,regime,age_group,slab_min,slab_max,rate_percent,std_deduction_salary,"
    "rebate_87a_income_limit,rebate_87a_max_amt,marginal_relief_applicable,cess_percent",
    "section,rate,threshold_and_notes,tds_ledger",
    "block_id,block_name,category,rate_percent,asset_code,description,appendix_entry,"
    "effective_from,notes",
    "state_code,state_name,alpha_code",
    "code,name",
    "state_code,state_name,intra_state_limit,inter_state_limit",
    "{}",
};

// How many rows the file's reader finds. RAISES DataError as the reader does.
std::size_t readRows(int file, const QString& text) {
    switch (file) {
        case 0:
            return HsnMasterHelper::parseFile(text).rows.size();
        case 1:
            return TaxMasterEngine::parseSlabs(text).size();
        case 2:
            return TdsMasterService::parse(text).size();
        case 3:
            return DepreciationRateService::parse(text).size();
        case 4:
            return StateAlphaCodeMapper::parse(text).size();
        case 5:
            return MasterImporter::readUnitFile(text).size();
        case 6:
            return std::size_t(EwayBillThresholds::parse(text).intraState.size());
        default:
            return std::size_t(ScreenSaverQuotes::read(text).size());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int file = data[0] % 8;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString name = AppDataStore::fileNames().at(file);
    const bool valid =
        AppDataStore::isValid(name, text, QString::fromUtf8(kShippedHeaders[file]) + u'\n');
    try {
        const std::size_t rows = readRows(file, text);
        if (valid) FUZZ_REQUIRE(rows >= 1);
    } catch (const DataError&) {
        FUZZ_REQUIRE(!valid);
    }
    if (file == 7) ScreenSaverQuotes::parse(text);
    return 0;
}
