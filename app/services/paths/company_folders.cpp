/*
 * Settles where company databases live and turns company identifiers into paths there. root()
 * tries the normal location, falls back to the support folder, and keeps the answer in a static
 * that ids(), folderPath() and dbPath() reach through it. A support folder changed after that
 * first answer has no effect until forgetRoot() clears it.
 */
#include "company_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

#include "services/paths/desktop_paths.h"
#include "utils/data_error.h"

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

QString CompanyFolders::root() {
    if (!rememberedRoot().isEmpty()) return rememberedRoot();
    const QString normal = DesktopPaths::normalDataRoot();
    try {
        // An existing folder passes the creation step even when it is read-only, so the probe
        // write is what decides.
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
    // Stored only once the folder exists, so a throw above leaves the root undecided and the next
    // call tries both places again.
    rememberedRoot() = fallback;
    return fallback;
}

QStringList CompanyFolders::ids() {
    const QDir rootDir(root());
    QStringList ids;
    for (const QString& name :
         rootDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (QFileInfo(rootDir.filePath(name) + QStringLiteral("/company.db")).isFile()) ids << name;
    }
    // Names that differ only in case compare equal, and the stable sort leaves those in listing
    // order.
    std::stable_sort(ids.begin(), ids.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return ids;
}

QString CompanyFolders::folderPath(const QString& companyId) {
    checkFolderName(companyId);
    return QDir(root()).filePath(companyId);
}

QString CompanyFolders::dbPath(const QString& companyId) {
    const QString folder = folderPath(companyId);
    // Succeeds for an existing folder too, so repeated calls are harmless; ids() lists the folder
    // only once company.db is a file in it.
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("Cannot create the company folder ") + folder);
    return QDir(folder).filePath(QStringLiteral("company.db"));
}

void CompanyFolders::forgetRoot() { rememberedRoot().clear(); }

}  // namespace orvanta
