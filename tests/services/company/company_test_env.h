/*
 * Gives a test company folders of its own and puts process-wide state back when it ends. The
 * DbTestEnv member is built before the constructor body and destroyed after the destructor body,
 * so the window lock and the clock are reset while it still exists. The helpers take their paths
 * from CompanyDataStore, so a folder made by one is found by the others under the same identifier.
 */
#pragma once
// A fresh data root with SYSTEM set up, the preference store and every process-wide service of
// the company data store reset, and small ways to lay out company folders.
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <qcoro/qcorotask.h>

#include <memory>

#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/locks/company_window_lock.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/json.h"

namespace orvanta::test {

// Keep one alive at a time, since building or destroying another resets state that both share.
class CompanyTestEnv {
  public:
    CompanyTestEnv() {
        CompanyWindowLock::resetForTests();
        DesktopPaths::init();
    }
    ~CompanyTestEnv() {
        CompanyWindowLock::resetForTests();
        Clock::reset();
    }
    CompanyTestEnv(const CompanyTestEnv&) = delete;
    CompanyTestEnv& operator=(const CompanyTestEnv&) = delete;

    PreferenceStore& prefs() { return PreferenceStore::instance(); }

    // A company folder whose database (schema 40) holds one `companies` row `rowId` (none when
    // empty), closed again.
    void makeCompany(const QString& folderId, const QString& rowId = QString(),
                     const QString& name = QStringLiteral("Company")) {
        auto db = DatabaseHelper::instance().openDatabase(CompanyDataStore::dbPath(folderId));
        // rowId may differ from folderId, which gives a folder whose company row carries another
        // identifier.
        if (!rowId.isEmpty())
            db->execute(QStringLiteral("INSERT INTO companies (id, name, pan, tan_no) "
                                       "VALUES (?, ?, 'AAAPA1234A', '')"),
                        {rowId, name});
        db->close();
    }
    // A connection apart from the one DatabaseHelper hands out; the caller owns it.
    std::unique_ptr<SqliteDatabase> open(const QString& folderId) {
        return std::make_unique<SqliteDatabase>(CompanyDataStore::dbPath(folderId));
    }

    QString file(const QString& folderId, const QString& name) {
        return QDir(CompanyDataStore::folderPath(folderId)).filePath(name);
    }
    // Creates missing parent folders and replaces what the file held.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A file that cannot be opened reads the same as an empty one.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The final false keeps parse() from throwing when the file is missing or malformed.
    Json settings(const QString& folderId) {
        const QByteArray bytes = read(file(folderId, QStringLiteral("settings.json")));
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    }

    // Blocks until the coroutine has finished, so tests can use it as a plain call.
    QStringList list() { return QCoro::waitFor(CompanyDataStore::companyIds(prefs())); }

  private:
    DbTestEnv db_;
};

}  // namespace orvanta::test
