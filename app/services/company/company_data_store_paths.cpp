#include <QtCore/QDir>

#include "company_data_store.h"
#include "utils/data_error.h"
#include "services/paths/desktop_paths.h"

namespace orvanta {

namespace {
QString& rememberedRoot() {
    static QString root;
    return root;
}

// Identifiers also come from folder listings and settings files; one holding a separator or
// naming "." or ".." would lead out of the data root.
void checkFolderName(const QString& companyId) {
    if (companyId.isEmpty() || companyId == QStringLiteral(".") ||
        companyId == QStringLiteral("..") || companyId.contains(QLatin1Char('/')) ||
        companyId.contains(QLatin1Char('\\')) || companyId.contains(QChar(0)))
        throw DataError(QStringLiteral("Invalid company identifier: ") + companyId);
}
}  // namespace

QString CompanyDataStore::root() {
    if (!rememberedRoot().isEmpty()) return rememberedRoot();
    const QString normal = DesktopPaths::normalDataRoot();
    try {
        DesktopPaths::createFolder(normal);
        DesktopPaths::probeWrite(normal);
        rememberedRoot() = normal;
        return normal;
    } catch (const DataError&) {
        // Falls back without a message: the fallback below is the answer.
    }
    const QString fallback =
        QDir(DesktopPaths::applicationSupportFolder()).filePath(QStringLiteral("DATA"));
    if (!QDir().mkpath(fallback))
        throw DataError(QStringLiteral("Cannot create the data folder ") + fallback);
    rememberedRoot() = fallback;
    return fallback;
}

QString CompanyDataStore::folderPath(const QString& companyId) {
    checkFolderName(companyId);
    return QDir(root()).filePath(companyId);
}

QString CompanyDataStore::dbPath(const QString& companyId) {
    const QString folder = folderPath(companyId);
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("Cannot create the company folder ") + folder);
    return QDir(folder).filePath(QStringLiteral("company.db"));
}

void CompanyDataStore::resetForTests() {
    rememberedRoot().clear();
    setSplitCopyHookForTests({});
}

}  // namespace orvanta
