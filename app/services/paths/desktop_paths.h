#pragma once
#include <QtCore/QString>

namespace orvanta {

// Where the program keeps its files: "<system drive>/Orvanta/SYSTEM" is the application-support
// folder of the process once init() has succeeded.
class DesktopPaths {
public:
    // `SystemDrive`, else the platform's default ("/" here, "C:" on Windows).
    static QString systemDrive();
    // <system drive>/Orvanta/SYSTEM (not created).
    static QString systemFolder();
    // The application-support folder in force: SYSTEM after a successful init(), else the
    // platform's own folder.
    static QString applicationSupportFolder();
    // The platform's own application-support folder, whatever init() did.
    static QString platformSupportFolder();

    // Redirects the application-support folder to SYSTEM. Never fails: errors are printed with
    // the prefix "DesktopPaths error: ".
    static void init();
    // Forgets the redirection (tests).
    static void resetForTests();
};

}  // namespace orvanta
