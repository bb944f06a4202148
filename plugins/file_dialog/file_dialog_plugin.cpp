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
    // The dialog is modal to the window but does not block the call: it is opened with open()
    // and the answer goes out when it closes.
    installAsyncChannel(
        registrar, [registrar](const std::string& m, const Json& args, engine::ReplyFn reply) {
            const QString title = QString::fromStdString(args.value("title", std::string()));
            const QString dir = QString::fromStdString(args.value("startFolder", std::string()));
            const QString filters = filterText(args.value("filters", Json::array()));
            auto* dialog = new QFileDialog(engine::viewWidget(registrar), title, dir, filters);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            if (m == "chooseFileToOpen") {
                dialog->setFileMode(QFileDialog::ExistingFile);
                dialog->setAcceptMode(QFileDialog::AcceptOpen);
            } else if (m == "chooseFileToSave") {
                dialog->setFileMode(QFileDialog::AnyFile);
                dialog->setAcceptMode(QFileDialog::AcceptSave);
                const QString suggested =
                    QString::fromStdString(args.value("proposedName", std::string()));
                if (!suggested.isEmpty()) dialog->selectFile(suggested);
            } else if (m == "chooseFolder") {
                dialog->setFileMode(QFileDialog::Directory);
                dialog->setOption(QFileDialog::ShowDirsOnly);
            } else {
                delete dialog;
                throw notImplemented();
            }
            QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reply](int result) {
                const QStringList chosen = dialog->selectedFiles();
                if (result != QDialog::Accepted || chosen.isEmpty() || chosen.front().isEmpty())
                    return reply(replyOf(nullptr));
                reply(replyOf(chosen.front().toStdString()));
            });
            dialog->open();
        });
}

}  // namespace orvanta::plugins
