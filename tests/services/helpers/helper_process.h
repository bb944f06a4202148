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
        process_.waitForStarted(kPatienceMs);
    }
    ~HelperProcess() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kPatienceMs)) process_.kill();
        process_.waitForFinished(kPatienceMs);
    }

    // The next line the helper prints, without its line end. Waits for the line itself, however
    // slowly a loaded machine starts the helper; empty when the helper ended without printing
    // one, or printed nothing for `waitMs` (a helper that hangs).
    QString readLine(int waitMs = kPatienceMs) {
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning) return {};
            if (!process_.waitForReadyRead(waitMs) && process_.state() != QProcess::NotRunning)
                return {};
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Every line the helper printed and nobody read yet, once it has ended.
    QStringList remainingLines() {
        process_.waitForFinished(kPatienceMs);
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
        process_.waitForFinished(kPatienceMs);
    }
    bool finishedCleanly() {
        process_.closeWriteChannel();
        return process_.waitForFinished(kPatienceMs) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

private:
    // How long a helper may take to start, answer or end before the test gives up on it: far
    // above what a loaded machine needs, below the test's own time limit.
    static constexpr int kPatienceMs = 180000;
    QProcess process_;
};

}  // namespace orvanta::test
