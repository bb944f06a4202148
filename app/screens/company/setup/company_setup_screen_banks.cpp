// The company set-up's further bank accounts: their cards, and the dialog that adds one.
#include "screens/company/setup/company_setup_screen.h"
#include "screens/company/setup/company_setup_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/company/bill_series_screen.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/security/company_security_service.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "theme/app_colors.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"
#include "widgets/pages/page_task.h"

namespace orvanta {

void CompanySetupScreen::rebuildExtraBanks() {
    // Drawn again only when the list changed (a new default or a row more or less).
    QString signature;
    for (const QVariantMap& r : state_->_extraBankAccounts)
        signature +=
            r.value(s("account_code")).toString() + r.value(s("is_default_bank")).toString();
    const int key = static_cast<int>(qHash(signature));
    if (key == shownExtraCount_) return;
    shownExtraCount_ = key;
    while (QLayoutItem* item = extraLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (state_->_extraBankAccounts.empty()) return;
    extraLayout_->addWidget(setupHeading(uiText("csetup_additional_bank_accounts"), extraBox_));
    for (const QVariantMap& row : state_->_extraBankAccounts) {
        const bool isDefault = row.value(s("is_default_bank")).toInt() == 1;
        auto* f = new QFrame(extraBox_);
        f->setObjectName(s("extraBankCard"));
        f->setFocusPolicy(Qt::StrongFocus);
        // Enter on a focused card makes it the default: the focus thickens its edge to a ring,
        // the padding giving back the width so that nothing inside moves.
        f->setStyleSheet(s("#extraBankCard { background: %1; color: %4; border: 1px solid %2; "
                           "padding: 1px; border-radius: 8px; } #extraBankCard:focus { border: "
                           "2px solid %3; padding: 0; }")
                             .arg(isDefault ? s("#e8f5e9") : s("white"),
                                  isDefault ? s("#2e7d32") : s("#dde3ea"),
                                  AppColors::color(AppColors::focusRing).name(),
                                  AppColors::color(AppColors::inkOnLight).name()));
        f->setProperty("accountCode", row.value(s("account_code")));
        f->setProperty("accountName", row.value(s("name_en")));
        f->installEventFilter(this);
        auto* h = new QHBoxLayout(f);
        h->addWidget(new QLabel(s("🏦"), f));
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(row.value(s("name_en")).toString(), f);
        name->setStyleSheet(s("font-weight: bold;"));
        texts->addWidget(name);
        texts->addWidget(new QLabel(row.value(s("bank_account_no")).toString() + s(" | ") +
                                        row.value(s("bank_ifsc_code")).toString(),
                                    f));
        h->addLayout(texts, 1);
        if (isDefault) h->addWidget(new QLabel(s("✔"), f));
        auto* del = new QToolButton(f);
        del->setText(s("🗑"));
        // A dark red: the sign's thin strokes come out lighter than their colour.
        del->setStyleSheet(s("color: #991b1b;"));
        connect(del, &QToolButton::clicked, this,
                [this, row] { startPageTask(this, state_->_confirmDeleteExtraBankAccount(row)); });
        h->addWidget(del);
        extraLayout_->addWidget(f);
    }
}

void CompanySetupScreen::askDefault(const QString& code, const QString& name) {
    startPageTask(this, state_->_confirmMakeDefault(code, name));
}

// ---- the add-account dialog -----------------------------------------------------------

void CompanySetupScreen::_showAddBankAccountDialog() {
    auto* d = new QDialog(this);
    d->setObjectName(s("addBankDialog"));
    d->setWindowTitle(uiText("csetup_add_new_bank_account"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(d);
    v->addWidget(setupHeading(uiText("csetup_add_new_bank_account"), d));
    auto* ifscRow = new QHBoxLayout;
    auto* ifsc = field(s("IFSC CODE"), d, 11);
    ifsc->setObjectName(s("addIfscField"));
    upperCaseAsTyped(ifsc);
    ifscRow->addWidget(ifsc, 1);
    auto* ring = new CircularProgressIndicator(16, d);
    ring->hide();
    ifscRow->addWidget(ring);
    v->addLayout(ifscRow);
    auto* bank = field(uiText("csetup_bank_name_label"), d);
    bank->setObjectName(s("addBankName"));
    v->addWidget(bank);
    auto* account = field(uiText("csetup_account_number_label"), d);
    v->addWidget(account);
    auto* branch = field(uiText("csetup_branch_address_autofetch_label"), d);
    branch->setEnabled(false);
    v->addWidget(branch);
    auto* openingRow = new QHBoxLayout;
    auto* opening = field(uiText("acc_opening_balance_label"), d);
    opening->setValidator(amountValidator(opening));
    auto* side = new QComboBox(d);
    side->addItems({s("Dr"), s("Cr")});
    openingRow->addWidget(opening, 5);
    openingRow->addWidget(side, 3);
    v->addLayout(openingRow);
    QLabel* openingNote = errorLine(d);
    openingNote->setObjectName(s("addBankOpeningNote"));
    v->addWidget(openingNote);
    connect(opening, &QLineEdit::textEdited, d, [openingNote](const QString& text) {
        const QString note = CompanySetupState::openingNote(text);
        openingNote->setText(note);
        openingNote->setVisible(!note.isEmpty());
    });
    QPointer<QDialog> dialog(d);
    const std::function<IfscLookup&()> ifscs = sources_.ifscs;
    connect(ifsc, &QLineEdit::textEdited, d,
            [dialog, ifsc, ring, bank, branch, ifscs](const QString&) {
                const QString asked = ifsc->text().toUpper();
                if (asked.size() != 11 || !IfscLookup::isAskable(asked)) return;
                ring->show();
                [](QPointer<QDialog> dialog, QLineEdit* ifsc, CircularProgressIndicator* ring,
                   QLineEdit* bank, QLineEdit* branch, std::function<IfscLookup&()> ifscs,
                   QString asked) -> QCoro::Task<> {
                    QCoro::Task<IfscLookup::Answer> asking = ifscs().lookUp(asked);
                    const IfscLookup::Answer a = co_await std::move(asking);
                    if (!dialog || !dialog->isVisible()) co_return;
                    if (ifsc->text().toUpper() != asked) {
                        if (!IfscLookup::isAskable(ifsc->text().toUpper())) ring->hide();
                        co_return;
                    }
                    ring->hide();
                    if (!a.found) co_return;
                    bank->setText(a.bank);
                    branch->setText(a.branch + s(", ") + a.city);
                }(dialog, ifsc, ring, bank, branch, ifscs, asked);
            });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(uiText("cancel"), d);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* add = new QPushButton(uiText("add"), d);
    add->setObjectName(s("addBankConfirm"));
    add->setDefault(true);
    buttons->addWidget(add);
    v->addLayout(buttons);
    connect(
        add, &QPushButton::clicked, d, [this, dialog, ifsc, bank, account, branch, opening, side] {
            BankEntryForm f;
            f.ifsc = ifsc->text();
            f.bankName = bank->text();
            f.accountNo = account->text();
            f.branch = branch->text();
            f.openingAmount = opening->text();
            f.side = side->currentText();
            if (!CompanySetupState::openingNote(f.openingAmount).isEmpty()) opening->setFocus();
            startPageTask(this, [](CompanySetupState* st, QPointer<QDialog> dialog,
                                   BankEntryForm f) -> QCoro::Task<> {
                const bool added = co_await st->addExtraBankAccount(std::move(f));
                if (added && dialog) dialog->accept();
            }(state_.get(), dialog, f));
        });
    d->resize(420, d->sizeHint().height());
    d->open();
}

}  // namespace orvanta
