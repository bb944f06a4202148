#include <QtCore/QFileInfo>
// The real executable: without its application library it shows no window and exits 1.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

TEST(HostProcess, ExitsWithOneWhenTheApplicationLibraryIsMissing) {
    const QString exe = qEnvironmentVariable("ORVANTA_EXE");
    ASSERT_FALSE(exe.isEmpty());
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("orvanta"));
    ASSERT_TRUE(QFile::copy(exe, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("data"));

    QProcess p;
    p.start(copy, {});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot load application library"));
}

TEST(HostProcess, ExitsWithOneWhenTheLibraryHasNoEntry) {
    const QString exe = qEnvironmentVariable("ORVANTA_EXE");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("orvanta"));
    ASSERT_TRUE(QFile::copy(exe, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    // A real shared library that is not ours: it loads but has no application entry.
    const QString foreign = QFileInfo(exe).dir().filePath(QStringLiteral("liborvanta_engine.so"));
    ASSERT_TRUE(QFile::copy(foreign, dir.filePath(QStringLiteral("data/app.so"))));

    QProcess p;
    p.start(copy, {});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("no entry"));
}

namespace {

// A copy of the executable in a folder of its own, with the probe application as its data/app.so
// (tests/fakes/probe_app_entry.cpp) in the mode `mode`.
struct ProbeRun {
    QTemporaryDir dir;
    QProcess process;
    QString stderrText;

    bool run(const QString& mode, const QStringList& arguments) {
        const QString exe = qEnvironmentVariable("ORVANTA_EXE");
        const QString copy = dir.filePath(QStringLiteral("orvanta"));
        if (!QFile::copy(exe, copy)) return false;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString probe = qEnvironmentVariable("ORVANTA_BUILD_DIR") +
                              QStringLiteral("/tests/probe_app_data/app.so");
        if (!QFile::copy(probe, dir.filePath(QStringLiteral("data/app.so")))) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANTA_PROBE_APP"), mode);
        env.insert(QStringLiteral("ORVANTA_PROBE_REPORT"), reportPath());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        process.setProcessEnvironment(env);
        process.start(copy, arguments);
        if (!process.waitForFinished(60000)) return false;
        stderrText = QString::fromUtf8(process.readAllStandardError());
        return true;
    }
    QString reportPath() const { return dir.filePath(QStringLiteral("report.txt")); }
    QStringList stderrLines() const {
        return stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

}  // namespace

// Words that Qt would take as its own options reach the application as given, and change
// nothing of the interface (Qt's settings come from the environment only).
TEST(HostProcess, HandsEveryArgumentToTheApplicationAndQtTakesNone) {
    const QStringList arguments = {
        QStringLiteral("-reverse"), QStringLiteral("-platform"), QStringLiteral("nowhere"),
        QStringLiteral("-style"),   QStringLiteral("nostyle"),   QStringLiteral("--"),
        QStringLiteral("plain"),    QStringLiteral("-qwindowgeometry"), QStringLiteral("1x1")};
    ProbeRun probe;
    ASSERT_TRUE(probe.run(QStringLiteral("report"), arguments)) << probe.stderrText.toStdString();
    EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit) << probe.stderrText.toStdString();
    QFile report(probe.reportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << probe.stderrText.toStdString();
    const QStringList lines =
        QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, arguments + QStringList{QStringLiteral("left-to-right")});
}

// An application that fails by throwing, in its entry or while its first frame is drawn, ends
// the process as a missing entry does: exit code 1, no window, one line on stderr.
TEST(HostProcess, AnExceptionFromTheEntryOrTheFirstFrameExitsWithOne) {
    for (const char* mode : {"throw-entry", "throw-paint"}) {
        SCOPED_TRACE(mode);
        ProbeRun probe;
        ASSERT_TRUE(probe.run(QString::fromLatin1(mode), {}));
        EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit)
            << probe.stderrText.toStdString();
        EXPECT_EQ(probe.process.exitCode(), 1) << probe.stderrText.toStdString();
        ASSERT_EQ(probe.stderrLines().size(), 1) << probe.stderrText.toStdString();
        EXPECT_TRUE(probe.stderrLines().front().startsWith(QStringLiteral("Orvanta: ")))
            << probe.stderrText.toStdString();
    }
}

// An exception from a handler of a key (or an edit it makes) is caught where the event is
// delivered: one line on the debug output, and the program goes on with its window.
TEST(HostProcess, AnExceptionFromAKeyHandlerIsWrittenDownAndTheProgramGoesOn) {
    ProbeRun probe;
    ASSERT_TRUE(probe.run(QStringLiteral("throw-key"), {}));
    EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit) << probe.stderrText.toStdString();
    EXPECT_EQ(probe.process.exitCode(), 7) << probe.stderrText.toStdString();
    EXPECT_TRUE(probe.stderrLines().contains(
        QStringLiteral("Event handler error: the probe's key handler gave up")))
        << probe.stderrText.toStdString();
}
