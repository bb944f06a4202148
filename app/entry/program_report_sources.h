#pragma once
// What the program hands its reports' states: DatabaseHelper's books and the process-wide
// preferences, each asked on every call, and the maker of the deployment settings in force when
// it is called.
#include "reports/report_sources.h"

namespace orvanta {

const ReportSources& programReportSources();

}  // namespace orvanta
