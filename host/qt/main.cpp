// The desktop host on Linux: the same steps as the Windows entry, on Qt.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "argument_text.h"
#include "host_geometry.h"
#include "host_window.h"

int main(int argc, char** argv) {
    // Steps 1 and 2 of the Windows entry (console, COM) have no counterpart here: output already
    // reaches the terminal.
    // The web-view plug-in's engine shares OpenGL contexts with the window; Qt needs that said
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));

    std::vector<std::string> raw(argv, argv + argc);
    auto project = orvanta::engine::EngineProject::fromDataFolder(
        QCoreApplication::applicationDirPath().toStdString(), "data");
    project.arguments = orvanta::host::collectArguments(
        raw, [](const std::string& a) { return orvanta::host::validUtf8OrEmpty(a); });

    int exitCode = 0;
    {
        orvanta::host::HostWindow window(project);
        if (!window.open(QString::fromUtf8(orvanta::host::kWindowTitle),
                         static_cast<int>(orvanta::host::kStartX),
                         static_cast<int>(orvanta::host::kStartY),
                         static_cast<int>(orvanta::host::kStartWidth),
                         static_cast<int>(orvanta::host::kStartHeight))) {
            exitCode = 1;
        } else {
            QApplication::setQuitOnLastWindowClosed(true);
            QApplication::exec();
            exitCode = 0;
        }
    }
    return exitCode;
}
