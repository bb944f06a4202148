#pragma once
// What a test hands a report's state: the process's own books and preferences (for a test that
// sets the process up: a data root, a selected company), or the books and preference file of a
// test's own company, with nothing of the process set up.
#include "fakes/item_bill_books.h"
#include "reports/report_sources.h"

namespace orvanta::test {

// DatabaseHelper's books and the process-wide preferences, asked on every call.
inline const ReportSources& processReportSources() {
    static const ReportSources sources{processSources().books, processSources().prefs};
    return sources;
}

// The books, preferences and maker of `own`, which must outlive the states they are handed to.
inline ReportSources reportSourcesOf(OwnSources& own) {
    return {&own.books, [&own]() -> PreferenceStore& { return own.prefs; }, own.maker};
}

}  // namespace orvanta::test
