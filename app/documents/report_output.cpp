/*
 * Keeps the output kind of the running report on a stack of linked entries, and carries out the
 * save-and-open step. An entry puts itself in front when made and restores the one before it when
 * destroyed, so reading the kind needs only the front entry.
 */
#include "documents/report_output.h"

#include <QtCore/QDebug>
#include <QtCore/QSaveFile>

#include "platform/message_channel.h"
#include "utils/data_error.h"

namespace orvanta {

// Print leaves the switch and shares the final return with values outside the enumeration.
QString reportOutputText(ReportOutput kind) {
    switch (kind) {
        case ReportOutput::pdf:
            return QStringLiteral("ReportOutput.pdf");
        case ReportOutput::excel:
            return QStringLiteral("ReportOutput.excel");
        case ReportOutput::print:
            break;
    }
    return QStringLiteral("ReportOutput.print");
}

// Returns the pointer by reference so that entries can rewrite it. It is one plain static for the
// process, so entries belong on one thread.
ReportOutputScope::Entry*& ReportOutputScope::innermost() {
    static Entry* top = nullptr;
    return top;
}

ReportOutputScope::Entry::Entry(std::shared_ptr<const State> state)
    : state_(std::move(state)), previous_(innermost()) {
    innermost() = this;
}

// Correct only if later entries have ended already: with B made inside A, B's end puts A back.
ReportOutputScope::Entry::~Entry() {
    innermost() = previous_;
}

ReportOutput ReportOutputScope::current() {
    const Entry* top = innermost();
    return top && top->state_ ? top->state_->kind : ReportOutput::print;
}

namespace {
// Built outside the coroutine: GCC cannot keep brace-initialised literals in a coroutine frame.
Json saveDialogArgs(const QString& suggestedName, const QString& typeLabel,
                    const QString& extension) {
    return {{"proposedName", suggestedName.toStdString()},
            {"filters", Json::array({{{"name", typeLabel.toStdString()},
                                      {"extensions", Json::array({extension.toStdString()})}}})}};
}
Json pathArgs(const QString& path) {
    return {{"path", path.toStdString()}};
}
}  // namespace

// The arguments are taken by value because the coroutine outlives the call while the dialog is
// open.
QCoro::Task<> ReportOutputScope::saveAndOpen(QByteArray bytes, QString extension, QString typeLabel,
                                             QString suggestedName) {
    const Json args = saveDialogArgs(suggestedName, typeLabel, extension);
    const ChannelResult chosen = co_await MessageChannel(QStringLiteral("file_dialog"))
                                     .call(QStringLiteral("chooseFileToSave"), args);
    if (!chosen.ok)
        throw DataError(QStringLiteral("The save dialog failed: ") + chosen.errorMessage);
    if (!chosen.value.is_string()) co_return;  // cancelled
    QString path = QString::fromStdString(chosen.value.get<std::string>());
    if (path.isEmpty()) co_return;
    // "Report.PDF" stays as it is, "report.v2" becomes "report.v2.pdf". Only the path is lowered,
    // so `extension` must come in lower case.
    if (!path.toLower().endsWith(QLatin1Char('.') + extension))
        path += QLatin1Char('.') + extension;

    QSaveFile file(path);
    // The target changes only at commit(); if an earlier step fails, a file already there remains
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
                        file.errorString());

    const ChannelResult opened = co_await MessageChannel(QStringLiteral("launcher"))
                                     .call(QStringLiteral("openInDefaultProgram"), pathArgs(path));
    // The file is saved by now, so this failure is logged and not raised.
    if (!opened.ok)
        qDebug().noquote() << "ReportOutputScope: could not open" << path << opened.errorMessage;
}

}  // namespace orvanta
