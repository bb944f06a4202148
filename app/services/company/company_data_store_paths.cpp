#include <QtCore/QDir>
#include <QtCore/QFile>

#include "company_data_store.h"
#include "services/data_error.h"
#include "services/paths/desktop_paths.h"

namespace orvanta {

namespace {
QString& rememberedRoot() {
    static QString root;
    return root;
}

bool probeWritable(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    QFile probe(QDir(folder).filePath(QStringLiteral(".write_test")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = probe.write("ok") == 2;
    probe.close();
    probe.remove();
    return ok;
}
}  // namespace

QString CompanyDataStore::root() {
    if (!rememberedRoot().isEmpty()) return rememberedRoot();
    const QString normal = QDir(DesktopPaths::systemDrive()).filePath(QStringLiteral("Orvanta/DATA"));
    if (probeWritable(normal)) {
        rememberedRoot() = normal;
        return normal;
    }
    const QString fallback =
        QDir(DesktopPaths::applicationSupportFolder()).filePath(QStringLiteral("DATA"));
    if (!QDir().mkpath(fallback))
        throw DataError(QStringLiteral("Cannot create the data folder ") + fallback);
    rememberedRoot() = fallback;
    return fallback;
}

QString CompanyDataStore::folderPath(const QString& companyId) {
    return QDir(root()).filePath(companyId);
}

QString CompanyDataStore::dbPath(const QString& companyId) {
    const QString folder = folderPath(companyId);
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("Cannot create the company folder ") + folder);
    return QDir(folder).filePath(QStringLiteral("company.db"));
}

void CompanyDataStore::resetForTests() { rememberedRoot().clear(); }

}  // namespace orvanta
