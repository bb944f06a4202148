#include "entry/program_report_sources.h"

#include "entry/program_sources.h"

namespace orvanta {

const ReportSources& programReportSources() {
    // The same books, preferences and maker as the item bills'.
    const ItemBillSources& common = programItemBillSources();
    static ReportSources sources{common.books, common.prefs};
    sources.maker = common.maker;
    return sources;
}

}  // namespace orvanta
