#pragma once
// What a report's state is handed for its company: the books it reads, the preferences its
// letterhead and remembered choices come from, and the maker whose contacts the page's footer
// shows. The books and preferences are asked on every call and held by none of them, so the
// program's selection and leases apply as they stand at that moment. The program's sources are
// put together in app/entry/; a test hands books over a database of its own and a preference file
// of its own.
#include <functional>

#include "services/config/maker_contact.h"

namespace orvanta {

class CompanyBooks;
class PreferenceStore;

struct ReportSources {
    // Must outlive every state it is handed to.
    CompanyBooks* books = nullptr;
    std::function<PreferenceStore&()> prefs;
    // The deployment's maker; travels with the sources because a report opens the next one
    // (the ledger, the bills, the schedule) from its own.
    MakerContact maker{};
};

}  // namespace orvanta
