/*
 * Gives a database test its own temporary folder and keeps process-wide service state from passing
 * between tests. DbTestEnv resets the services, makes an assets folder under its temporary root,
 * points AppDataStore at it and copies the named CSV fixtures in; its destructor resets the
 * services again. It has to be built before the code under test opens a database or reads master
 * data. DebugCapture stands apart: it takes over Qt's message handler for its lifetime, so a test
 * can check what was printed.
 */
#pragma once
// A fresh data root, application-support folder and assets folder per test, with the small
// master-data fixtures of tests/fixtures/company_db as the shipped files.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include "fakes/temp_dir.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

namespace orvanta::test {

class DbTestEnv {
public:
    explicit DbTestEnv(const QStringList& fixtures = {QStringLiteral("hsn_sac.csv"),
                                                      QStringLiteral("state_master.csv")}) {
        // root_ is constructed before this body runs, so the reset happens with the new folder
        // already in place.
        resetServices();
        QDir().mkpath(root_.file(QStringLiteral("assets_root/assets/data")));
        AppDataStore::setAssetsFolder(root_.file(QStringLiteral("assets_root")));
        const QString source = qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                               QStringLiteral("/tests/fixtures/company_db/");
        for (const QString& name : fixtures) QFile::copy(source + name, dataFile(name));
    }
    ~DbTestEnv() {
        // root_ is destroyed after this body, so the services are reset while the folder still
        // exists.
        resetServices();
        AppDataStore::setAssetsFolder(QString());
    }
    DbTestEnv(const DbTestEnv&) = delete;
    DbTestEnv& operator=(const DbTestEnv&) = delete;

    QString dataFile(const QString& name) const {
        return root_.file(QStringLiteral("assets_root/assets/data/") + name);
    }
    void writeDataFile(const QString& name, const QByteArray& bytes) const {
        QFile f(dataFile(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    void removeDataFile(const QString& name) const { QFile::remove(dataFile(name)); }
    QString path(const QString& relative) const { return root_.file(relative); }

private:
    static void resetServices() {
        DatabaseHelper::resetForTests();
        CompanyDataStore::resetForTests();
        DesktopPaths::resetForTests();
        PreferenceStore::resetForTests();
        StateAlphaCodeMapper::resetForTests();
    }
    TempDataRoot root_;
};

// Collects what goes to the debug output while it lives.
class DebugCapture {
public:
    DebugCapture() {
        store().clear();
        previous_ = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture() { qInstallMessageHandler(previous_); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const QStringList& lines() const { return store(); }
    bool has(const QString& prefix) const {
        for (const QString& line : store())
            if (line.startsWith(prefix)) return true;
        return false;
    }

private:
    // A message handler is a plain function pointer with no object behind it, so the lines live in
    // one static list shared by all captures. The constructor clears it for that reason.
    static QStringList& store() {
        static QStringList lines;
        return lines;
    }
    // Severity and context are dropped, and nothing is passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        store() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

}  // namespace orvanta::test
