#pragma once
#include <QtCore/QString>

namespace orvanta {

// Moves what the oldest builds left under the former organisation's folder into the platform's
// application-support folder. Runs at every start, before DesktopPaths::init().
class DesktopDataMigration {
public:
    // The organisation folder of the oldest builds, beside the platform folder's own one.
    static constexpr const char* kOldOrganisationFolder = "OrvantaSoft";

    // The oldest builds' folder for an application-support folder `current`:
    // <parent of current's parent>/<old organisation folder>/<current's last name>.
    static QString oldSupportFolder(const QString& current);

    // Copies the oldest folder into the application-support folder in force when the oldest one
    // exists, differs from it, and it is missing or empty. Never fails: an error is printed with
    // the prefix "DesktopDataMigration error: " and what was copied until then stays.
    static void run();

    // True when `folder`'s own listing holds no entry (hidden ones count).
    // RAISES DataError when it cannot be listed.
    static bool _isEmpty(const QString& folder);
};

}  // namespace orvanta
