/*
 * Fills, once, the desktop shell's table from the item bills' sources, adding the deployment
 * settings and the company selection.
 */
#include "entry/program_desktop_sources.h"

#include "entry/program_sources.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"

namespace orvanta {

const DesktopSources& programDesktopSources() {
    // The same books, preferences and drive as the item bills'.
    const ItemBillSources& common = programItemBillSources();
    // Later calls still run programItemBillSources() above, which refreshes the shared maker, but
    // change nothing in this table.
    static const DesktopSources sources{
        common.books,
        common.prefs,
        common.drive,
        []() -> const DeploymentSettings& { return DeploymentSettings::instance(); },
        [](const QString& companyId) { DatabaseHelper::instance().selectCompany(companyId); },
    };
    return sources;
}

}  // namespace orvanta
