/*
 * Lets the user pick an AI provider and enter, paste, save or skip its key. The widgets show what
 * state_ holds: user input goes to the state, and the handlers then copy the key and labels back.
 * Loading, saving and opening the key page are coroutines that check the page still exists after
 * each wait. Construction builds the widgets without texts, fills the texts in and then starts the
 * load. Saving and skipping both end in leave(), which posts a notice and pops the page.
 */
#include "screens/company/api_screen.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "theme/app_colors.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// A clipboard with a sheet on it: the key field's paste button.
QIcon apiPasteIcon() {
    // Falls back to 1.0 when there is no application object to ask.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels but drawn in 20 by 20 logical units: at a ratio of 2 it
    // holds 40 by 40 pixels, and the coordinates below stay the same.
    QPixmap pm(QSize(20, 20) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x45, 0x5A, 0x64), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(4, 4, 12, 14), 2, 2);
    // The white fill makes the clip cover the sheet's top edge, which runs behind it at y = 4.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 2, 6, 4), 1, 1);
    p.drawLine(QPointF(7, 10), QPointF(13, 10));
    p.drawLine(QPointF(7, 13.5), QPointF(13, 13.5));
    return QIcon(pm);
}

const char* const kApiNoteStyle =
    "QLabel { background: #FFEBEE; color: #B71C1C; border: 1px solid #EF9A9A; "
    "border-radius: 8px; padding: 10px; font-size: 13px; }";
// Text buttons: no face of their own; the focus draws a tint and an underline.
const char* const kApiTextButtonStyle =
    "QPushButton { background: transparent; color: #1A237E; border: none; padding: 4px 6px; "
    "font-weight: 600; } QPushButton:hover { text-decoration: underline; } "
    "QPushButton:focus { background: #E8EAF6; text-decoration: underline; }";
const char* const kApiLinkStyle =
    "QPushButton { background: transparent; color: #1565C0; border: none; padding: 4px 6px; "
    "text-decoration: underline; font-weight: 500; } "
    "QPushButton:focus { background: #E3F2FD; }";
// The focus border is one pixel thicker than the normal one, so keyboard focus shows in the
// outline as well as the tint.
const char* const kApiOutlinedStyle =
    "QPushButton { background: white; color: #1A237E; border: 1px solid #1A237E; "
    "border-radius: 6px; padding: 10px; font-weight: 600; } "
    "QPushButton:focus { background: #E8EAF6; border: 2px solid #1A237E; }";
// White text and a translucent white focus tint, because this button lies on the app bar and not
// on the page.
const char* const kApiTopSkipStyle =
    "QPushButton { background: transparent; color: white; border: none; padding: 4px 10px; "
    "font-weight: 600; } QPushButton:focus { background: rgba(255,255,255,56); "
    "text-decoration: underline; }";

}  // namespace

// The order matters: retranslate() writes to widgets that build() makes, and the load updates both
// the provider box and the texts.
ApiScreen::ApiScreen(ItemBillSources sources, AiKeyPages keyPages, const MakerContact& maker,
                     ApiScreenHooks hooks, QWidget* parent)
    : QWidget(parent), state_(std::move(sources), std::move(keyPages), std::move(hooks)) {
    setObjectName(QStringLiteral("apiScreen"));
    build(maker);
    retranslate();
    _loadSavedKey();
}

// Creates the widgets and connects them. Texts that depend on the language are left to
// retranslate(), so a language change needs no rebuild.
void ApiScreen::build(const MakerContact& maker) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("api_advanced_configuration_title"), AppScreen::welcome,
                      AppBar::Leading::none, this);
    skipTop_ = new QPushButton(bar_);
    skipTop_->setObjectName(QStringLiteral("apiSkipTop"));
    skipTop_->setCursor(Qt::PointingHandCursor);
    skipTop_->setStyleSheet(QLatin1String(kApiTopSkipStyle));
    bar_->addTrailing(skipTop_);
    root->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* outer = new QHBoxLayout(body);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    // A form of a readable width, centred on a wide window.
    auto* form = new QWidget(body);
    // The form has four of six stretch parts up to this limit. Margins aside, a width of 1200
    // would give it 800, so it stops at 640 and the sides share the rest, 280 each.
    form->setMaximumWidth(640);
    form->setLayout(column);
    outer->addStretch(1);
    outer->addWidget(form, 4);
    outer->addStretch(1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    note_ = new QLabel(form);
    note_->setObjectName(QStringLiteral("apiNote"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    note_->setStyleSheet(QLatin1String(kApiNoteStyle));
    column->addWidget(note_);

    providerLabel_ = new QLabel(form);
    providerLabel_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(providerLabel_);
    provider_ = new QComboBox(form);
    provider_->setObjectName(QStringLiteral("apiProvider"));
    // The items are the state's own choices in the same order: _loadSavedKey() finds its index in
    // that list, and chooseProvider() hands the item text back to the state.
    provider_->addItems(ApiScreenState::choices());
    providerLabel_->setBuddy(provider_);
    column->addWidget(provider_);

    keyLabel_ = new QLabel(form);
    keyLabel_->setObjectName(QStringLiteral("apiKeyLabel"));
    keyLabel_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(keyLabel_);
    key_ = new QLineEdit(form);
    key_->setObjectName(QStringLiteral("apiKeyField"));
    key_->setEchoMode(QLineEdit::Password);
    // Asks input methods not to predict or store what is typed, which the password echo alone does
    // not do.
    key_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    keyLabel_->setBuddy(key_);
    QAction* pasteIcon = key_->addAction(apiPasteIcon(), QLineEdit::TrailingPosition);
    pasteIcon->setObjectName(QStringLiteral("apiPasteIcon"));
    column->addWidget(key_);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(2);
    paste_ = new QPushButton(form);
    paste_->setObjectName(QStringLiteral("apiPaste"));
    paste_->setCursor(Qt::PointingHandCursor);
    paste_->setStyleSheet(QLatin1String(kApiTextButtonStyle));
    link_ = new QPushButton(form);
    link_->setObjectName(QStringLiteral("apiKeyLink"));
    link_->setCursor(Qt::PointingHandCursor);
    link_->setStyleSheet(QLatin1String(kApiLinkStyle));
    actions->addWidget(paste_, 0, Qt::AlignRight);
    actions->addWidget(link_, 0, Qt::AlignRight);
    column->addLayout(actions);

    save_ = new QPushButton(form);
    save_->setObjectName(QStringLiteral("apiSave"));
    save_->setMinimumHeight(44);
    // A layout inside the button centres the progress indicator on its face. showSaving() empties
    // the button's text meanwhile, so the two do not overlap.
    auto* saveInside = new QHBoxLayout(save_);
    saveInside->setContentsMargins(0, 0, 0, 0);
    saveProgress_ = new CircularProgressIndicator(22, save_);
    saveProgress_->setColor(Qt::white);
    saveProgress_->setStrokeWidth(2.5);
    saveProgress_->hide();
    saveInside->addWidget(saveProgress_, 0, Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(save_);
    skipBottom_ = new QPushButton(form);
    skipBottom_->setObjectName(QStringLiteral("apiSkip"));
    skipBottom_->setStyleSheet(QLatin1String(kApiOutlinedStyle));
    column->addWidget(skipBottom_);
    column->addStretch(1);
    root->addWidget(new BrandFooter(maker, this));

    // Tab runs down the form and reaches the Skip button on the bar last, although it stands at
    // the top.
    setTabOrder(provider_, key_);
    setTabOrder(key_, paste_);
    setTabOrder(paste_, link_);
    setTabOrder(link_, save_);
    setTabOrder(save_, skipBottom_);
    setTabOrder(skipBottom_, skipTop_);

    // activated comes only from a user's choice, so setCurrentIndex() in _loadSavedKey() does not
    // run chooseProvider().
    connect(provider_, &QComboBox::activated, this, [this](int index) { chooseProvider(index); });
    // textEdited is not emitted by setText(), so copying the state's key into the field does not
    // send it back to the state.
    connect(key_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_.setKeyText(text); });
    connect(key_, &QLineEdit::returnPressed, this, [this] { _saveConfiguration(); });
    connect(pasteIcon, &QAction::triggered, this, [this] { _pasteFromClipboard(); });
    connect(paste_, &QPushButton::clicked, this, [this] { _pasteFromClipboard(); });
    connect(link_, &QPushButton::clicked, this, [this] { _openKeyPage(); });
    connect(save_, &QPushButton::clicked, this, [this] { _saveConfiguration(); });
    connect(skipTop_, &QPushButton::clicked, this, [this] { _skip(); });
    connect(skipBottom_, &QPushButton::clicked, this, [this] { _skip(); });
}

// Shows the provider while the key is still being read, then fills in the key. The provider box
// and labels are refreshed before the wait, the key field after it.
QCoro::Task<> ApiScreen::_loadSavedKey() {
    QPointer<ApiScreen> alive(this);
    QCoro::Task<ApiScreenState::Outcome> loading = state_.load();
    // indexOf() gives -1 for a choice that is not in the list; the box then shows the first one.
    provider_->setCurrentIndex(
        std::max(0, int(ApiScreenState::choices().indexOf(state_.choice()))));
    retranslate();
    const ApiScreenState::Outcome outcome = co_await std::move(loading);
    // The page can be left during the load, as _skip() holds back only for a save.
    if (!alive) co_return;
    key_->setText(state_.keyText());
    retranslate();
    // A store that answers at once answers before the page is on its stack: the notice waits
    // for the event loop, so that it goes to the stack's bar.
    if (outcome == ApiScreenState::Outcome::failed)
        QTimer::singleShot(0, this, [this] {
            NoticeBar::of(this)->post(uiText("api_key_read_failed"), NoticeBar::Tone::error);
        });
}

void ApiScreen::chooseProvider(int index) {
    const QString name = provider_->itemText(index);
    // itemText() is empty for an index out of range, and the state keeps its choice then.
    if (name.isEmpty()) return;
    state_.choose(name);
    // The field takes the key text the state holds after the change of provider, and the labels
    // follow in retranslate().
    key_->setText(state_.keyText());
    retranslate();
}

void ApiScreen::_pasteFromClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // When the state does not take the text, the field stays as it was and no notice appears.
    if (!clipboard || !state_.paste(clipboard->text())) return;
    // Shows the state's text and not the raw clipboard, so the field and what save() works from
    // agree.
    key_->setText(state_.keyText());
    NoticeBar::of(this)->post(uiText("api_pasted_from_clipboard"), NoticeBar::Tone::success);
}

QCoro::Task<> ApiScreen::_openKeyPage() {
    QPointer<ApiScreen> alive(this);
    QCoro::Task<bool> opening = state_.openKeyPage();
    const bool opened = co_await std::move(opening);
    // A page that opened needs no notice; only a failure is reported.
    if (!alive || opened) co_return;
    NoticeBar::of(this)->post(uiText("api_could_not_launch_url"), NoticeBar::Tone::error);
}

QCoro::Task<> ApiScreen::_saveConfiguration() {
    // Enter in the key field also leads here, so disabling the button alone would not stop a
    // second save.
    if (state_.saving() || state_.loading()) co_return;
    QPointer<ApiScreen> alive(this);
    // Taken before showSaving(), which disables the button and so moves the focus away from it.
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    QCoro::Task<ApiScreenState::Outcome> saving = state_.save();
    // Follows the start of save() because it reads state_.saving(). The second call after the wait
    // gives the button back its text.
    showSaving();
    const ApiScreenState::Outcome outcome = co_await std::move(saving);
    if (!alive) co_return;
    showSaving();
    if (outcome == ApiScreenState::Outcome::done) {
        leave(QStringLiteral("api_configuration_saved"), int(NoticeBar::Tone::success));
        // Nothing may follow leave(), which has taken the page off its stack.
        co_return;
    }
    if (outcome == ApiScreenState::Outcome::failed) {
        NoticeBar::of(this)->post(uiText("api_key_save_failed"), NoticeBar::Tone::error);
        // The disabled button gave its focus away; the user tries again from where they were.
        if (focusBefore && focusBefore->isEnabled()) focusBefore->setFocus();
    }
}

void ApiScreen::_skip() {
    // A running save closes the page itself once it is done.
    if (state_.saving()) return;
    leave(QStringLiteral("api_configuration_skipped"), int(NoticeBar::Tone::warning));
}

// Ends the page for both saving and skipping; the two differ only in the notice, and the result is
// true in either case. The notice is posted first, while the page is still on the stack and its
// bar can be found from here.
void ApiScreen::leave(const QString& noticeKey, int tone) {
    NoticeBar::of(this)->post(AppStrings::of(noticeKey), NoticeBar::Tone(tone));
    if (auto* nav = NavigatorStack::of(this)) nav->pop(QVariant(true));
}

// Sets the button's text, enabled state and indicator from the one flag, so it can be called at
// any time and as often as needed.
void ApiScreen::showSaving() {
    const bool saving = state_.saving();
    save_->setEnabled(!saving);
    save_->setText(saving ? QString() : uiButtonText("api_save_configuration"));
    saveProgress_->setVisible(saving);
}

void ApiScreen::keyPressEvent(QKeyEvent* event) {
    // Esc leaves as Skip does: nothing is stored, and the notice says so.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !event->isAutoRepeat()) {
        // Repeats of a held key are left out above, so an Esc still held down from elsewhere does
        // not close this page.
        _skip();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ApiScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Also runs after a change of provider or a load, since the key label and the link text come from
// the state.
void ApiScreen::retranslate() {
    skipTop_->setText(uiButtonText("api_skip"));
    note_->setText(uiText("api_ai_optional_note"));
    providerLabel_->setText(uiText("api_select_ai_provider"));
    keyLabel_->setText(state_.keyFieldLabel());
    // A screen reader names the field by the same text as the visible label.
    key_->setAccessibleName(state_.keyFieldLabel());
    paste_->setText(uiButtonText("api_paste_from_clipboard"));
    // Qt takes a single & in a button's text as a shortcut mark. Doubled, "Keys & plans" becomes
    // "Keys && plans" and shows as it was written.
    link_->setText(state_.keyPageLinkText().replace(QLatin1Char('&'), QStringLiteral("&&")));
    skipBottom_->setText(uiButtonText("api_skip_parens"));
    // The save button's text is set there, so a language change during a save does not write a
    // label over the indicator.
    showSaving();
}

}  // namespace orvanta
