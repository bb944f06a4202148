#pragma once
#include <QtCore/QString>

namespace orvanta {

// Where the program keeps its files. Everything lives in the product folder "Orvanta" at the root
// of the system drive: "DATA" holds the companies, "SYSTEM" becomes the application-support folder
// of the process once init() has succeeded (preferences, secure storage, data-file cache).
class DesktopPaths {
  public:
    // Name of the secure credential store's file in the application-support folder.
    static constexpr const char* kSecureStoreFileName = "orvanta_secure_storage.dat";
    // Name of the preference store's file in the application-support folder.
    static constexpr const char* kPreferencesFileName = "orvanta_preferences.db";

    // `SystemDrive` when set, else "C:" on Windows and the user's home folder elsewhere.
    static QString systemDrive();
    // <system drive>/Orvanta, <system drive>/Orvanta/SYSTEM and <system drive>/Orvanta/DATA
    // (none created).
    static QString productFolder();
    static QString systemFolder();
    static QString normalDataRoot();

    // The application-support folder in force: SYSTEM (created when missing) after a successful
    // init(), else the platform's own folder (not created).
    static QString applicationSupportFolder();
    // The platform's own application-support folder, whatever init() did; empty when the
    // platform has none.
    static QString platformSupportFolder();

    // Creates `folder` with its parents. The product folder, when this creates it, is made
    // readable by its owner only: it holds every company's books.
    // RAISES DataError when the folder cannot be created.
    static void createFolder(const QString& folder);
    // Writes a probe file holding "ok" into `folder` and deletes it again. The probe's name is
    // unique to the process, so windows probing the same folder at once never meet.
    // RAISES DataError when the file cannot be written or deleted.
    static void probeWrite(const QString& folder);

    // Makes SYSTEM the application-support folder of the process: creates and probes it, copies
    // the platform folder into it while it is fresh (_copyIfFresh), then installs the
    // redirection. Never fails: an error is printed with the prefix "DesktopPaths error: " and
    // the process keeps the platform's folder. Then the books of earlier runs are copied from
    // the platform folder's "DATA" into a fresh data root (_copyBooksIfFresh); an error there
    // is printed the same way. The preference store opens its file in the folder
    // in force when first used, so it must first be used after this step.
    static void init();
    // The one-time copy of the platform folder into SYSTEM: nothing when `from` does not exist
    // or `to` already holds the preference store's or the secure store's file; otherwise every
    // folder and file of `from` but its "DATA" (the books, see _copyBooksIfFresh) is copied, an
    // entry that cannot be copied being skipped.
    // RAISES DataError when the walk of `from` itself fails.
    static void _copyIfFresh(const QString& from, const QString& to);
    // The one-time copy of the books that runs without SystemDrive kept in the platform
    // folder's "DATA" (`from`) into the data root (`to`), once per data root: nothing when the
    // file `marker` exists; else, unless `from` does not exist or `to` already holds a company
    // folder (one with "company.db"), every company folder of `from` (one with "company.db") is
    // copied, each database with its -wal, and nothing else. Then `marker` is written. The old
    // folder stays as it is.
    // RAISES DataError when `to` cannot be created, the walk of `from` fails or `marker`
    // cannot be written (the next start then tries again).
    static void _copyBooksIfFresh(const QString& from, const QString& to, const QString& marker);
    // The file in SYSTEM that says the books of the platform folder were copied (or needed no
    // copy).
    static constexpr const char* kBooksCopiedMarkName = "platform_books_copied";

    // Forgets the redirection (tests).
    static void resetForTests();
};

}  // namespace orvanta
