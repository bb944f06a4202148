#pragma once
// What an item bill's state is handed for its company: the books its stores read and save in,
// the preferences it reads and writes, the drive that backs a save up, the PIN-code look-up that
// fills a party's city and state (the account master opened over a bill), and the maker whose
// contacts the footers show. Each service is asked on every call and held by none of them, so the
// program's selection, leases and replaced services apply as they stand at that moment. The
// program's sources are put together in app/entry/; a test hands books over a database of its
// own, a preference file of its own and a counting drive.
#include <functional>

#include "services/config/maker_contact.h"

namespace orvanta {

class CompanyBooks;
class DriveSyncService;
class PincodeLookup;
class PreferenceStore;

struct ItemBillSources {
    // Must outlive every state it is handed to.
    CompanyBooks* books = nullptr;
    std::function<PreferenceStore&()> prefs;
    std::function<DriveSyncService&()> drive;
    std::function<PincodeLookup&()> pincodes;
    // The deployment's maker; travels with the sources because a voucher's screen opens the
    // account master and the voucher list, which draw footers of their own.
    MakerContact maker{};
};

}  // namespace orvanta
