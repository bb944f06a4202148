/*
 * Forwards the store's root, folder and database paths to CompanyFolders, so both classes give the
 * same answer.
 */
#include "company_data_store.h"
#include "services/paths/company_folders.h"

namespace orvanta {

QString CompanyDataStore::root() { return CompanyFolders::root(); }

QString CompanyDataStore::folderPath(const QString& companyId) {
    return CompanyFolders::folderPath(companyId);
}

QString CompanyDataStore::dbPath(const QString& companyId) {
    return CompanyFolders::dbPath(companyId);
}

// Also replaces the split-copy hook with an empty one.
void CompanyDataStore::resetForTests() {
    CompanyFolders::forgetRoot();
    setSplitCopyHookForTests({});
}

}  // namespace orvanta
