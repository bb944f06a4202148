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
    edit->setMinimumHeight(std::max(34, edit->sizeHint().height()));
    return edit;
}

}  // namespace

SecurityDialog::Operations SecurityDialog::defaultOperations() {
    return {&CompanySecurityService::verify, &CompanySecurityService::save};
}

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
    auto* title = new QLabel(verify ? uiText("sec_verify_title") : uiText("sec_setup_title"), body);
    title->setObjectName(QStringLiteral("securityTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    form->addLayout(titleRow);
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
    user_->setReadOnly(verify);
    if (verify) user_->setFocusPolicy(Qt::NoFocus);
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
    eye_->setFocusPolicy(Qt::NoFocus);
    passwordRow->addWidget(eye_);
    form->addLayout(passwordRow);
    connect(eye_, &QToolButton::clicked, this, [this]() {
        state_.togglePasswordHidden();
        refresh();
    });
    connect(password_, &QLineEdit::returnPressed, this, [this]() { submit(); });

    line_ = new QLabel(body);
    line_->setObjectName(QStringLiteral("securityLine"));
    line_->setWordWrap(true);
    form->addWidget(line_);

    if (!verify) {
        auto* box = new QFrame(body);
        box->setObjectName(QStringLiteral("securityRemember"));
        box->setStyleSheet(
            QStringLiteral("#securityRemember { background: #EFF6FF; border: 1px "
                           "solid #BFDBFE; border-radius: 6px; }"));
        auto* boxRow = new QHBoxLayout(box);
        boxRow->addWidget(
            iconLabel(FormIcon::info, 22, AppColors::color(AppColors::primaryLight), box), 0,
            Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        auto* rememberTitle = new QLabel(uiText("sec_remember_title"), box);
        rememberTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto* rememberBody = new QLabel(uiText("sec_remember_body"), box);
        rememberBody->setWordWrap(true);
        texts->addWidget(rememberTitle);
        texts->addWidget(rememberBody);
        boxRow->addLayout(texts, 1);
        form->addSpacing(4);
        form->addWidget(box);
    }

    form->addSpacing(10);
    auto* buttons = new QHBoxLayout();
    cancel_ = new QPushButton(uiText("cancel"), body);
    action_ = new QPushButton(verify ? uiText("sec_verify") : uiText("sec_save"), body);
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

    refresh();
    // As tall as the content, scrolling only when the screen is lower.
    const int available = screen() ? screen()->availableGeometry().height() - 40 : 800;
    resize(440, qMin(body->sizeHint().height(), available));
}

SecurityDialog::~SecurityDialog() {
    password_->clear();
}

void SecurityDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (state_.mode() == SecurityDialogState::Mode::verify)
        password_->setFocus(Qt::OtherFocusReason);
    else
        user_->setFocus(Qt::OtherFocusReason);
}

void SecurityDialog::done(int result) {
    password_->clear();
    QDialog::done(result);
}

void SecurityDialog::refresh() {
    password_->setEchoMode(state_.passwordHidden() ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setIcon(QIcon(formIconPixmap(state_.passwordHidden() ? FormIcon::eye : FormIcon::eyeOff,
                                       20, kMuted, devicePixelRatioF())));
    line_->setText(state_.lineText());
    line_->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                             .arg(state_.showsError() ? kError.name() : kMuted.name()));
    cancel_->setEnabled(!state_.busy());
    action_->setEnabled(!state_.busy());
}

QCoro::Task<> SecurityDialog::submit() {
    const QString user = user_->text().trimmed();
    const QString password = password_->text();
    if (!state_.begin(user, password)) {
        refresh();
        co_return;
    }
    refresh();
    QPointer<SecurityDialog> self(this);
    const QString id = companyId_;
    try {
        if (state_.mode() == SecurityDialogState::Mode::verify) {
            QCoro::Task<bool> check = operations_.verify(id, password);
            const bool ok = co_await std::move(check);
            if (!self) co_return;
            if (ok) {
                accept();
                co_return;
            }
            state_.wrongPassword();
        } else {
            QCoro::Task<bool> store = operations_.save(id, user, password);
            const bool saved = co_await std::move(store);
            if (!self) co_return;
            if (saved) {
                accept();
                co_return;
            }
            state_.nothingSaved();
        }
    } catch (const std::exception& e) {
        if (!self) co_return;
        state_.failed(QString::fromUtf8(e.what()));
    }
    refresh();
}

QCoro::Task<bool> SecurityDialog::ask(QWidget* parent, QString companyId, QString userName,
                                      SecurityDialogState::Mode mode, QString reason,
                                      Operations operations) {
    QPointer<SecurityDialog> dialog(
        new SecurityDialog(companyId, userName, mode, reason, parent, std::move(operations)));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

}  // namespace orvanta
