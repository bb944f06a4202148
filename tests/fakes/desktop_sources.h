#pragma once
// What a test hands the desktop shell and its pages: the process's own books, selection,
// preferences, drive and deployment settings (for a test that sets the process up), or a
// company of the test's own (OwnSources) with deployment settings of its own and a record of the
// companies selected, with nothing of the process set up.
#include <QtCore/QStringList>

#include "entry/program_desktop_sources.h"
#include "fakes/item_bill_books.h"
#include "screens/desktop/desktop_sources.h"
#include "services/config/deployment_settings.h"

namespace orvanta::test {

// The program's own: DatabaseHelper's books and selection and the process-wide preferences,
// drive and deployment settings, asked on every call.
inline const DesktopSources& processDesktopSources() {
    return programDesktopSources();
}

// The desktop's sources over `own`: its books, preferences and drive, the deployment settings
// held here, and every selection asked for kept in `selected`.
struct OwnDesktop {
    explicit OwnDesktop(OwnSources& own) : own_(own) {}
    DesktopSources sources() {
        return {&own_.books, [this]() -> PreferenceStore& { return own_.prefs; },
                [this]() -> DriveSyncService& { return own_.drive; },
                [this]() -> const DeploymentSettings& { return deployment; },
                [this](const QString& companyId) { selected << companyId; }};
    }
    DeploymentSettings deployment;
    QStringList selected;

  private:
    OwnSources& own_;
};

}  // namespace orvanta::test
