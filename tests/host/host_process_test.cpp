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
    ASSERT_TRUE(p.waitForFinished(30000));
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
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("no entry"));
}
