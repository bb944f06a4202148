#pragma once
// What the control panel's state is handed: every company's books, the register of the
// companies on this computer (their folders, their window locks, the window's selected
// company), the preferences that name them and the drive that backs them up. Each is asked on
// every call and held by none of them, so the program's selection, leases and replaced services
// apply as they stand at that moment. The program's sources are put together in app/entry/; a
// test hands a register of its own over a database and a preference file of its own.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanta {

class CompanyBooks;
class DriveSyncService;
class PreferenceStore;

class CompanyRegister {
  public:
    virtual ~CompanyRegister() = default;

    // The companies to list, each folder brought into step with `prefs` first, in folder order.
    virtual QCoro::Task<QStringList> companyIds(PreferenceStore& prefs) = 0;
    // The identifiers of every company folder. RAISES DataError when the root cannot be read.
    virtual QStringList folderIds() = 0;
    // The identifier a new company takes. RAISES DataError when the root cannot be read.
    virtual QString nextCompanyId(const PreferenceStore& prefs) = 0;
    // Removes the company's folder whole. RAISES DataError, with the folder untouched, when it
    // cannot be moved.
    virtual void deleteCompany(const QString& companyId, PreferenceStore& prefs) = 0;

    // The company's window lock: taken here (true when held afterwards), given back, held here,
    // or held by another window.
    virtual bool acquireLock(const QString& companyId) = 0;
    virtual void releaseLock(const QString& companyId) = 0;
    virtual bool lockHeldHere(const QString& companyId) = 0;
    virtual bool openElsewhere(const QString& companyId) = 0;

    // The window's selected company (empty when none), and its change (empty: none).
    virtual QString selectedCompany() = 0;
    virtual void selectCompany(const QString& companyId) = 0;

    // Told while an open of a company's file builds its missing ledger indexes: how many are
    // built of how many. An empty handler stops the reports.
    using PreparingBooks = std::function<void(int built, int missing)>;
    virtual void reportPreparingBooks(PreparingBooks handler) = 0;
};

struct ControlPanelSources {
    // Both must outlive every state they are handed to.
    CompanyBooks* books = nullptr;
    CompanyRegister* companies = nullptr;
    std::function<PreferenceStore&()> prefs;
    std::function<DriveSyncService&()> drive;
};

}  // namespace orvanta
