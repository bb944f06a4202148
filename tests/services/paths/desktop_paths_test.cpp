/*
 * Checks where the program puts its data folders and how older folders are copied into them, using
 * real files under a temporary root. A test lays out folders and the SystemDrive variable, runs
 * DesktopPaths::init(), _copyIfFresh() or DesktopDataMigration::run(), then compares the files on
 * disk and the messages logged through Qt. The path, company and preference classes keep
 * process-wide state, so the fixture resets all three around each test. A reset in the middle of a
 * test stands for a new program start. One test also launches the real program, named by
 * ORVANTA_EXE, and reads its output.
 */
#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <functional>

#include "fakes/temp_dir.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/paths/desktop_data_migration.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;

namespace {

// A Qt message handler is a plain function without a context pointer, so the captured texts live
// in a static list that SetUp empties.
QStringList& messages() {
    static QStringList list;
    return list;
}

// Keeps the text and prints nothing, which is why tests that expect silence put the joined list
// into their failure message. The message type is dropped, so a debug line counts as much as a
// warning.
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    messages() << msg;
}

// Creates missing parent folders and overwrites an existing file. ASSERT_TRUE needs a void
// function and returns from this helper only: the calling test records the failure and goes on.
void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing file reads as empty, just like an empty one, so a comparison with a non-empty text
// also proves that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists what a write probe left behind. Without QDir::Hidden, names that begin with a dot would be
// skipped on Unix and the list would be empty even with a probe still there.
QStringList probesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".write_test*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class DesktopPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come before the handler is installed, so nothing they log counts against the
        // test about to run.
        reset();
        messages().clear();
        previous_ = qInstallMessageHandler(collect);
    }
    void TearDown() override {
        // The previous handler goes back first, so messages from the final resets reach the normal
        // output and not the list.
        qInstallMessageHandler(previous_);
        reset();
    }
    // Drops what this process remembers and leaves the files on disk, which is what lets a test
    // play a second start over the same folders.
    static void reset() {
        DesktopPaths::resetForTests();
        CompanyDataStore::resetForTests();
        PreferenceStore::resetForTests();
    }
    // Joins the matching messages; an empty result means that none had the prefix.
    QString messagesStartingWith(const QString& prefix) const {
        QString found;
        for (const QString& m : messages())
            if (m.startsWith(prefix)) found += m;
        return found;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // the temporary root is alive.
    test::TempDataRoot temp_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

// Without SystemDrive the books go to the user's home on Linux, never to the top of the file
// system (Windows keeps C:).
TEST_F(DesktopPathsTest, WithoutSystemDriveTheProductFolderIsInTheHomeFolder) {
    test::ScopedEnv env;
    env.unset("SystemDrive");
    const QString home = temp_.file(QStringLiteral("home"));
    // These three paths are asked for before init(), so they must not depend on it.
    EXPECT_EQ(DesktopPaths::productFolder(), home + QStringLiteral("/Orvanta"));
    EXPECT_EQ(DesktopPaths::systemFolder(), home + QStringLiteral("/Orvanta/SYSTEM"));
    EXPECT_EQ(DesktopPaths::normalDataRoot(), home + QStringLiteral("/Orvanta/DATA"));
    DesktopPaths::init();
    EXPECT_EQ(CompanyDataStore::root(), home + QStringLiteral("/Orvanta/DATA"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
}

// Earlier runs without SystemDrive kept the books in the platform folder's DATA; its company
// folders are copied into the data root, with each database's write-ahead log, once: while that
// root holds no company yet, and never again after, also when the user has since deleted them
// all and starts the program again.
TEST_F(DesktopPathsTest, BooksLeftInThePlatformFolderComeIntoAFreshDataRootOnce) {
    test::ScopedEnv env;
    env.unset("SystemDrive");
    // The program's own platform folder, named as the program names itself.
    struct ProgramNames {
        // Members are initialised before the constructor body runs, so app and org hold the old
        // names by the time the body sets the new ones.
        const QString app = QCoreApplication::applicationName();
        const QString org = QCoreApplication::organizationName();
        ProgramNames() {
            QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
            QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));
        }
        // Restores the names also when a failed ASSERT leaves the test early.
        ~ProgramNames() {
            QCoreApplication::setApplicationName(app);
            QCoreApplication::setOrganizationName(org);
        }
    } const names;
    const QString platform = DesktopPaths::platformSupportFolder();
    const QString books = platform + QStringLiteral("/DATA");
    writeFile(books + QStringLiteral("/OVCOMP001/company.db"), "db");
    writeFile(books + QStringLiteral("/OVCOMP001/company.db-wal"), "wal");
    writeFile(books + QStringLiteral("/OVCOMP001/settings.json"), "{}");
    writeFile(books + QStringLiteral("/OVCOMP002/company.db"), "db2");
    // Not company folders: left where they are.
    writeFile(books + QStringLiteral("/notes.txt"), "n");
    // A subfolder without a company.db, so a copy that took every subfolder would be caught below.
    writeFile(books + QStringLiteral("/scratch/report.pdf"), "pdf");

    DesktopPaths::init();
    const QString root = CompanyDataStore::root();
    EXPECT_EQ(root, DesktopPaths::normalDataRoot());
    EXPECT_EQ(readFile(root + QStringLiteral("/OVCOMP001/company.db")), QByteArray("db"));
    EXPECT_EQ(readFile(root + QStringLiteral("/OVCOMP001/company.db-wal")), QByteArray("wal"));
    EXPECT_EQ(readFile(root + QStringLiteral("/OVCOMP001/settings.json")), QByteArray("{}"));
    EXPECT_EQ(readFile(root + QStringLiteral("/OVCOMP002/company.db")), QByteArray("db2"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/scratch")));
    // The books go to the data root only, never into SYSTEM.
    EXPECT_FALSE(QFileInfo::exists(DesktopPaths::systemFolder() + QStringLiteral("/DATA")));
    // The old books stay where they were; a later start copies nothing over the root's.
    EXPECT_TRUE(QFileInfo::exists(books + QStringLiteral("/OVCOMP001/company.db")));
    // The text now differs from the old "db", so a second copy over the root would show.
    writeFile(root + QStringLiteral("/OVCOMP001/company.db"), "newer");
    reset();
    DesktopPaths::init();
    EXPECT_EQ(readFile(CompanyDataStore::root() + QStringLiteral("/OVCOMP001/company.db")),
              QByteArray("newer"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();

    // The user deletes both companies; the program starts again and they stay deleted.
    reset();
    // Asserted, because the later checks that the folders are missing would mean nothing if the
    // deletion had failed.
    for (const char* company : {"/OVCOMP001", "/OVCOMP002"})
        ASSERT_TRUE(QDir(root + QString::fromLatin1(company)).removeRecursively());
    // The child starts from this process's environment as it is now, with two variables added.
    QProcessEnvironment programEnv = QProcessEnvironment::systemEnvironment();
    const QString runtime = temp_.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // A runtime folder has to belong to its owner alone; Qt complains about wider permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    programEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Turns on the debug lines of the startup category, which the wait below listens to.
    programEnv.insert(QStringLiteral("QT_LOGGING_RULES"),
                      QStringLiteral("orvanta.startup.debug=true"));
    QProcess program;
    program.setProcessEnvironment(programEnv);
    // Qt logs to standard error by default, so both channels are merged for readAll() to see those
    // lines.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(qEnvironmentVariable("ORVANTA_EXE"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QString said;
    QElapsedTimer clock;
    clock.start();
    // Ends at the marker, after 60 seconds or when the program exits. The output is gathered in
    // one string because the marker may arrive split over two reads, and the short 200 ms wait
    // lets the clock and the process state be checked in between.
    while (!said.contains(QStringLiteral("entry gate:")) && clock.elapsed() < 60000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        said += QString::fromUtf8(program.readAll());
    }
    // The program is asked to quit, killed if it is still there after ten seconds, and waited for
    // again, so the folders are examined once it has stopped writing.
    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
    program.waitForFinished(5000);
    // Without the marker the start may have ended early, and the missing folders would prove
    // nothing.
    ASSERT_TRUE(said.contains(QStringLiteral("entry gate:"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/OVCOMP001")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/OVCOMP002")));
    // The source was still there to copy from, so it was not its absence that kept the companies
    // deleted.
    EXPECT_TRUE(QFileInfo::exists(books + QStringLiteral("/OVCOMP001/company.db")));
}

// A database is copied with its write-ahead log (and shared-memory file) or not at all: a
// company.db without its -wal would lose every save since the last checkpoint, and a -wal
// beside another company.db would be replayed into it.
TEST_F(DesktopPathsTest, FolderCopiesKeepEachDatabaseWithItsLog) {
    const QString from = temp_.file(QStringLiteral("from"));
    const QString to = temp_.file(QStringLiteral("to"));
    // A and C are expected in full at the target, so the failure in B must not spoil its
    // neighbours.
    for (const char* company : {"A", "B", "C"}) {
        const QString folder = from + QLatin1Char('/') + QString::fromLatin1(company);
        writeFile(folder + QStringLiteral("/company.db"), "db");
        writeFile(folder + QStringLiteral("/company.db-wal"), "wal");
        writeFile(folder + QStringLiteral("/company.db-shm"), "shm");
    }
    writeFile(from + QStringLiteral("/D/company.db"), "db without log");
    // B's database cannot be written at the target; D's target holds a log of older books.
    QDir().mkpath(to + QStringLiteral("/B/company.db"));
    writeFile(to + QStringLiteral("/D/company.db-wal"), "stale");

    // The target already holds folders for B and D and the copy still runs: what stops it is a
    // store file, as the test of the two store files below shows.
    DesktopPaths::_copyIfFresh(from, to);

    for (const char* name : {"company.db", "company.db-wal", "company.db-shm"}) {
        SCOPED_TRACE(name);
        const QString n = QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(QFileInfo(to + QStringLiteral("/A") + n).isFile());
        EXPECT_TRUE(QFileInfo(to + QStringLiteral("/C") + n).isFile());
        // In B the name company.db exists at the target as the folder made above, so only the two
        // log files can be checked for absence.
        if (n != QStringLiteral("/company.db")) {
            EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/B") + n));
        }
    }
    EXPECT_EQ(readFile(to + QStringLiteral("/A/company.db-wal")), QByteArray("wal"));
    EXPECT_EQ(readFile(to + QStringLiteral("/D/company.db")), QByteArray("db without log"));
    // D has no log at the source, so nothing overwrites the stale one; the copy has to remove it.
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/D/company.db-wal")));
}

TEST_F(DesktopPathsTest, RootRuleUsesTheDriveWhenWritableElseThePlatformFolder) {
    struct Case {
        const char* name;
        // Prepares the temporary folder and returns the value of SystemDrive.
        std::function<QString(const QString& tmp)> drive;
        // Selects the group of checks below: true expects the drive's folders, false the platform
        // folder.
        bool writable;
    };
    // The first case names a drive folder that does not exist yet, so init() has to create the
    // whole path. The other two place a regular file in the path, which stops folder creation for
    // any user, while missing write permission would not stop root.
    const Case cases[] = {
        {"writable drive",
         [](const QString& tmp) -> QString { return tmp + QStringLiteral("/drive"); }, true},
        {"drive is a regular file",
         [](const QString& tmp) -> QString {
             writeFile(tmp + QStringLiteral("/plain"));
             return tmp + QStringLiteral("/plain");
         },
         false},
        {"product folder is a regular file",
         [](const QString& tmp) -> QString {
             writeFile(tmp + QStringLiteral("/d2/Orvanta"));
             return tmp + QStringLiteral("/d2");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, and the reset after it drops paths remembered from the case
        // before.
        test::TempDataRoot temp;
        reset();
        messages().clear();
        test::ScopedEnv env;
        env.set("SystemDrive", c.drive(temp.path()).toUtf8());
        const QString platform = DesktopPaths::platformSupportFolder();
        // Stops the test before it writes into a folder outside the temporary root.
        ASSERT_TRUE(platform.startsWith(temp.path()));
        writeFile(platform + QStringLiteral("/app_data/state_master.csv"), "old");

        DesktopPaths::init();
        const QString root = CompanyDataStore::root();

        const QString product = DesktopPaths::productFolder();
        if (c.writable) {
            EXPECT_EQ(DesktopPaths::systemFolder(), product + QStringLiteral("/SYSTEM"));
            EXPECT_EQ(DesktopPaths::applicationSupportFolder(), DesktopPaths::systemFolder());
            EXPECT_EQ(root, product + QStringLiteral("/DATA"));
            EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
            // permissions() also reports the rights of the current user as separate flags. The
            // mask keeps just the nine owner, group and other bits, so the comparison means
            // exactly rwx for the owner and nothing for the rest.
            const QFile::Permissions everyone =
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                QFile::ExeOther;
            EXPECT_EQ(QFileInfo(product).permissions() & everyone,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            EXPECT_TRUE(probesIn(DesktopPaths::systemFolder()).isEmpty());
            EXPECT_TRUE(probesIn(root).isEmpty());
            // The platform folder was copied into the fresh SYSTEM folder.
            EXPECT_EQ(readFile(DesktopPaths::systemFolder() +
                               QStringLiteral("/app_data/state_master.csv")),
                      QByteArray("old"));
            EXPECT_TRUE(
                PreferenceStore::instance().filePath().startsWith(DesktopPaths::systemFolder()));
        } else {
            EXPECT_EQ(DesktopPaths::applicationSupportFolder(), platform);
            EXPECT_EQ(root, platform + QStringLiteral("/DATA"));
            EXPECT_TRUE(QFileInfo(root).isDir());
            // Falling back must not be silent: the user's data lands in another place than usual.
            EXPECT_FALSE(messagesStartingWith(QStringLiteral("DesktopPaths error: ")).isEmpty());
            EXPECT_TRUE(PreferenceStore::instance().filePath().startsWith(platform));
        }
        // The store opened above lies under this case's temp, which is destroyed at the end of the
        // pass, so the store is dropped first.
        PreferenceStore::resetForTests();
    }
}

TEST_F(DesktopPathsTest, DataRootIsProbedOncePerProcessAndToleratesAnotherWindowsProbe) {
    const QString normal = DesktopPaths::normalDataRoot();
    // What another window's probe of the same name would leave for a moment.
    QDir().mkpath(normal + QStringLiteral("/.write_test"));
    // The name is taken by a folder, so no file of that name can be created; the probe must still
    // judge the root writable.
    EXPECT_EQ(CompanyDataStore::root(), normal);

    // Were the root probed again it could not be written and would fall back.
    QDir(normal).removeRecursively();
    writeFile(normal);
    // A regular file now stands at the root's path and nothing can be created below it, so getting
    // the same path back shows that the first answer was kept.
    EXPECT_EQ(CompanyDataStore::root(), normal);
}

TEST_F(DesktopPathsTest, CompanyPathsKeepTheIdentifierAndOnlyDbPathCreatesTheFolder) {
    // The mixed case shows that the identifier is used as given, without changing it to capitals.
    const QString folder = CompanyDataStore::folderPath(QStringLiteral("OvComp007"));
    EXPECT_EQ(folder, CompanyDataStore::root() + QStringLiteral("/OvComp007"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(CompanyDataStore::dbPath(QStringLiteral("OvComp007")),
              folder + QStringLiteral("/company.db"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // An empty name or "." would mean the data root itself and ".." its parent, while the rest
    // contain a separator. The backslash is refused on Linux too, though it separates folders only
    // on Windows.
    for (const char* bad : {"", ".", "..", "../OVCOMP001", "a/b", "a\\b"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CompanyDataStore::folderPath(QString::fromLatin1(bad)), DataError);
        EXPECT_THROW(CompanyDataStore::dbPath(QString::fromLatin1(bad)), DataError);
    }
}

TEST_F(DesktopPathsTest, CopyIntoSystemOnlyWhileItHoldsNeitherStoreFile) {
    struct Case {
        const char* name;
        const char* alreadyThere;  // a file in the target before the copy, or null
        bool copies;
    };
    // In the second case notes.txt holds "x" beforehand and must read "new" afterwards. In the
    // last two, one store file alone has to block the entire copy.
    const Case cases[] = {
        {"fresh target", nullptr, true},
        {"unrelated file is replaced", "notes.txt", true},
        {"preference store present", PreferenceStore::kFileName, false},
        {"secure store alone present", DesktopPaths::kSecureStoreFileName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataRoot temp;
        const QString from = temp.file(QStringLiteral("from"));
        const QString to = temp.file(QStringLiteral("to"));
        writeFile(from + QStringLiteral("/notes.txt"), "new");
        // The source covers a hidden file, a nested folder, an empty folder and a symbolic link,
        // each of which a simple listing of files could miss or treat wrongly.
        writeFile(from + QStringLiteral("/.hidden"), "h");
        writeFile(from + QStringLiteral("/app_data/deep/hsn_sac.csv"), "csv");
        QDir().mkpath(from + QStringLiteral("/empty"));
        QFile::link(from + QStringLiteral("/notes.txt"), from + QStringLiteral("/link"));
        if (c.alreadyThere) writeFile(to + QLatin1Char('/') + QString::fromLatin1(c.alreadyThere));

        DesktopPaths::_copyIfFresh(from, to);

        // Comparing with c.copies checks both directions: the file arrives when a copy is due and
        // stays away when it is not.
        EXPECT_EQ(readFile(to + QStringLiteral("/notes.txt")) == "new", c.copies);
        EXPECT_EQ(QFileInfo::exists(to + QStringLiteral("/.hidden")), c.copies);
        EXPECT_EQ(readFile(to + QStringLiteral("/app_data/deep/hsn_sac.csv")) == "csv", c.copies);
        EXPECT_EQ(QFileInfo(to + QStringLiteral("/empty")).isDir(), c.copies);
        // exists() follows a link and is false for one whose target is missing, so isSymLink() is
        // asked as well. Links are left out whether or not the rest is copied.
        EXPECT_FALSE(QFileInfo(to + QStringLiteral("/link")).exists() ||
                     QFileInfo(to + QStringLiteral("/link")).isSymLink());
    }
    // A missing source is no error and must not leave an empty target folder behind.
    test::TempDataRoot temp;
    EXPECT_NO_THROW(DesktopPaths::_copyIfFresh(temp.file(QStringLiteral("missing")),
                                               temp.file(QStringLiteral("to"))));
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("to"))));
}

TEST_F(DesktopPathsTest, MigrationCopiesTheOldestFolderOnlyIntoAMissingOrEmptyFolder) {
    // Only the organisation folder is exchanged, here Org for OrvantaSoft; the base path and the
    // last part, App, stay.
    EXPECT_EQ(DesktopDataMigration::oldSupportFolder(QStringLiteral("/h/.local/share/Org/App")),
              QStringLiteral("/h/.local/share/OrvantaSoft/App"));

    enum class Current { Missing, Empty, HoldsHiddenFile };
    struct Case {
        const char* name;
        bool oldExists;
        Current current;
        bool copies;
    };
    const Case cases[] = {
        {"no oldest folder", false, Current::Missing, false},
        {"into a missing folder", true, Current::Missing, true},
        {"into an empty folder", true, Current::Empty, true},
        {"into a folder that holds an entry", true, Current::HoldsHiddenFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataRoot temp;
        reset();
        // Worked out again after the reset, so it lies under this case's root; the ASSERT confirms
        // that before anything is written.
        const QString current = DesktopPaths::applicationSupportFolder();
        ASSERT_TRUE(current.startsWith(temp.path()));
        const QString old = DesktopDataMigration::oldSupportFolder(current);
        if (c.oldExists) {
            writeFile(old + QStringLiteral("/orvanta_preferences.db"), "prefs");
            writeFile(old + QStringLiteral("/app_data/unit_master.csv"), "units");
        }
        if (c.current == Current::Empty) QDir().mkpath(current);
        // The entry is hidden on purpose: a listing without hidden files would take this folder
        // for empty and copy into it.
        if (c.current == Current::HoldsHiddenFile) writeFile(current + QStringLiteral("/.keep"));

        DesktopDataMigration::run();

        EXPECT_EQ(readFile(current + QStringLiteral("/orvanta_preferences.db")) == "prefs",
                  c.copies);
        EXPECT_EQ(readFile(current + QStringLiteral("/app_data/unit_master.csv")) == "units",
                  c.copies);
        // With nothing to copy, the run must not even create the current folder.
        if (!c.oldExists) {
            EXPECT_FALSE(QFileInfo::exists(current));
        }
        // Leaving a filled folder alone, or finding no old one, is a normal result and logs no
        // error.
        EXPECT_TRUE(messagesStartingWith(QStringLiteral("DesktopDataMigration error: ")).isEmpty());
    }
}
