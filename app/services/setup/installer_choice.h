#pragma once
// The installer's choice file "setup.ini" beside the executable: read at every start, never
// written. It can accept the terms of use and pick the interface language.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class InstallerChoice {
  public:
    using Choices = QMap<QString, QString>;

    static constexpr const char* kFileName = "setup.ini";
    static constexpr const char* kTermsAcceptedKey = "desktop_terms_accepted";
    static constexpr const char* kLanguageAppliedKey = "installer_language_applied";

    // The parsed file from the folder of the running executable; empty when there is none.
    // RAISES DataError when the file exists but cannot be read or is not UTF-8.
    static Choices readSetupIni();
    // key=value lines: keys trimmed and lower-cased, values trimmed (the byte-order mark counts
    // as a blank); lines without "=", starting with "=", ";" or "[" are skipped; the first "="
    // splits; a later line replaces an earlier one with the same key.
    static Choices _parse(const QStringList& lines);
    // Carries the file into the preferences: "termsaccepted" exactly "1" sets
    // "desktop_terms_accepted"; "language" "en", "hi" or "pa" goes to AppLanguageStore::set once
    // per distinct value (remembered under "installer_language_applied"). Never fails: an error
    // goes to the diagnostic output as "InstallerChoice error: " + its text.
    static void apply();

    // Looks for the file in `folder` instead of the executable's; an empty text restores (tests).
    static void setFolderForTests(const QString& folder);
};

}  // namespace orvanta
