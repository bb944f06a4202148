#include "entry/program_desktop_sources.h"

#include "services/cloud/drive_sync_service.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_books.h"
#include "services/db/database_helper.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

const DesktopSources& programDesktopSources() {
    static DatabaseBooks books;
    static const DesktopSources sources{
        &books,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
        []() -> DriveSyncService& { return DriveSyncService::instance(); },
        []() -> const DeploymentSettings& { return DeploymentSettings::instance(); },
        [](const QString& companyId) { DatabaseHelper::instance().selectCompany(companyId); },
    };
    return sources;
}

}  // namespace orvanta
