#pragma once
#include <QtCore/QString>

namespace orvanta {

// Company folders under the data root. (Path members; the rest of the class lives with the
// company folders and settings file.)
class CompanyDataStore {
public:
    // The data root, decided once per process: <system drive>/Orvanta/DATA when it can be
    // written, else <application-support folder>/DATA. RAISES DataError when neither can be made.
    static QString root();
    // <root>/<company id>; creates nothing.
    static QString folderPath(const QString& companyId);
    // <root>/<company id>/company.db; creates the company folder.
    static QString dbPath(const QString& companyId);
    // Forgets the data root (tests).
    static void resetForTests();
};

}  // namespace orvanta
