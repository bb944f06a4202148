/*
 * Hands web addresses and files to the desktop's default handlers and starts a calculator program.
 * The answer tells whether the hand-over or start succeeded, not what the other program did
 * afterwards.
 */
#include "launcher_plugin.h"

#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "plugin_support.h"

namespace orvanta::plugins {

void registerLauncherPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, {
        {"openWebAddress", [](const Json& args) -> Json {
            // StrictMode marks a malformed address as invalid instead of repairing it, so the
            // isValid() test below can refuse it.
            const QUrl url(QString::fromStdString(args.at("url").get<std::string>()),
                           QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // Only web addresses and mail links go to the browser; anything else is refused.
            if (!url.isValid() ||
                (scheme != QStringLiteral("https") && scheme != QStringLiteral("http") &&
                 scheme != QStringLiteral("mailto")))
                throw PluginError{"bad-url", "not a web address"};
            return QDesktopServices::openUrl(url);
        }},
        {"openInDefaultProgram", [](const Json& args) -> Json {
            const QString path = QString::fromStdString(args.at("path").get<std::string>());
            // fromLocalFile() takes the text as a plain path, so a "#" in a file name stays part
            // of the name.
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }},
        {"openCalculator", [](const Json& args) -> Json {
            // The program is the deployment's own setting, started directly (no shell).
#ifdef Q_OS_WIN
            const QString program = QStringLiteral("calc.exe");
#else
            const QString program =
                QString::fromStdString(args.value("program", std::string("gnome-calculator")));
#endif
            if (program.isEmpty()) return false;
            // The detached process keeps running after this application exits.
            return QProcess::startDetached(program, {});
        }},
    });
}

}  // namespace orvanta::plugins
