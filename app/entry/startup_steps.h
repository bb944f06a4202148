#pragma once
// The fourteen steps of the program's start, as a table whose entries a test can replace one by
// one. The defaults call the real services; the few services that are not part of the program
// yet have stand-ins, all in startup_steps.cpp, each saying what it stands for.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace orvanta {

struct StartupSteps {
    using Step = std::function<QCoro::Task<>()>;

    Step initBindings;                                     // 1  plug-in calls answer
    Step migrateData;                                      // 2  older support folder copied
    Step initPaths;                                        // 3  SYSTEM becomes the support folder
    Step splitLegacyDatabase;                              // 4  one folder per company
    Step setUpWindow;                                      // 5  titled, sized, maximised, shown
    std::function<QCoro::Task<bool>()> acquireWindowSlot;  // 6  false: all four slots are taken
    std::function<void()> showTooManyWindows;              // 6  the whole interface without a slot
    Step initCloudClient;                                  // 7  the deployment's cloud project
    Step openPreferences;                                  // 8  the process-wide store
    Step applyInstallerChoice;                             // 9  "setup.ini" beside the program
    Step loadLanguage;                                     // 10 "app_language" in force
    Step refreshTaxNotifiers;                              // 11 GST and TDS flags
    Step migrateVoucherConfig;                             // 12 per-company numbering keys
    Step startDailyCheck;                                  // 13 started, never awaited
    std::function<void()> showRoot;                        // 14 the application root

    // The steps of a real start whose root views go into `viewHost` (the engine's view, which
    // has a layout). `viewHost` must outlive the start.
    static StartupSteps defaults(QWidget* viewHost);
};

}  // namespace orvanta
