/*
 * Shows the login form of an e-service and keeps its widgets in step with an
 * EServiceLoginFormState, which holds the texts, errors, masking and saving. Typing goes into the
 * state through textEdited, and the state's changed signal leads back to refresh(), which writes
 * the state into the widgets. The company profile is requested once, after the first show, and
 * Save stays disabled until the state reports itself loaded. _save() awaits the state and, on
 * success, pops the screen with true, the result its opener waits for.
 */
#include "screens/eservices/e_service_login_form_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/form_icon.h"

namespace orvanta {

namespace {
using LoginField = EServiceLoginFormState::Field;

// Gives the object name of a field's editor; the error label uses the same name with "Error"
// added. Mobile leaves the switch for the last return, so every path yields a string.
const char* loginFieldName(LoginField f) {
    switch (f) {
        case LoginField::userId:
            return "eServiceUserId";
        case LoginField::password:
            return "eServicePassword";
        case LoginField::gstin:
            return "eServiceGstin";
        case LoginField::pan:
            return "eServicePan";
        case LoginField::mobile:
            break;
    }
    return "eServiceMobile";
}
}  // namespace

EServiceLoginFormScreen::EServiceLoginFormScreen(QString companyId, EServiceType type,
                                                 std::optional<EServiceCredential> existing,
                                                 EServiceLoginStore store,
                                                 EServiceLoginFormState::PrefReader prefs,
                                                 QWidget* parent)
    : QWidget(parent),
      state_(std::move(companyId), type, std::move(existing), std::move(store), std::move(prefs)) {
    setObjectName(QStringLiteral("eServiceLoginFormScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    bar_ = new AppBar(QStringLiteral("eservice_login_title"), AppScreen::welcome,
                      AppBar::Leading::backArrow, this);
    root->addWidget(bar_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(6);
    root->addLayout(body);
    intro_ = new QLabel(this);
    body->addWidget(intro_);
    // The order of kFields is the order on screen. fields_ and errors_ are indexed by the enum
    // value, so each field fills its own slot whatever that order is.
    for (LoginField f : EServiceLoginFormState::kFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(loginFieldName(f)));
        edit->setText(state_.text(f));
        // Settled once, here; refresh() does not revisit whether a field is editable or its editor
        // visible.
        const bool editable = state_.editable(f);
        edit->setReadOnly(!editable);
        if (!editable) {
            edit->setFocusPolicy(Qt::NoFocus);  // Tab passes read-only fields by
            edit->setStyleSheet(QStringLiteral("QLineEdit { background: #eeeeee; color: #555; }"));
            edit->addAction(QIcon(formIconPixmap(FormIcon::lock, 16, QColor(0x75, 0x75, 0x75))),
                            QLineEdit::TrailingPosition);
        }
        // Only a hint for on-screen keyboards; it does not filter what a hardware keyboard types.
        if (f == LoginField::mobile) edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The filter sees Enter and Escape before the line edit handles them.
        edit->installEventFilter(this);
        // textEdited fires for the user's typing but not for setText(), so texts written by
        // refresh() do not run back into the state.
        connect(edit, &QLineEdit::textEdited, this,
                [this, f](const QString& text) { state_.setText(f, text); });
        fields_[int(f)] = edit;
        auto* error = new QLabel(this);
        error->setObjectName(QString::fromLatin1(loginFieldName(f)) + QStringLiteral("Error"));
        error->setStyleSheet(QStringLiteral("color: #c62828;"));
        error->hide();
        errors_[int(f)] = error;
        if (f == LoginField::password) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit, 1);
            eye_ = new QToolButton(this);
            eye_->setObjectName(QStringLiteral("eServicePasswordEye"));
            eye_->setFocusPolicy(Qt::StrongFocus);
            eye_->installEventFilter(this);
            // Only the state is switched here; echo mode and icon are set in refresh().
            connect(eye_, &QToolButton::clicked, this, [this]() { state_.toggleMasking(); });
            row->addWidget(eye_);
            body->addLayout(row);
        } else {
            body->addWidget(edit);
        }
        body->addWidget(error);
        // A field that does not apply is hidden rather than left out, so field(f) is valid for
        // each f and the loops need no null checks.
        edit->setVisible(state_.shown(f));
    }
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("eServiceSaveButton"));
    save_->setMinimumHeight(40);
    save_->installEventFilter(this);
    // The returned task is dropped. A QCoro task starts at once and runs on without an awaiter, so
    // _save() has to guard itself against the screen going away.
    connect(save_, &QPushButton::clicked, this, [this]() { _save(); });
    body->addWidget(save_);
    body->addStretch(1);

    // Tab: user ID, password, eye, mobile, Save (read-only fields take no focus).
    setTabOrder(field(LoginField::userId), field(LoginField::password));
    // Each call places its second widget right after its first, so the pairs must be chained in
    // this order. eye_ exists by now because the loop created it with the password field.
    setTabOrder(field(LoginField::password), eye_);
    setTabOrder(eye_, field(LoginField::mobile));
    setTabOrder(field(LoginField::mobile), save_);

    // Connected only after the widgets are built, since refresh() touches the fields, the eye and
    // the Save button.
    connect(&state_, &EServiceLoginFormState::changed, this, &EServiceLoginFormScreen::refresh);
    retranslate();
    refresh();
}

// Runs while state_ and the child widgets still exist; both are destroyed after this body.
EServiceLoginFormScreen::~EServiceLoginFormScreen() {
    state_.close();
}

void EServiceLoginFormScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes again whenever the screen is shown again, for instance after a page above
    // it was popped; the flag keeps the profile from being requested twice. The timer is bound to
    // this screen and does not fire once it is gone.
    if (loadStarted_) return;
    loadStarted_ = true;
    // The form shows at once; the company profile fills it right after.
    QTimer::singleShot(0, this, [this]() { state_.loadCompanyMasterData(); });
}

void EServiceLoginFormScreen::refresh() {
    for (LoginField f : EServiceLoginFormState::kFields) {
        QLineEdit* edit = field(f);
        // setText() moves the cursor to the end. Skipping equal texts leaves the cursor alone
        // while the user types in the middle of a field.
        if (edit->text() != state_.text(f)) edit->setText(state_.text(f));
        const QString key = state_.errorKey(f);
        errors_[int(f)]->setText(key.isEmpty() ? QString() : AppStrings::of(key));
        // An error on a hidden field stays hidden too, so no message appears without its editor.
        errors_[int(f)]->setVisible(!key.isEmpty() && state_.shown(f));
    }
    field(LoginField::password)
        ->setEchoMode(state_.masked() ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setIcon(QIcon(formIconPixmap(state_.masked() ? FormIcon::eyeOff : FormIcon::eye, 18,
                                       QColor(0x42, 0x42, 0x42))));
    save_->setEnabled(state_.loaded());
}

// Ends with refresh() because the error messages are translated texts as well.
void EServiceLoginFormScreen::retranslate() {
    intro_->setText(AppStrings::of(QStringLiteral("eservice_login_intro")));
    for (LoginField f : EServiceLoginFormState::kFields)
        field(f)->setPlaceholderText(AppStrings::of(state_.hintKey(f)));
    save_->setText(uiButtonText("eservice_save_credentials_button"));
    refresh();
}

void EServiceLoginFormScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Has three outcomes: stored, which pops the screen; a failure code from the state, which is
// posted as a notice; or neither, in which case the focus goes to the first field with an error.
QCoro::Task<> EServiceLoginFormScreen::_save() {
    if (!state_.loaded()) co_return;
    // The screen can be destroyed while the save is awaited. self must be tested on resuming,
    // before any member is touched.
    QPointer<EServiceLoginFormScreen> self(this);
    QCoro::Task<bool> saving = state_.save();
    const bool stored = co_await saving;
    if (!self) co_return;
    if (stored) {
        // openEServiceWith() and editEServiceLoginWith() compare the result with true before they
        // open the portal.
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(QVariant(true));
        co_return;
    }
    if (!state_.saveFailure().isEmpty()) {
        NoticeBar::of(this)->post(AppStrings::template_(QStringLiteral("eservice_save_failed"),
                                                        {{QStringLiteral("code"),
                                                          state_.saveFailure()}}),
                                  NoticeBar::Tone::error);
        co_return;
    }
    // First means first in kFields order, which is the topmost on screen.
    for (LoginField f : EServiceLoginFormState::kFields)
        if (!state_.errorKey(f).isEmpty()) {
            field(f)->setFocus(Qt::OtherFocusReason);
            break;
        }
}

bool EServiceLoginFormScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter saves from the last field and from the Save button; in the other fields it passes
        // on. It is consumed even while Save is disabled, so it has no other effect there.
        if (enter && (watched == field(LoginField::mobile) || watched == save_)) {
            if (save_->isEnabled()) _save();
            return true;
        }
        // A focused child receives the key before the screen does, so Escape is tried here as well
        // as in keyPressEvent().
        if (key->key() == Qt::Key_Escape && NavigatorStack::popOnEscape(this, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EServiceLoginFormScreen::keyPressEvent(QKeyEvent* event) {
    // Covers Escape when the key reaches the screen itself rather than a filtered child.
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

}  // namespace orvanta
