#include "company_window_lock.h"

#include <QtCore/QDir>

#include <map>

#include "file_lock.h"
#include "services/paths/company_folders.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {
std::unique_ptr<FileLock>& windowSlot() {
    static std::unique_ptr<FileLock> slot;
    return slot;
}

// Lower-cased company identifier -> the lock this process holds.
std::map<QString, std::unique_ptr<FileLock>>& _held() {
    static std::map<QString, std::unique_ptr<FileLock>> held;
    return held;
}

QString companyBaseName(const QString& key) {
    return QStringLiteral("company_") + key;
}
}  // namespace

QString CompanyWindowLock::_dir() {
    const QString dir = QDir(CompanyFolders::root()).filePath(QStringLiteral(".locks"));
    if (!QDir().mkpath(dir)) throw DataError(QStringLiteral("Cannot create folder ") + dir);
    return dir;
}

std::unique_ptr<FileLock> CompanyWindowLock::_tryLock(const QString& baseName) {
    // A name that would lead out of the lock folder is a file that cannot be opened.
    if (baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\')) ||
        baseName.contains(QChar(0)))
        return nullptr;
    QString dir;
    try {
        dir = _dir();
    } catch (const DataError&) {
        return nullptr;
    }
    return FileLock::tryLock(QDir(dir).filePath(baseName + QStringLiteral(".lock")));
}

bool CompanyWindowLock::acquireWindowSlot() {
    if (windowSlot()) return true;
    for (int n = 1; n <= 4; ++n) {
        if (auto lock = _tryLock(QStringLiteral("window_") + QString::number(n))) {
            windowSlot() = std::move(lock);
            return true;
        }
    }
    return false;
}

bool CompanyWindowLock::acquire(const QString& companyId) {
    const QString key = companyId.toLower();
    if (_held().count(key)) return true;
    auto lock = _tryLock(companyBaseName(key));
    if (!lock) return false;
    _held()[key] = std::move(lock);
    return true;
}

void CompanyWindowLock::release(const QString& companyId) {
    if (companyId.isNull()) return;
    _held().erase(companyId.toLower());  // the handle unlocks and closes as it goes
}

bool CompanyWindowLock::isHeldHere(const QString& companyId) {
    return !companyId.isNull() && _held().count(companyId.toLower()) > 0;
}

bool CompanyWindowLock::isOpenElsewhere(const QString& companyId) {
    const QString key = companyId.toLower();
    if (_held().count(key)) return false;
    // Taking the lock for an instant: dropping the handle gives it up at once.
    return _tryLock(companyBaseName(key)) == nullptr;
}

void CompanyWindowLock::resetForTests() {
    _held().clear();
    windowSlot().reset();
}

}  // namespace orvanta
