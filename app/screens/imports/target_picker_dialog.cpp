/*
 * Shows a searchable list of targets and hands back the code of the one chosen. ask() opens the
 * dialog, waits for it, collects the answer and restores the focus. Each list row carries its code
 * as user data, with an empty string for "Create new"; both ways of choosing, activating a row and
 * pressing Enter in the search, copy that code to chosen_ before accepting.
 */
#include "screens/imports/target_picker_dialog.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "widgets/pages/dialog_wait.h"

namespace orvanta {

QCoro::Task<std::optional<QString>> TargetPickerDialog::ask(QPointer<QWidget> parent, QString title,
                                                            std::vector<Option> options,
                                                            bool withCreateNew, bool reactivate) {
    if (!parent) co_return std::nullopt;
    auto* picker = new TargetPickerDialog(title, std::move(options), withCreateNew, parent);
    // Deleted once its answer has come: the answer is queued to the dialog itself.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    // Noted before the dialog opens and takes the focus. It is a guarded pointer because the
    // widget may be destroyed during the wait.
    QPointer<QWidget> back = parent->window()->focusWidget();
    // The picker is a child of parent and is deleted with it, so it too may be gone when the wait
    // ends; the answer is then nothing.
    QPointer<TargetPickerDialog> guard(picker);
    auto waiting = openAndWait(picker);
    const int result = co_await std::move(waiting);
    std::optional<QString> chosen;
    if (guard && result == QDialog::Accepted) chosen = guard->chosen();
    if (guard) guard->deleteLater();
    if (back) {
        if (reactivate) back->window()->activateWindow();
        back->setFocus();
    }
    co_return chosen;
}

TargetPickerDialog::TargetPickerDialog(const QString& title, std::vector<Option> options,
                                       bool withCreateNew, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), withCreateNew_(withCreateNew) {
    setObjectName(QStringLiteral("masterImportPicker"));
    setWindowTitle(title);
    resize(460, 460);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    column->addWidget(heading);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("masterImportPickerSearch"));
    search_->setPlaceholderText(uiText("bimp_search"));
    column->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("masterImportPickerList"));
    column->addWidget(list_, 1);
    auto* close = new QPushButton(uiButtonText("close"), this);
    // As an auto-default button, Close could be pressed by Enter, which would cancel the choice.
    close->setAutoDefault(false);
    column->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        chosen_ = item->data(Qt::UserRole).toString();
        accept();
    });
    search_->installEventFilter(this);
    fill();
    search_->setFocus();
}

// Handles keys typed in the search before the line edit sees them. Returning true stops the key
// there, so Enter does not also reach the dialog's default handling. With an empty list both keys
// take their normal course.
bool TargetPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down && list_->count() > 0) {
            list_->setFocus();
            list_->setCurrentRow(0);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->count() > 0) {
            chosen_ = list_->item(0)->data(Qt::UserRole).toString();
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the rows on each change of the search text. Items made with list_ as parent join the
// list and belong to it, so clear() also deletes them.
void TargetPickerDialog::fill() {
    list_->clear();
    const QString needle = search_->text().toLower();
    // Added before the search is applied, so this row stays first whatever is typed.
    if (withCreateNew_) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                         uiText("bimp_create_new"), list_);
        item->setData(Qt::UserRole, QString());
        item->setForeground(QColor(0x1B, 0x5E, 0x20));
    }
    for (const Option& o : options_) {
        // Matches any part of the name regardless of case: "cash" finds "Petty Cash". Codes are
        // not searched.
        if (!needle.isEmpty() && !o.name.toLower().contains(needle)) continue;
        auto* item = new QListWidgetItem(o.name, list_);
        item->setData(Qt::UserRole, o.code);
    }
}

}  // namespace orvanta
