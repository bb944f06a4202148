#pragma once
// What the program hands the company set-up: the item bills' sources, the process-wide IFSC
// look-up and state code table, and DatabaseHelper's selection, each asked on every call.
#include "screens/company/setup/company_setup_sources.h"

namespace orvanta {

const CompanySetupSources& programCompanySetupSources();

}  // namespace orvanta
