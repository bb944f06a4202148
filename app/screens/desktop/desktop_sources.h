#pragma once
// What the desktop home shell and its pages are handed: the books the open company's figures
// are read from, the preferences that hold the open company and the program's switches, the
// drive that takes a company's waiting changes up, the deployment's settings (the maker's
// contacts, the calculator) and the selection of the company whose books answer a read. Each is
// asked on every call and held by none of them. The program's sources are put together in
// app/entry/; a test hands books over a database of its own and a preference file of its own.
#include <QtCore/QString>

#include <functional>

namespace orvanta {

class CompanyBooks;
class DeploymentSettings;
class DriveSyncService;
class PreferenceStore;

struct DesktopSources {
    // Must outlive every page it is handed to.
    CompanyBooks* books = nullptr;
    std::function<PreferenceStore&()> prefs;
    std::function<DriveSyncService&()> drive;
    std::function<const DeploymentSettings&()> deployment;
    // Makes `companyId` the company whose books answer a read now; empty: none.
    std::function<void(const QString& companyId)> selectCompany;
};

}  // namespace orvanta
