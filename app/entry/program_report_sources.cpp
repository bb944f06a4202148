#include "entry/program_report_sources.h"

#include "entry/program_sources.h"

namespace orvanta {

const ReportSources& programReportSources() {
    // The same books and preferences as the item bills'.
    static const ReportSources sources{programItemBillSources().books,
                                       programItemBillSources().prefs};
    return sources;
}

}  // namespace orvanta
