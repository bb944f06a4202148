// The real program, several processes on one data root. Each process reports its start-up on the
// "orvanta.startup" diagnostics; the test reads those lines.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <memory>
#include <vector>

#include "fakes/temp_dir.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;

namespace {

// Starts the real program in child processes and follows each one through the text it prints.
// AppProcess owns one child and gathers its output in a log that only grows; waitFor() fills that
// log and the tests search it. StartupProcess first prepares an environment with a private runtime
// folder, which the processes of one test share. A test puts its preference or setup.ini in place
// before it starts a process, since the two meet only through files and environment.
class AppProcess {
  public:
    AppProcess(const QString& exe, const QProcessEnvironment& env) {
        process_.setProcessEnvironment(env);
        // readAll() in waitFor() reads a single channel, so standard error, where Qt logging
        // normally goes, has to be merged into standard output.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(exe, {});
    }
    ~AppProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        // The child gets 5 seconds to end by itself before it is killed. The last wait lets a
        // killed child finish before the QProcess member is destroyed.
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    // True once the output holds `text`; false when it has not come within the time.
    bool waitFor(const QString& text, int ms = 120000) {
        QElapsedTimer clock;
        clock.start();
        // Text that arrived earlier counts, so asking for a line already printed returns at once.
        // Each round blocks for up to 100 ms, so the limit can be overrun by about that much.
        while (!log_.contains(text)) {
            if (clock.elapsed() > ms) return false;
            process_.waitForReadyRead(100);
            log_ += QString::fromUtf8(process_.readAll());
            // A child that has ended or could not be started prints nothing more, so this gives up
            // without using the rest of the time.
            if (process_.state() == QProcess::NotRunning && !log_.contains(text)) return false;
        }
        return true;
    }
    // Everything said so far, after waiting `ms` for more.
    const QString& settle(int ms) {
        // The marker is text the program is not expected to print, so the wait runs its full time,
        // or ends early if the child exits.
        waitFor(QStringLiteral("\x01never\x01"), ms);
        return log_;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    const QString& log() const { return log_; }

  private:
    QProcess process_;
    QString log_;
};

class StartupProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString runtime = temp_.file(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // The XDG rules want a runtime directory that only its owner can use.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env_.insert(QStringLiteral("QT_LOGGING_RULES"),
                    QStringLiteral("orvanta.startup.debug=true"));
        // On a display (xvfb-run) the windows are real X windows.
        if (env_.contains(QStringLiteral("DISPLAY")))
            env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        exe_ = qEnvironmentVariable("ORVANTA_EXE");
        // A fatal failure in SetUp() keeps the test body from running, so no process is started
        // with an empty path.
        ASSERT_FALSE(exe_.isEmpty());
    }
    void TearDown() override {
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    // A preference as an earlier run left it in the SYSTEM folder.
    void storePreference(const QString& key, const QString& value) {
        DesktopPaths::init();
        PreferenceStore::instance().setString(key, value);
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    // A copy of the program in its own folder (sharing the data folder), to put a setup.ini
    // beside it.
    QString programCopy() {
        const QString bin = temp_.file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString copy = QDir(bin).filePath(QStringLiteral("orvanta"));
        // A second call in the same test finds the copy and returns the same path; QFile::copy()
        // does not overwrite.
        if (!QFile::exists(copy)) {
            EXPECT_TRUE(QFile::copy(exe_, copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const QString data =
                QDir(QFileInfo(exe_).absolutePath()).filePath(QStringLiteral("data"));
            // The link target is absolute, because a relative one would be resolved from the
            // folder of the link.
            EXPECT_TRUE(QFile::link(data, QDir(bin).filePath(QStringLiteral("data"))));
        }
        return copy;
    }

    test::TempDataRoot temp_;
    QProcessEnvironment env_;
    QString exe_;
};

const QString kTerms = QStringLiteral("entry gate: terms screen");
const QString kShell = QStringLiteral("entry gate: home shell");
const QString kNoSlot = QStringLiteral("no free window slot");

}  // namespace

TEST_F(StartupProcess, FourWindowsStartAndTheFifthOnlyShowsTheTooManyWindowsPage) {
    storePreference(QStringLiteral("app_language"), QStringLiteral("hi"));
    std::vector<std::unique_ptr<AppProcess>> windows;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // The earlier windows stay in the vector and keep running, so the fifth process starts
        // beside four live ones.
        windows.push_back(std::make_unique<AppProcess>(exe_, env_));
        ASSERT_TRUE(windows.back()->waitFor(kTerms)) << windows.back()->log().toStdString();
        const QString& log = windows.back()->log();
        EXPECT_LT(log.indexOf(QStringLiteral("language hi")),
                  log.indexOf(QStringLiteral("step 14")))
            << "the stored language is in force before the first screen";
    }

    AppProcess fifth(exe_, env_);
    ASSERT_TRUE(fifth.waitFor(kNoSlot)) << fifth.log().toStdString();
    // Watches for another 1.5 seconds, so that a later step printed after the refusal would still
    // be caught.
    const QString& log = fifth.settle(1500);
    EXPECT_TRUE(fifth.running()) << "the page stays until the user closes it";
    for (const char* later : {"step 7", "step 8", "step 9", "language", "step 14", "entry gate"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(later))) << later << "\n"
                                                               << log.toStdString();
}

TEST_F(StartupProcess, SetupIniDecidesWhetherTheTermsShow) {
    const QString program = programCopy();
    {
        SCOPED_TRACE("no setup.ini: the terms on every start");
        for (int run = 0; run < 2; ++run) {
            AppProcess app(program, env_);
            EXPECT_TRUE(app.waitFor(kTerms)) << app.log().toStdString();
        }
    }
    QFile ini(QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral("setup.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("termsaccepted=1\nlanguage=hi\n");
    // Closing flushes the text to disk before the program starts and reads it.
    ini.close();
    {
        SCOPED_TRACE("termsaccepted=1: straight to the shell, in the chosen language");
        AppProcess app(program, env_);
        ASSERT_TRUE(app.waitFor(kShell)) << app.log().toStdString();
        EXPECT_TRUE(app.log().contains(QStringLiteral("language hi")));
    }
}
