#include "entry/program_sources.h"

#include "services/cloud/drive_sync_service.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_books.h"
#include "services/lookup/pincode_lookup.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

const ItemBillSources& programItemBillSources() {
    static DatabaseBooks books;
    static ItemBillSources sources{
        &books,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
        []() -> DriveSyncService& { return DriveSyncService::instance(); },
        []() -> PincodeLookup& { return PincodeLookup::instance(); },
    };
    // The maker of the settings in force as a page is made (a test puts its own in force).
    sources.maker = DeploymentSettings::instance().maker;
    return sources;
}

}  // namespace orvanta
