// The account master's sheets: the existing accounts with their actions, and the groups.
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/account/add_account_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/duplicate_name_guard.h"

namespace orvanta {

// Lists the accounts that state_ gives, narrows the list as the user types, and passes the tapped
// row to _showActionOptions. A failed load is logged and no sheet opens. The chosen row leaves the
// dialog through a shared optional, so closing the sheet without a tap leaves it empty and the
// coroutine ends there.
QCoro::Task<> AddAccountScreen::_showExistingAccountsSheet() {
    const ScreenRef self(this);
    std::vector<QVariantMap> rows;
    try {
        rows = co_await state_->existingAccounts();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading existing accounts: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    // The screen may have gone while the rows were loading, and everything below is built as its
    // child. The awaits further down follow the same pattern: test self before touching the screen
    // again.
    if (!self) co_return;
    QPointer<QDialog> d = sheet(this, "existingAccountsSheet", uiText("acc_account_list_title"));
    // Three quarters of the screen's height, but at least 300: a height of 1000 gives 750, while
    // 360 would give 270 and so gets 300.
    d->resize(560, std::max(300, height() * 3 / 4));
    auto* v = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("acc_account_list_title"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    v->addWidget(title);
    auto* search = new QLineEdit(d);
    search->setObjectName(QStringLiteral("accountSearch"));
    search->setPlaceholderText(uiText("acc_search_account_hint"));
    v->addWidget(search);
    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("accountList"));
    v->addWidget(list, 1);
    // Shared by the click handler and this coroutine. The handler belongs to the connection and
    // keeps its own reference, so neither side depends on how long the other lives.
    auto chosen = std::make_shared<std::optional<QVariantMap>>();
    // Holds its own copy of rows, so each change of the text searches the full set again and not
    // the previous result. Clearing the list also deletes the old items with the row maps stored
    // in them.
    const auto fill = [rows, list](const QString& q) {
        list->clear();
        const auto kept = AddAccountState::searchAccounts(rows, q);
        if (kept.empty()) {
            auto* item = new QListWidgetItem(uiText("acc_no_accounts_available"));
            // The placeholder is disabled and can't be selected. It carries no data under
            // Qt::UserRole, which is how the click handler tells it from an account.
            item->setFlags(Qt::NoItemFlags);
            list->addItem(item);
        }
        for (const auto& r : kept) {
            QString sub =
                QStringLiteral("Code: ") + r.value(QStringLiteral("account_code")).toString();
            const QVariant group = r.value(QStringLiteral("group_code"));
            if (group.isValid() && !group.isNull()) sub += QStringLiteral(" | ") + group.toString();
            const QVariant ob = r.value(QStringLiteral("opening_balance"));
            // A null opening counts as 0. A whole figure gets a decimal part, so 1500 shows as
            // 1500.0, while text with a point or an exponent stays as it is.
            QString amount = money::shortestText(ob.isNull() ? 0.0 : ob.toDouble());
            if (!amount.contains(u'.') && !amount.contains(u'e')) amount += QStringLiteral(".0");
            auto* item = new QListWidgetItem(
                QStringLiteral("🏦 ") + r.value(QStringLiteral("name_en")).toString() +
                QStringLiteral("\n") + sub + QStringLiteral("   ₹") + amount);
            // The whole row travels with its item, so a click needs no lookup by position, which
            // would shift with every filter.
            item->setData(Qt::UserRole, r);
            list->addItem(item);
        }
    };
    // textChanged fires only on a change, so the first, unfiltered fill has to be made by hand.
    fill(QString());
    connect(search, &QLineEdit::textChanged, d, fill);
    connect(list, &QListWidget::itemClicked, d, [d, chosen](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole).isValid()) return;
        *chosen = item->data(Qt::UserRole).toMap();
        d->accept();
    });
    co_await runDialog(d);
    // The dialog is a child of the screen and may have been destroyed with it, hence the test.
    // sheet() turns WA_DeleteOnClose off, so closing the dialog doesn't free it.
    if (d) d->deleteLater();
    if (!self || !*chosen) co_return;
    co_await _showActionOptions(**chosen);
}

// Takes the row by value because the coroutine's frame must own it across the awaits. An account
// directly in GRP_BANK_ACCOUNTS gets a notice with just an OK button; the others get edit and
// delete. The test compares the row's own group code and doesn't look at parent groups.
QCoro::Task<> AddAccountScreen::_showActionOptions(QVariantMap row) {
    const ScreenRef self(this);
    if (row.value(QStringLiteral("group_code")).toString() == QStringLiteral("GRP_BANK_ACCOUNTS")) {
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Information, uiText("acc_primary_bank_account_title"),
                            uiText("acc_primary_bank_account_body"), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("primaryBankNotice"));
        box->addButton(uiText("ok"), QMessageBox::AcceptRole);
        co_await runDialog(box);
        if (box) box->deleteLater();
        co_return;
    }
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::NoIcon, row.value(QStringLiteral("name_en")).toString(),
        row.value(QStringLiteral("name_en")).toString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("accountActions"));
    auto* edit = box->addButton(QStringLiteral("✏ ") + uiText("edit"), QMessageBox::AcceptRole);
    auto* del = box->addButton(QStringLiteral("🗑 ") + uiText("delete"), QMessageBox::DestructiveRole);
    del->setStyleSheet(QStringLiteral("color: #C62828;"));
    co_await runDialog(box);
    // The clicked button is read before the box is queued for deletion. If the box is already gone
    // this is null, which equals neither button, so nothing is done. From here on the pointer is
    // compared and not dereferenced.
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self) co_return;
    if (clicked == edit) {
        co_await state_->_startEdit(row);
        // Waits for _startEdit, so the form has taken the account before the guard reloads. guard_
        // may be unset, and the screen may have gone during the edit load.
        if (self && guard_) co_await guard_->reload();
    } else if (clicked == del) {
        const QString code = row.value(QStringLiteral("account_code")).toString();
        co_await _confirmDeleteAccount(code);
    }
}

// Deletes the account only after Yes; any other way of closing the box leaves it alone. The
// message of the result is shown for success and failure alike, with the second argument of notice
// set on failure.
QCoro::Task<> AddAccountScreen::_confirmDeleteAccount(QString code) {
    const ScreenRef self(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, uiText("confirm_delete"),
                        uiText("acc_confirm_delete_account_body"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmDeleteAccount"));
    auto* no = box->addButton(uiText("no"), QMessageBox::RejectRole);
    auto* yes = box->addButton(uiText("yes"), QMessageBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("color: #C62828;"));
    // Makes No the answer to a plain Enter, so a deletion needs a deliberate choice.
    box->setDefaultButton(no);
    co_await runDialog(box);
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self || clicked != yes) co_return;
    const auto result = co_await state_->_deleteAccount(code);
    if (!self) co_return;
    notice(result.message, !result.ok);
    // The guard reloads only when the deletion also reset the form; otherwise the form still holds
    // what it held before.
    if (result.formReset && guard_) co_await guard_->reload();
}

// Shows the custom groups with rename and delete buttons, and a button for adding one. The sheet
// stays open through these actions: each runs as its own coroutine and calls the shared rebuild
// function when it is done. The screen itself is refreshed once, after the sheet closes.
QCoro::Task<> AddAccountScreen::_openManageGroupsSheet() {
    const ScreenRef self(this);
    QPointer<QDialog> d = sheet(this, "manageGroupsSheet", uiText("acc_manage_groups"));
    d->resize(520, 420);
    auto* v = new QVBoxLayout(d);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(uiText("acc_manage_groups"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    auto* close = new QToolButton(d);
    close->setText(QStringLiteral("✕"));
    head->addWidget(title, 1);
    head->addWidget(close);
    v->addLayout(head);
    auto* add = new QPushButton(QStringLiteral("+ ") + uiText("acc_add_new_group"), d);
    add->setObjectName(QStringLiteral("addNewGroupButton"));
    v->addWidget(add);
    auto* heading = new QLabel(uiText("acc_your_custom_groups"), d);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(heading);
    auto* listBox = new QWidget(d);
    auto* lv = new QVBoxLayout(listBox);
    lv->setContentsMargins(0, 0, 0, 0);
    v->addWidget(listBox, 1);
    connect(close, &QToolButton::clicked, d, &QDialog::reject);

    // The function is stored in the object it refers to, so it keeps just a weak pointer to
    // itself; a strong one would form a cycle and the function would never be freed. While it runs
    // it locks that pointer and hands strong copies to the row buttons, whose connections end with
    // the buttons.
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [this, lv, listBox, weak = std::weak_ptr(rebuild), d]() {
        const auto rebuild = weak.lock();
        if (!rebuild) return;
        // Taking an item out of the layout frees neither the item nor its widget, so both are
        // handled here. Widgets go through deleteLater because one of them may be the button whose
        // click led to this rebuild. The stretch at the end has no widget.
        while (auto* item = lv->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const auto custom = state_->customGroups();
        if (custom.empty()) lv->addWidget(new QLabel(uiText("acc_no_custom_groups_found"), listBox));
        for (const auto& g : custom) {
            auto* row = new QWidget(listBox);
            auto* h = new QHBoxLayout(row);
            auto* label = new QLabel(state_->_groupLabel(g) + QStringLiteral("\nCode: ") + g.code +
                                         QStringLiteral(" | Nature: ") + g.nature,
                                     row);
            auto* edit = new QToolButton(row);
            edit->setObjectName(QStringLiteral("editGroup_") + g.code);
            edit->setText(QStringLiteral("✏"));
            auto* del = new QToolButton(row);
            del->setObjectName(QStringLiteral("deleteGroup_") + g.code);
            del->setText(QStringLiteral("🗑"));
            h->addWidget(label, 1);
            h->addWidget(edit);
            h->addWidget(del);
            lv->addWidget(row);
            // The coroutine lambda captures nothing and takes all it needs as parameters.
            // Parameters are copied into the coroutine's frame, while captures would live in the
            // temporary lambda object, which is gone once the first await returns to the event
            // loop.
            connect(edit, &QToolButton::clicked, d, [this, g, rebuild, d]() -> void {
                [](AddAccountScreen* screen, AccountGroupOption g,
                   std::shared_ptr<std::function<void()>> rebuild,
                   QPointer<QDialog> d) -> QCoro::Task<> {
                    const ScreenRef self(screen);
                    QPointer<QDialog> ask = sheet(screen, "editGroupDialog", uiText("acc_edit_group"));
                    auto* f = new QFormLayout(ask);
                    auto* en = new QLineEdit(g.nameEn, ask);
                    auto* hi = new QLineEdit(g.nameHi, ask);
                    f->addRow(uiText("acc_group_name_english"), en);
                    f->addRow(uiText("acc_group_name_hindi"), hi);
                    auto* cancel = new QPushButton(uiText("cancel"), ask);
                    auto* update = new QPushButton(uiText("update"), ask);
                    f->addRow(cancel, update);
                    connect(cancel, &QPushButton::clicked, ask, &QDialog::reject);
                    // A blank English name keeps the dialog open. The Hindi name isn't tested here
                    // and may be blank.
                    connect(update, &QPushButton::clicked, ask, [ask, en] {
                        if (!en->text().trimmed().isEmpty()) ask->accept();
                    });
                    const int r = co_await runDialog(ask);
                    if (!self || !ask || r != QDialog::Accepted) co_return;
                    // Both names are copied before the dialog is queued for deletion, since the
                    // line edits are its children and the rename below waits.
                    const QString nameEn = en->text(), nameHi = hi->text();
                    ask->deleteLater();
                    const auto result = co_await screen->state_->renameGroup(g, nameEn, nameHi);
                    if (!self) co_return;
                    // The manage sheet may have been closed during the rename. Its layout is then
                    // gone, so the list is rebuilt only while d still exists.
                    if (d) (*rebuild)();
                    if (!result.message.isEmpty()) screen->notice(result.message, !result.ok);
                }(this, g, rebuild, d);
            });
            connect(del, &QToolButton::clicked, d, [this, g, rebuild, d]() -> void {
                [](AddAccountScreen* screen, AccountGroupOption g,
                   std::shared_ptr<std::function<void()>> rebuild,
                   QPointer<QDialog> d) -> QCoro::Task<> {
                    const ScreenRef self(screen);
                    // Asks first whether the group may be deleted. A non-empty refusal is shown as
                    // an error and the user never gets to the confirmation.
                    const QString refusal = co_await screen->state_->groupDeleteRefusal(g);
                    if (!self) co_return;
                    if (!refusal.isEmpty()) {
                        screen->notice(refusal, true);
                        co_return;
                    }
                    QPointer<QMessageBox> box = new QMessageBox(
                        QMessageBox::Question, uiText("confirm_delete"),
                        uiText("acc_confirm_delete_group_body"), QMessageBox::NoButton, screen);
                    box->setObjectName(QStringLiteral("confirmDeleteGroup"));
                    box->addButton(uiText("no"), QMessageBox::RejectRole);
                    auto* yes = box->addButton(uiText("acc_yes_delete"), QMessageBox::AcceptRole);
                    yes->setStyleSheet(QStringLiteral("color: #C62828;"));
                    co_await runDialog(box);
                    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
                    if (box) box->deleteLater();
                    if (!self || clicked != yes) co_return;
                    const auto result = co_await screen->state_->deleteGroup(g);
                    if (!self) co_return;
                    if (d) (*rebuild)();
                    if (!result.message.isEmpty()) screen->notice(result.message, !result.ok);
                }(this, g, rebuild, d);
            });
        }
        // Takes up the spare height so that the rows stay together at the top. It is added again
        // on each rebuild because the loop above removes it with the rest.
        lv->addStretch(1);
    };
    (*rebuild)();
    connect(add, &QPushButton::clicked, d, [this, rebuild, d]() -> void {
        [](AddAccountScreen* screen, std::shared_ptr<std::function<void()>> rebuild,
           QPointer<QDialog> d) -> QCoro::Task<> {
            const ScreenRef self(screen);
            co_await screen->_openAddGroupSheet();
            // Rebuilds whether or not a group was added, as _openAddGroupSheet returns no result.
            if (self && d) (*rebuild)();
        }(this, rebuild, d);
    });
    co_await runDialog(d);
    if (d) d->deleteLater();
    if (self) refresh();
}

// Asks for two names and a parent group, and closes only when state_ accepts the new group. On a
// refusal the sheet stays open with the entries intact, so the user can correct them and save
// again.
QCoro::Task<> AddAccountScreen::_openAddGroupSheet() {
    const ScreenRef self(this);
    QPointer<QDialog> d = sheet(this, "addGroupSheet", uiText("acc_add_new_group"));
    auto* v = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("acc_add_new_group"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    v->addWidget(title);
    auto* en = new QLineEdit(d);
    en->setObjectName(QStringLiteral("groupNameEnglish"));
    en->setPlaceholderText(uiText("acc_group_name_english"));
    auto* hi = new QLineEdit(d);
    hi->setObjectName(QStringLiteral("groupNameHindi"));
    hi->setPlaceholderText(uiText("acc_group_name_hindi"));
    auto* parent = new QComboBox(d);
    parent->setObjectName(QStringLiteral("parentGroup"));
    parent->setPlaceholderText(uiText("acc_select_parent_group"));
    for (const auto& g : state_->_groups) parent->addItem(state_->groupDisplayText(g), g.code);
    // Clears the selection, since adding the first item to an empty combo box selects it. The
    // placeholder shows, and the parent has to be chosen on purpose.
    parent->setCurrentIndex(-1);
    v->addWidget(en);
    v->addWidget(hi);
    v->addWidget(new QLabel(uiText("acc_under_any_group"), d));
    v->addWidget(parent);
    auto* saveGroup = new QPushButton(uiText("acc_save_group"), d);
    saveGroup->setObjectName(QStringLiteral("saveGroupButton"));
    v->addWidget(saveGroup);
    connect(saveGroup, &QPushButton::clicked, d, [this, d, en, hi, parent]() -> void {
        [](AddAccountScreen* screen, QPointer<QDialog> d, QLineEdit* en, QLineEdit* hi,
           QComboBox* parent) -> QCoro::Task<> {
            const ScreenRef self(screen);
            // The combo box carries just the code, so the full group is looked up again. With
            // nothing selected the code is empty and, unless a group has an empty code, addGroup
            // gets no parent.
            std::optional<AccountGroupOption> chosen;
            for (const auto& g : screen->state_->_groups)
                if (g.code == parent->currentData().toString()) chosen = g;
            const auto result = co_await screen->state_->addGroup(en->text(), hi->text(), chosen);
            if (!self) co_return;
            if (!result.ok) {
                screen->notice(result.message, true);
                co_return;
            }
            if (d) d->accept();
        }(this, d, en, hi, parent);
    });
    co_await runDialog(d);
    if (d) d->deleteLater();
    if (self) refresh();
}

}  // namespace orvanta
