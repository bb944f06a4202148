#pragma once
// A fake HTTP server (the fake drive of a benchmark) in a process of its own, forked before
// the benchmark starts its first thread: the benchmark's peak memory (VmHWM) and its CPU
// column then hold the program's own work only, and the fake's copies of the bytes it takes
// or hands out lie in the other process. The fake's processor time and peak are read from
// /proc for the benchmark's counters.
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtNetwork/QTcpSocket>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fakes/fake_http_server.h"

namespace orvanta::bench {

class ApartServer {
  public:
    // Forks. The child makes its own QCoreApplication and FakeHttpServer (recording no
    // requests), calls `setUp` with the server, and answers until the parent ends; the parent
    // returns once the child listens. Call it before the benchmark's QCoreApplication.
    ApartServer(int argc, char** argv, const std::function<void(test::FakeHttpServer&)>& setUp) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) std::abort();
        pid_ = fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(pipeEnds[0]);
            QCoreApplication app(argc, argv);
            test::FakeHttpServer server;
            server.setRecording(false);
            setUp(server);
            const quint16 port = server.port();
            if (write(pipeEnds[1], &port, sizeof port) != sizeof port) _exit(1);
            close(pipeEnds[1]);
            app.exec();
            _exit(0);
        }
        close(pipeEnds[1]);
        if (read(pipeEnds[0], &port_, sizeof port_) != sizeof port_) std::abort();
        close(pipeEnds[0]);
    }
    ~ApartServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    ApartServer(const ApartServer&) = delete;
    ApartServer& operator=(const ApartServer&) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }

    // A request to the server from the benchmark's thread, waited for (a bench's own control
    // request, such as clearing the fake's files between runs). Whether it was answered.
    bool ask(const QByteArray& path) const {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
        if (!socket.waitForConnected(30000)) return false;
        socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer.startsWith("HTTP/1.1 200");
    }

    // The server process's processor time so far (user and system), in milliseconds.
    double cpuMs() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
        double user = 0, system = 0;
        fields >> user >> system;
        return (user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    // The server process's peak resident memory (VmHWM), in MiB.
    double peakMiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

  private:
    pid_t pid_ = -1;
    quint16 port_ = 0;
};

}  // namespace orvanta::bench
