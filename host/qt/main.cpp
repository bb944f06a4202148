// The desktop host on Linux: the same steps as the Windows entry, on Qt.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "argument_text.h"
#include "guarded_application.h"
#include "host_geometry.h"
#include "host_window.h"

int main(int argc, char** argv) {
    // Steps 1 and 2 of the Windows entry (console, COM) have no counterpart here: output already
    // reaches the terminal.
    // The web-view plug-in's engine shares OpenGL contexts with the window; Qt needs that said
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Every argument belongs to the application: Qt is given the program's name only, so that
    // words such as "-reverse" or "-platform" neither change the program nor go missing. Qt's
    // own settings come from the environment (QT_QPA_PLATFORM and the like).
    std::vector<std::string> raw(argv, argv + argc);
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    orvanta::host::GuardedApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));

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
            // 1 when the engine could not draw the first frame; 0 after the window closed.
            exitCode = QApplication::exec();
        }
    }
    return exitCode;
}
