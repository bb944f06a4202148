#pragma once
// The data root the company folders stand in, and the folders it holds.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class CompanyFolders {
  public:
    // Flag preference: true once the legacy single database was split into company folders (or
    // found not to need it).
    static constexpr const char* kMarkerKey = "desktop_company_folders_v1";

    // The data root, decided by the first call and kept for the life of the process:
    // <system drive>/Orvanta/DATA when it can be created and a probe file written there, else
    // <application-support folder in force>/DATA.
    // RAISES DataError when even the fallback cannot be created (nothing is remembered then).
    static QString root();
    // Names of the folders directly in the data root that directly hold "company.db", sorted
    // by their lower-case forms. RAISES DataError when the data root cannot be had.
    static QStringList ids();
    // <root>/<company id>, the identifier used as it is; creates nothing.
    // RAISES DataError for an identifier that is not a plain folder name (empty, ".", "..", or
    // holding a path separator).
    static QString folderPath(const QString& companyId);
    // <root>/<company id>/company.db; creates the company folder with its parents.
    // RAISES DataError as folderPath, or when the folder cannot be created.
    static QString dbPath(const QString& companyId);
    // Forgets the data root (tests).
    static void forgetRoot();
};

}  // namespace orvanta
