#include "file_dialog_plugin.h"

#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>

#include "engine_qt.h"
#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
// [{"name":"PDF","extensions":["pdf"]}] -> "PDF (*.pdf)"
QString filterText(const Json& filters) {
    QStringList parts;
    if (filters.is_array()) {
        for (const auto& f : filters) {
            QStringList exts;
            for (const auto& e : f.value("extensions", Json::array()))
                exts << QStringLiteral("*.") + QString::fromStdString(e.get<std::string>());
            parts << QString::fromStdString(f.value("name", std::string("Files"))) +
                         QStringLiteral(" (") + exts.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
    }
    return parts.join(QStringLiteral(";;"));
}
}  // namespace

void registerFileDialogPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [registrar](const std::string& m, const Json& args) -> Json {
        QWidget* parent = engine::viewWidget(registrar);
        const QString title = QString::fromStdString(args.value("title", std::string()));
        const QString dir = QString::fromStdString(args.value("initialDirectory", std::string()));
        const QString filters = filterText(args.value("filters", Json::array()));
        QString chosen;
        if (m == "openFile") {
            chosen = QFileDialog::getOpenFileName(parent, title, dir, filters);
        } else if (m == "saveFile") {
            QString suggested = QString::fromStdString(args.value("suggestedName", std::string()));
            if (!dir.isEmpty()) suggested = dir + QLatin1Char('/') + suggested;
            chosen = QFileDialog::getSaveFileName(parent, title, suggested, filters);
        } else if (m == "pickDirectory") {
            chosen = QFileDialog::getExistingDirectory(parent, title, dir);
        } else {
            throw notImplemented();
        }
        if (chosen.isEmpty()) return nullptr;
        return chosen.toStdString();
    });
}

}  // namespace orvanta::plugins
