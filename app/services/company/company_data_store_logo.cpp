/*
 * Keeps a company's logo as a file in the company's folder, with the company's logo path
 * preference pointing at it. _syncLogo reconciles the two: a logo found in the folder wins over
 * the preference, and a preference that names a file elsewhere has that file copied in by
 * adoptLogo. logoTarget works out the name such a copy gets and changes nothing on disk. adoptLogo
 * logs a failure and answers with the source path, so its callers compare paths to see whether
 * anything moved.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "company_data_store.h"
#include "company_data_store_detail.h"
#include "utils/data_error.h"

namespace orvanta {

using namespace company_detail;

namespace {
const QStringList kLogoExtensions = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("webp"),
                                     QStringLiteral("bmp"),  QStringLiteral("gif")};

// Folders compared as Windows compares them: letter case and the kind of separator do not count.
QString windowsForm(QString path) {
    // "C:\Books\OVCOMP001\" becomes "c:/books/ovcomp001"; a lone "/" keeps its separator.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.toLower();
}

QString logoPathKey(const QString& companyId) {
    return companyId + QStringLiteral("_logo_path");
}
}  // namespace

std::optional<QString> CompanyDataStore::_logoFile(const QString& companyId) {
    const QDir folder(folderPath(companyId));
    if (!folder.exists()) return std::nullopt;
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        // "LOGO.PNG" matches; "logo.old.png" does not, as its complete base name is "logo.old".
        if (entry.completeBaseName().toLower() == QLatin1String("logo") &&
            kLogoExtensions.contains(entry.suffix().toLower()))
            return entry.absoluteFilePath();
    }
    return std::nullopt;
}

void CompanyDataStore::_syncLogo(const QString& companyId, PreferenceStore& prefs) {
    const QString key = logoPathKey(companyId);
    const QString current = prefs.get(key).toString();
    if (const std::optional<QString> logo = _logoFile(companyId)) {
        if (current != *logo) prefs.setString(key, *logo);
        return;
    }
    if (current.isEmpty()) return;
    if (QFileInfo::exists(current)) {
        // The same path comes back when the copy failed or the file already lies in the folder
        // under another name; the preference then stays as it is.
        const QString adopted = adoptLogo(companyId, current);
        if (adopted != current) prefs.setString(key, adopted);
    } else {
        prefs.remove(key);
    }
}

QString CompanyDataStore::logoTarget(const QString& companyId, const QString& sourcePath) {
    const QFileInfo source(sourcePath);
    if (!source.exists()) return sourcePath;
    const QString folder = QFileInfo(folderPath(companyId)).absoluteFilePath();
    if (windowsForm(source.absolutePath()) == windowsForm(folder)) return sourcePath;
    const QString extension = source.suffix().toLower();
    // The name must be one _logoFile finds: "Photo.JPG" gives "logo.jpg", while "photo.tiff" gives
    // "logo.png" with its bytes unconverted.
    return QDir(folder).filePath(kLogoExtensions.contains(extension)
                                     ? QStringLiteral("logo.") + extension
                                     : QStringLiteral("logo.png"));
}

QString CompanyDataStore::adoptLogo(const QString& companyId, const QString& sourcePath) {
    try {
        const QFileInfo source(sourcePath);
        if (!source.exists()) return sourcePath;
        const QString folder = QFileInfo(folderPath(companyId)).absoluteFilePath();
        if (windowsForm(source.absolutePath()) == windowsForm(folder)) return sourcePath;

        if (!QDir().mkpath(folder))
            throw DataError(QStringLiteral("Cannot create the company folder ") + folder);
        // An old logo may have another extension than the new one; left beside it, _logoFile could
        // return either, since its listing is unsorted.
        if (const std::optional<QString> old = _logoFile(companyId)) {
            if (!QFile::remove(*old)) throw DataError(QStringLiteral("Cannot delete ") + *old);
        }
        const QString target = logoTarget(companyId, sourcePath);
        // _logoFile names one file only, so a second logo can still hold the target name, and
        // QFile::copy does not overwrite.
        if (QFile::exists(target) && !QFile::remove(target))
            throw DataError(QStringLiteral("Cannot replace ") + target);
        if (!QFile::copy(sourcePath, target))
            throw DataError(QStringLiteral("Cannot copy ") + sourcePath + QStringLiteral(" to ") +
                            target);
        return target;
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("CompanyDataStore.adoptLogo error: ") + messageOf(e));
        return sourcePath;
    }
}

}  // namespace orvanta
