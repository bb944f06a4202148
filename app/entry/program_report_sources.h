#pragma once
// What the program hands its reports' states: DatabaseHelper's books and the process-wide
// preferences, each asked on every call.
#include "reports/report_sources.h"

namespace orvanta {

const ReportSources& programReportSources();

}  // namespace orvanta
