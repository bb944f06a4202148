#pragma once
#include <QtCore/QString>

namespace orvanta {

// Company folders under the data root. (Path members; the rest of the class lives with the
// company folders and settings file.)
class CompanyDataStore {
public:
    // The data root, decided by the first call and kept for the life of the process:
    // <system drive>/Orvanta/DATA when it can be created and a probe file written there, else
    // <application-support folder in force>/DATA.
    // RAISES DataError when even the fallback cannot be created (nothing is remembered then).
    static QString root();
    // <root>/<company id>, the identifier used as it is; creates nothing.
    // RAISES DataError for an identifier that is not a plain folder name (empty, ".", "..", or
    // holding a path separator).
    static QString folderPath(const QString& companyId);
    // <root>/<company id>/company.db; creates the company folder with its parents.
    // RAISES DataError as folderPath, or when the folder cannot be created.
    static QString dbPath(const QString& companyId);
    // Forgets the data root (tests).
    static void resetForTests();
};

}  // namespace orvanta
