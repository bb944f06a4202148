#pragma once
// What a report's state is handed for its company: the books it reads and the preferences its
// letterhead and remembered choices come from. Each is asked on every call and held by none of
// them, so the program's selection and leases apply as they stand at that moment. The program's
// sources are put together in app/entry/; a test hands books over a database of its own and a
// preference file of its own.
#include <functional>

namespace orvanta {

class CompanyBooks;
class PreferenceStore;

struct ReportSources {
    // Must outlive every state it is handed to.
    CompanyBooks* books = nullptr;
    std::function<PreferenceStore&()> prefs;
};

}  // namespace orvanta
