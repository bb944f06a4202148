#include "widgets/pages/replace_file_dialog.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "language/app_strings.h"
#include "widgets/pages/dialog_wait.h"

namespace orvanta {

QCoro::Task<bool> askReplaceFile(QPointer<QWidget> parent, QString fileName) {
    if (!parent) co_return false;
    auto* box = new QMessageBox(
        QMessageBox::Question, uiText("file_replace_title"),
        AppStrings::template_(QStringLiteral("file_replace_body_template"),
                              {{QStringLiteral("file"), fileName}}),
        QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("replaceFileDialog"));
    QPushButton* keep = box->addButton(uiButtonText("file_replace_keep"), QMessageBox::RejectRole);
    QPushButton* replace =
        box->addButton(uiButtonText("file_replace_yes"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("keepFileButton"));
    replace->setObjectName(QStringLiteral("replaceFileButton"));
    // Enter and Escape both keep the old file: replacing it takes a deliberate choice.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    QPointer<QMessageBox> guard(box);
    QPointer<QPushButton> replaceGuard(replace);
    QCoro::Task<int> answering = openAndWait(box);
    co_await std::move(answering);
    const bool replaced = guard && replaceGuard && guard->clickedButton() == replaceGuard.data();
    if (guard) guard->deleteLater();
    co_return replaced;
}

DocumentSaver::ReplaceQuestion replaceFileQuestion(QWidget* parent) {
    QPointer<QWidget> guard(parent);
    return [guard](QString fileName) -> QCoro::Task<bool> {
        QCoro::Task<bool> asking = askReplaceFile(guard, std::move(fileName));
        co_return co_await std::move(asking);
    };
}

}  // namespace orvanta
