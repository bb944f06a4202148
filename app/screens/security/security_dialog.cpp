/*
 * Builds the security dialog and runs each submission as a coroutine. The state object holds mode,
 * busy flag and error, and the widgets are repainted from it: showMode for what follows the mode,
 * refresh for the rest. Enter in the password field and the action button both lead to submit,
 * which passes the entries through the state's begin, awaits an operation, then accepts the dialog
 * or leaves it open with an error. ask opens the dialog, waits for its finished signal and returns
 * outcome_, so submit sets outcome_ before it accepts.
 */
#include "screens/security/security_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "language/app_strings.h"
#include "screens/security/company_security_service.h"
#include "theme/app_colors.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/form_icon.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

const QColor kMuted(0x64, 0x74, 0x8B);
const QColor kError(0xDC, 0x26, 0x26);

// The pixmap is drawn once for the parent's current pixel ratio, so `parent` must not be null.
QLabel* iconLabel(FormIcon icon, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(formIconPixmap(icon, size, color, parent->devicePixelRatioF()));
    return label;
}

// A labelled text field with its icon in front.
QLineEdit* addField(QVBoxLayout* column, QWidget* parent, const QString& label, FormIcon icon) {
    auto* caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(caption);
    auto* edit = new QLineEdit(parent);
    edit->addAction(QIcon(formIconPixmap(icon, 18, kMuted, parent->devicePixelRatioF())),
                    QLineEdit::LeadingPosition);
    // The scrolling body gives a field no more than its least height: one that holds the
    // theme's padding and a whole line (the password's dots are not cut in half).
    edit->ensurePolished();
    // A size hint of 28 still gives a height of 34, while a hint of 40 gives 40. The hint is read
    // after ensurePolished, so that it counts the style sheet's padding.
    edit->setMinimumHeight(std::max(34, edit->sizeHint().height()));
    // Only the caption has been added to the column. The caller places the field itself, because
    // the password field shares a row with the eye button.
    return edit;
}

}  // namespace

// Each function captures the pointer by value and returns the service's task without awaiting it,
// so submit does the waiting and receives whatever the task raises.
SecurityDialog::Operations SecurityDialog::operationsOn(CompanyBooks& books) {
    CompanyBooks* on = &books;
    return {
        [on](QString companyId, QString password) {
            return CompanySecurityService::verify(*on, std::move(companyId), std::move(password));
        },
        [on](QString companyId, QString user, QString password, CompanyCredentials::Saving saving) {
            return CompanySecurityService::save(*on, std::move(companyId), std::move(user),
                                                std::move(password), saving);
        },
        [on](QString companyId) {
            return CompanySecurityService::userName(*on, std::move(companyId));
        }};
}

// The widgets are built once for all modes, and showMode adapts them, because a set-up dialog can
// turn into a check while it is open. The raw pointers kept as members belong to Qt's parent tree.
SecurityDialog::SecurityDialog(const QString& companyId, const QString& userName,
                               SecurityDialogState::Mode mode, const QString& reason,
                               QWidget* parent, Operations operations)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      companyId_(companyId),
      state_(mode),
      operations_(std::move(operations)) {
    const bool verify = mode == SecurityDialogState::Mode::verify;
    setObjectName(QStringLiteral("securityDialog"));
    setModal(true);
    setFixedWidth(440);
    // The selector names this one object; a bare rule would also put the border on the child
    // widgets.
    setStyleSheet(
        QStringLiteral("#securityDialog { background: white; border: 1px solid #CBD5E1; }"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body_ = body;
    body->setObjectName(QStringLiteral("securityBody"));
    body->setStyleSheet(QStringLiteral("#securityBody { background: white; }"));
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(8);

    // Header band: the logo, the close icon in its top-right corner.
    auto* band = new QFrame(body);
    band->setObjectName(QStringLiteral("securityBand"));
    band->setStyleSheet(QStringLiteral("#securityBand { background: %1; }")
                            .arg(AppColors::color(AppColors::primarySurface).name()));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 12, 8, 12);
    bandRow->addStretch(1);
    auto* logo = new QLabel(band);
    const QPixmap image =
        assetImage(QStringLiteral("assets/orvanta_logo.png"), 90, devicePixelRatioF());
    // When the logo image cannot be loaded, the band shows a drawn shield, so it does not end up
    // empty.
    if (image.isNull())
        logo->setPixmap(formIconPixmap(
            FormIcon::shield, 80, AppColors::color(AppColors::primaryLight), devicePixelRatioF()));
    else
        logo->setPixmap(image);
    bandRow->addWidget(logo);
    bandRow->addStretch(1);
    close_ = new QToolButton(band);
    close_->setObjectName(QStringLiteral("securityClose"));
    close_->setIcon(QIcon(lineIconPixmap(LineIcon::close, 18, kMuted, devicePixelRatioF())));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    bandRow->addWidget(close_, 0, Qt::AlignTop);
    // reject leaves outcome_ at its initial `closed`, which is also what ask returns for any
    // result other than Accepted.
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    column->addWidget(band);

    auto* form = new QVBoxLayout();
    form->setContentsMargins(24, 8, 24, 0);
    form->setSpacing(6);
    column->addLayout(form);

    auto* titleRow = new QHBoxLayout();
    titleRow->addStretch(1);
    titleRow->addWidget(
        iconLabel(FormIcon::shield, 26, AppColors::color(AppColors::primaryLight), body));
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("securityTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    form->addLayout(titleRow);
    // The reason is shown only for a dialog opened in verify mode; in the storing modes the text
    // is ignored.
    if (verify && !reason.isEmpty()) {
        auto* why = new QLabel(reason, body);
        why->setObjectName(QStringLiteral("securityReason"));
        why->setAlignment(Qt::AlignCenter);
        why->setWordWrap(true);
        why->setStyleSheet(QStringLiteral("color: %1;").arg(kMuted.name()));
        form->addWidget(why);
    }
    form->addSpacing(6);

    user_ = addField(form, body, uiText("sec_user_name"), FormIcon::person);
    user_->setText(userName);
    form->addWidget(user_);
    form->addSpacing(4);

    password_ = addField(form, body, uiText("sec_password"), FormIcon::lock);
    password_->setEchoMode(QLineEdit::Password);
    auto* passwordRow = new QHBoxLayout();
    passwordRow->setSpacing(4);
    passwordRow->addWidget(password_, 1);
    eye_ = new QToolButton(body);
    eye_->setObjectName(QStringLiteral("securityEye"));
    eye_->setAutoRaise(true);
    // Without focus on click, the cursor stays in the password field while the text is shown or
    // hidden.
    eye_->setFocusPolicy(Qt::NoFocus);
    passwordRow->addWidget(eye_);
    form->addLayout(passwordRow);
    connect(eye_, &QToolButton::clicked, this, [this]() {
        state_.togglePasswordHidden();
        refresh();
    });
    // The returned task is dropped here; the coroutine still runs on to its end, which is why
    // submit handles its own errors and guards against the dialog's deletion.
    connect(password_, &QLineEdit::returnPressed, this, [this]() { submit(); });

    line_ = new QLabel(body);
    line_->setObjectName(QStringLiteral("securityLine"));
    line_->setWordWrap(true);
    form->addWidget(line_);

    // Created in verify mode too, where showMode hides it, so the pointer is valid in every mode.
    remember_ = new QFrame(body);
    remember_->setObjectName(QStringLiteral("securityRemember"));
    remember_->setStyleSheet(
        QStringLiteral("#securityRemember { background: #EFF6FF; border: 1px "
                       "solid #BFDBFE; border-radius: 6px; }"));
    auto* boxRow = new QHBoxLayout(remember_);
    boxRow->addWidget(
        iconLabel(FormIcon::info, 22, AppColors::color(AppColors::primaryLight), remember_), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    auto* rememberTitle = new QLabel(uiText("sec_remember_title"), remember_);
    rememberTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* rememberBody = new QLabel(uiText("sec_remember_body"), remember_);
    rememberBody->setWordWrap(true);
    texts->addWidget(rememberTitle);
    texts->addWidget(rememberBody);
    boxRow->addLayout(texts, 1);
    form->addSpacing(4);
    form->addWidget(remember_);

    form->addSpacing(10);
    auto* buttons = new QHBoxLayout();
    cancel_ = new QPushButton(uiText("cancel"), body);
    action_ = new QPushButton(body);
    action_->setObjectName(QStringLiteral("securityAction"));
    action_->setStyleSheet(
        QStringLiteral("QPushButton#securityAction { background: %1; color: white; "
                       "font-weight: 600; } QPushButton#securityAction:disabled "
                       "{ background: #93C5FD; }")
            .arg(AppColors::color(AppColors::primaryLight).name()));
    for (QPushButton* b : {cancel_, action_}) {
        // Enter belongs to the password field, never to a default button of the dialog.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(36);
        buttons->addWidget(b, 1);
    }
    form->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(action_, &QPushButton::clicked, this, [this]() { submit(); });

    // Both calls touch nearly all the widgets above, and showMode measures the finished body, so
    // they come last.
    showMode();
    refresh();
}

// Covers a dialog deleted without being closed, for example together with its parent. The child
// widgets are deleted after this body has run, so password_ is still valid.
SecurityDialog::~SecurityDialog() {
    password_->clear();
}

// The cursor starts in the first field that can be edited: the user when storing, the password
// when checking, as the user field is read-only then.
void SecurityDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (state_.storesPassword())
        user_->setFocus(Qt::OtherFocusReason);
    else
        password_->setFocus(Qt::OtherFocusReason);
}

// Takes the mode from state_, so a change of mode must be made there before this is called. It
// runs at construction and again from turnToCheck.
void SecurityDialog::showMode() {
    const bool check = !state_.storesPassword();
    title_->setText(check ? uiText("sec_verify_title") : uiText("sec_setup_title"));
    action_->setText(check ? uiText("sec_verify") : uiText("sec_save"));
    user_->setReadOnly(check);
    user_->setFocusPolicy(check ? Qt::NoFocus : Qt::StrongFocus);
    remember_->setVisible(!check);
    // As tall as the content, scrolling only when the screen is lower.
    const int available = screen() ? screen()->availableGeometry().height() - 40 : 800;
    // On a screen with 768 usable pixels the limit is 728: a body of 600 gets 600, one of 900 gets
    // 728 and scrolls.
    resize(440, qMin(body_->sizeHint().height(), available));
}

// The state changes first because showMode reads the mode from it. The password typed for the
// set-up is dropped, since the user must now give the stored one. The error line and the buttons
// are brought up to date by the refresh at the end of submit, and the next submission then takes
// the verify branch.
void SecurityDialog::turnToCheck(const QString& holder) {
    state_.alreadySet();
    user_->setText(holder);
    password_->clear();
    showMode();
    password_->setFocus(Qt::OtherFocusReason);
}

// accept and reject both pass through here, so the field is emptied before the finished signal is
// sent, whichever way the dialog closes.
void SecurityDialog::done(int result) {
    password_->clear();
    QDialog::done(result);
}

// Must follow each change of state_, as nothing else repaints the echo mode, the eye, the line
// under the password or the buttons.
void SecurityDialog::refresh() {
    password_->setEchoMode(state_.passwordHidden() ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setIcon(QIcon(formIconPixmap(state_.passwordHidden() ? FormIcon::eye : FormIcon::eyeOff,
                                       20, kMuted, devicePixelRatioF())));
    line_->setText(state_.lineText());
    line_->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                             .arg(state_.showsError() ? kError.name() : kMuted.name()));
    // Enter in the password field still reaches submit while the buttons are off; begin refuses it
    // there.
    cancel_->setEnabled(!state_.busy());
    action_->setEnabled(!state_.busy());
}

// The entries are copied into locals before the first wait, so later edits of the fields do not
// affect a running submission. The user is trimmed, but the password is taken exactly as typed,
// spaces included.
QCoro::Task<> SecurityDialog::submit() {
    const QString user = user_->text().trimmed();
    const QString password = password_->text();
    // A pass marks the state busy, so a second submission stops here until the first has ended.
    if (!state_.begin(user, password)) {
        refresh();
        co_return;
    }
    refresh();
    // The dialog can be deleted during a wait. Every resumption therefore tests `self` before
    // touching a member.
    QPointer<SecurityDialog> self(this);
    const QString id = companyId_;
    try {
        if (state_.mode() == SecurityDialogState::Mode::verify) {
            QCoro::Task<bool> check = operations_.verify(id, password);
            const bool ok = co_await std::move(check);
            if (!self) co_return;
            if (ok) {
                // Set before accept, because accept sends the finished signal that ask waits for
                // before reading outcome_.
                outcome_ = SecurityDialogState::Outcome::verified;
                accept();
                co_return;
            }
            state_.wrongPassword();
        } else {
            // Only a dialog opened in replace mode may overwrite a stored password; a first set-up
            // must not.
            const CompanyCredentials::Saving saving =
                state_.mode() == SecurityDialogState::Mode::replace
                    ? CompanyCredentials::Saving::replacement
                    : CompanyCredentials::Saving::firstSetUp;
            QCoro::Task<bool> store = operations_.save(id, user, password, saving);
            const bool saved = co_await std::move(store);
            if (!self) co_return;
            if (saved) {
                outcome_ = SecurityDialogState::Outcome::saved;
                accept();
                co_return;
            }
            // A first set-up stores nothing when another window set a password meanwhile.
            std::optional<QString> holder;
            // A replacement that stored nothing skips this and ends in nothingSaved. The function
            // is tested first because calling an empty std::function throws.
            if (saving == CompanyCredentials::Saving::firstSetUp && operations_.userName) {
                QCoro::Task<std::optional<QString>> read = operations_.userName(id);
                holder = co_await std::move(read);
                if (!self) co_return;
            }
            // Tests whether there is a value, not whether the name is empty: a password stored
            // with a NULL user gives an empty name and still turns the dialog into a check.
            if (holder)
                turnToCheck(*holder);
            else
                state_.nothingSaved();
        }
    } catch (const std::exception& e) {
        // The operation may raise after the dialog is gone, and then there is no one to show the
        // message to.
        if (!self) co_return;
        state_.failed(QString::fromUtf8(e.what()));
    }
    // Reached by each path that keeps the dialog open after a wait; the state is idle again, so
    // this shows the error and enables the buttons.
    refresh();
}

// The strings and operations are taken by value, so they live in the coroutine while it waits,
// whatever the caller does with its own.
QCoro::Task<SecurityDialogState::Outcome> SecurityDialog::ask(QWidget* parent, QString companyId,
                                                              QString userName,
                                                              SecurityDialogState::Mode mode,
                                                              QString reason,
                                                              Operations operations) {
    QPointer<SecurityDialog> dialog(
        new SecurityDialog(companyId, userName, mode, reason, parent, std::move(operations)));
    // open returns at once, and the co_await below does the waiting without a nested event loop.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    const SecurityDialogState::Outcome outcome = dialog && result == QDialog::Accepted
                                                     ? dialog->outcome_
                                                     : SecurityDialogState::Outcome::closed;
    // The dialog has a parent and would otherwise stay in memory as long as that does. Deletion is
    // deferred so that the code closing the dialog can return first.
    if (dialog) dialog->deleteLater();
    co_return outcome;
}

}  // namespace orvanta
