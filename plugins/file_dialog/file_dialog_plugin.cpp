/*
 * Opens file and folder dialogs and answers with the chosen paths once they close. Each method
 * builds a dialog from its arguments with dialogFor(), sets the mode that decides what can be
 * picked, and passes it with the reply to openAndAnswer(). The mode has to be set before that last
 * step, because openAndAnswer() shows the dialog.
 */
#include "file_dialog_plugin.h"

#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>

#include "engine_qt.h"
#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
// [{"name":"PDF","extensions":["pdf"]}] -> "PDF (*.pdf)"
QString filterText(const Json& filters) {
    // Two filters, PDF with pdf and Images with png and jpg, become "PDF (*.pdf);;Images (*.png
    // *.jpg)"; Qt reads ";;" as the break between choices. A filter without a name is labelled
    // "Files", and an empty list gives an empty string, which sets no filter.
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

// What the dialog answers when it is accepted: one path, or every path chosen.
enum class Answer { onePath, paths };

// The dialog is modal to the window but does not block the call: it is opened with open() and
// the answer goes out when it closes.
QFileDialog* dialogFor(engine::PluginRegistrar* registrar, const Json& args) {
    const QString title = QString::fromStdString(args.value("title", std::string()));
    const QString dir = QString::fromStdString(args.value("startFolder", std::string()));
    const QString filters = filterText(args.value("filters", Json::array()));
    auto* dialog = new QFileDialog(engine::viewWidget(registrar), title, dir, filters);
    // Closing deletes the dialog, whatever the outcome. Qt defers that deletion to the event loop,
    // so the finished handler can still read the selection.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

void openAndAnswer(QFileDialog* dialog, Answer answer, engine::ReplyFn reply) {
    // The captures are copies because this function has returned by the time the user closes the
    // dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer, reply](int result) {
        QStringList chosen = dialog->selectedFiles();
        // Empty names are dropped first, so an accepted dialog that holds nothing else answers
        // null, just as a cancelled one does.
        chosen.removeAll(QString());
        if (result != QDialog::Accepted || chosen.isEmpty()) return reply(replyOf(nullptr));
        if (answer == Answer::onePath) return reply(replyOf(chosen.front().toStdString()));
        Json paths = Json::array();
        for (const QString& path : chosen) paths.push_back(path.toStdString());
        reply(replyOf(paths));
    });
    dialog->open();
}
}  // namespace

void registerFileDialogPlugin(engine::PluginRegistrar* registrar) {
    installAsyncChannel(
        registrar,
        {
            {"chooseFileToOpen",
             [registrar](const Json& args, engine::ReplyFn reply) {
                 QFileDialog* dialog = dialogFor(registrar, args);
                 dialog->setFileMode(QFileDialog::ExistingFile);
                 dialog->setAcceptMode(QFileDialog::AcceptOpen);
                 openAndAnswer(dialog, Answer::onePath, std::move(reply));
             }},
            {"chooseFilesToOpen",
             [registrar](const Json& args, engine::ReplyFn reply) {
                 QFileDialog* dialog = dialogFor(registrar, args);
                 dialog->setFileMode(QFileDialog::ExistingFiles);
                 dialog->setAcceptMode(QFileDialog::AcceptOpen);
                 openAndAnswer(dialog, Answer::paths, std::move(reply));
             }},
            {"chooseFileToSave",
             [registrar](const Json& args, engine::ReplyFn reply) {
                 QFileDialog* dialog = dialogFor(registrar, args);
                 // AnyFile accepts a name that does not exist yet, which saving a new file needs.
                 dialog->setFileMode(QFileDialog::AnyFile);
                 dialog->setAcceptMode(QFileDialog::AcceptSave);
                 const QString suggested =
                     QString::fromStdString(args.value("proposedName", std::string()));
                 if (!suggested.isEmpty()) dialog->selectFile(suggested);
                 openAndAnswer(dialog, Answer::onePath, std::move(reply));
             }},
            {"chooseFolder",
             [registrar](const Json& args, engine::ReplyFn reply) {
                 QFileDialog* dialog = dialogFor(registrar, args);
                 dialog->setFileMode(QFileDialog::Directory);
                 dialog->setOption(QFileDialog::ShowDirsOnly);
                 openAndAnswer(dialog, Answer::onePath, std::move(reply));
             }},
        });
}

}  // namespace orvanta::plugins
