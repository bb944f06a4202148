/*
 * Adapts the services behind the company folders, window locks and selected company to the
 * interface the control panel works against. The adapter keeps no state of its own, so a lock or
 * selection made through it is the one the services report elsewhere in the program. The table
 * holds plain pointers to the adapter and the books, and getters for the rest.
 */
#include "entry/program_control_panel_sources.h"

#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/db/company_books.h"
#include "services/db/database_helper.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

namespace {

// The companies of the data root, and DatabaseHelper's selection.
class DataRootCompanies final : public CompanyRegister {
  public:
    // `prefs` is held by reference across the await, so the store must outlive the returned task.
    QCoro::Task<QStringList> companyIds(PreferenceStore& prefs) override {
        co_return co_await CompanyDataStore::companyIds(prefs);
    }
    QStringList folderIds() override { return CompanyDataStore::folderIds(); }
    QString nextCompanyId(const PreferenceStore& prefs) override {
        return CompanyDataStore::nextCompanyId(prefs);
    }
    void deleteCompany(const QString& companyId, PreferenceStore& prefs) override {
        CompanyDataStore::deleteCompany(companyId, prefs);
    }
    bool acquireLock(const QString& companyId) override {
        return CompanyWindowLock::acquire(companyId);
    }
    void releaseLock(const QString& companyId) override { CompanyWindowLock::release(companyId); }
    bool lockHeldHere(const QString& companyId) override {
        return CompanyWindowLock::isHeldHere(companyId);
    }
    bool openElsewhere(const QString& companyId) override {
        return CompanyWindowLock::isOpenElsewhere(companyId);
    }
    QString selectedCompany() override { return DatabaseHelper::instance().selectedCompany(); }
    void selectCompany(const QString& companyId) override {
        DatabaseHelper::instance().selectCompany(companyId);
    }
    void reportPreparingBooks(PreparingBooks handler) override {
        // An empty handler is passed on as empty. Wrapped in the lambda below, it would count as
        // set with nothing behind it to call.
        if (!handler) {
            DatabaseHelper::instance().setPreparingBooksHandler({});
            return;
        }
        // The closure owns the moved handler, which therefore outlives this call. The leading text
        // argument is dropped: counts of 3 built and 10 missing arrive as handler(3, 10).
        DatabaseHelper::instance().setPreparingBooksHandler(
            [handler = std::move(handler)](const QString&, int built, int missing) {
                handler(built, missing);
            });
    }
};

}  // namespace

const ControlPanelSources& programControlPanelSources() {
    // Static like the table below, which keeps their addresses; locals would leave it dangling
    // after the first return.
    static DatabaseBooks books;
    static DataRootCompanies companies;
    static const ControlPanelSources sources{
        &books,
        &companies,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
        []() -> DriveSyncService& { return DriveSyncService::instance(); },
    };
    return sources;
}

}  // namespace orvanta
