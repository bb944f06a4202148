#pragma once
// Runs orvanta_data_root_helper (see data_root_helper.cpp) as a separate window process on the
// data root of the current environment.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <csignal>
#include <memory>

#include <signal.h>

namespace orvanta::test {

class HelperProcess {
public:
    explicit HelperProcess(const QStringList& args) {
        const QString exe = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
                                .filePath(QStringLiteral("tests/orvanta_data_root_helper"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(exe, args);
        process_.waitForStarted(10000);
    }
    ~HelperProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(10000);
    }

    // The next line the helper prints, without its line end; empty when none came within
    // `waitMs` of quiet.
    QString readLine(int waitMs = 20000) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(waitMs)) return {};
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Every line the helper printed and nobody read yet, once it has ended.
    QStringList remainingLines() {
        process_.waitForFinished(10000);
        QStringList lines;
        for (const QByteArray& l : process_.readAll().split('\n'))
            if (!l.trimmed().isEmpty()) lines << QString::fromUtf8(l).trimmed();
        return lines;
    }
    void write(const QByteArray& line) {
        process_.write(line);
        process_.waitForBytesWritten();
    }
    // Ends the helper the way a crash would: no clean-up of its own runs.
    void killHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    bool finishedCleanly() {
        process_.closeWriteChannel();
        return process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

}  // namespace orvanta::test
