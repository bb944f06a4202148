/*
 * Fills, once, the table through which the company set-up reaches the item bills' sources, two
 * look-up singletons and the company selection.
 */
#include "entry/program_company_setup_sources.h"

#include "entry/program_sources.h"
#include "services/db/database_helper.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/master_data/state_alpha_code_mapper.h"

namespace orvanta {

const CompanySetupSources& programCompanySetupSources() {
    // programItemBillSources() runs only while this static is first built, so later calls here do
    // not refresh its maker.
    static const CompanySetupSources sources{
        programItemBillSources(),
        []() -> IfscLookup& { return IfscLookup::instance(); },
        []() -> StateAlphaCodeMapper& { return StateAlphaCodeMapper::instance(); },
        [](const QString& companyId) { DatabaseHelper::instance().selectCompany(companyId); },
    };
    return sources;
}

}  // namespace orvanta
