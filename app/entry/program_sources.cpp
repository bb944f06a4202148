#include "entry/program_sources.h"

#include "services/cloud/drive_sync_service.h"
#include "services/db/company_books.h"
#include "services/lookup/pincode_lookup.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

const ItemBillSources& programItemBillSources() {
    static DatabaseBooks books;
    static const ItemBillSources sources{
        &books,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
        []() -> DriveSyncService& { return DriveSyncService::instance(); },
        []() -> PincodeLookup& { return PincodeLookup::instance(); },
    };
    return sources;
}

}  // namespace orvanta
