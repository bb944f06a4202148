/*
 * Draws the saver from a ScreenSaverState and sends the user's answers back to it. refresh()
 * copies the state into the labels, the card and the buttons, and decides whether the change is
 * animated; place() then positions everything by hand, since the window has no layout. Cancel,
 * Unlock, Enter and Esc only call the state, and the result comes back through the next refresh().
 * The face and position drawn last are remembered, so a clock tick can be told from a real change.
 */
#include "screens/saver/saver_window.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTime>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/saver/screen_saver_state.h"
#include "utils/clock.h"
#include "widgets/icons/form_icon.h"

namespace orvanta {

namespace {

// Stops the saver's window giving text selection in the password field.
class NoSelectField final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    // Drops only the select-all shortcut. Other keys go on to QLineEdit, which emits returnPressed
    // for Enter and passes Esc up to the window.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::SelectAll)) return;
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

// The window has no Qt parent, so whoever creates it must delete it. `state` is kept by reference
// and must outlive the window.
SaverWindow::SaverWindow(ScreenSaverState& state, QWidget* covered)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      state_(state) {
    setObjectName(QStringLiteral("screenSaver"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // Copied once, while the window is still hidden. Qt therefore holds the resize event back
    // until the window is shown, when the children that place() works on exist.
    if (covered) setGeometry(covered->window()->geometry());

    // Not in a layout of the window: place() sets its width and position, and the slide animates
    // its position.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("saverContent"));
    auto* column = new QVBoxLayout(content_);
    column->setAlignment(Qt::AlignCenter);
    clock_ = new QLabel(content_);
    clock_->setObjectName(QStringLiteral("saverClock"));
    clock_->setAlignment(Qt::AlignCenter);
    clock_->setStyleSheet(QStringLiteral("color: white; font-size: 120px; font-weight: 200;"));
    pill_ = new QLabel(content_);
    pill_->setAlignment(Qt::AlignCenter);
    pill_->setStyleSheet(
        QStringLiteral("color: #E2E8F0; font-size: 18px; letter-spacing: 2px; "
                       "border: 1px solid #94A3B8; border-radius: 18px; padding: 6px 22px;"));
    quote_ = new QLabel(content_);
    quote_->setObjectName(QStringLiteral("saverQuote"));
    quote_->setAlignment(Qt::AlignCenter);
    quote_->setWordWrap(true);
    quote_->setStyleSheet(QStringLiteral("color: #F1F5F9; font-size: 34px; font-weight: 300;"));
    column->addWidget(clock_);
    column->addWidget(pill_, 0, Qt::AlignHCenter);
    column->addWidget(quote_);

    corner_ = new QLabel(this);
    corner_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,90); font-size: 13px;"));

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("saverCard"));
    card_->setFixedWidth(380);
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(
        QStringLiteral("#saverCard { background: #1E293B; border: 1px solid #334155; "
                       "border-radius: 12px; } QLabel { color: #E2E8F0; }"));
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(24, 22, 24, 22);
    cardColumn->setSpacing(10);
    auto* lock = new QLabel(card_);
    lock->setPixmap(
        formIconPixmap(FormIcon::lock, 40, QColor(0x93, 0xC5, 0xFD), devicePixelRatioF()));
    cardColumn->addWidget(lock, 0, Qt::AlignHCenter);
    cardName_ = new QLabel(card_);
    cardName_->setAlignment(Qt::AlignCenter);
    cardName_->setWordWrap(true);
    cardName_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    cardColumn->addWidget(cardName_);
    auto* ask = new QLabel(AppStrings::of(QStringLiteral("ssaver_enter_password")), card_);
    ask->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(ask);
    password_ = new NoSelectField(card_);
    password_->setObjectName(QStringLiteral("saverPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setContextMenuPolicy(Qt::NoContextMenu);
    password_->setMinimumHeight(36);
    cardColumn->addWidget(password_);
    error_ = new QLabel(card_);
    error_->setStyleSheet(QStringLiteral("color: #F87171; font-size: 12px;"));
    cardColumn->addWidget(error_);
    auto* buttons = new QHBoxLayout();
    cancel_ = new QPushButton(AppStrings::of(QStringLiteral("cancel")), card_);
    unlock_ = new QPushButton(AppStrings::of(QStringLiteral("ssaver_unlock")), card_);
    for (QPushButton* b : {cancel_, unlock_}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
        buttons->addWidget(b, 1);
    }
    unlock_->setStyleSheet(QStringLiteral("background: #2563EB; color: white; font-weight: 600;"));
    cardColumn->addLayout(buttons);
    // The cross-fade: a picture of the face before the change fades out where it was while the
    // content, with the next face, fades in.
    fading_ = new QLabel(this);
    fading_->setObjectName(QStringLiteral("saverFadingFace"));
    fading_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fading_->hide();
    fadeOut_ = new QGraphicsOpacityEffect(fading_);
    fading_->setGraphicsEffect(fadeOut_);
    // A widget of its own needs an effect of its own, as Qt lets an effect serve one widget at a
    // time. This one is enabled just for the length of a fade.
    fadeIn_ = new QGraphicsOpacityEffect(content_);
    fadeIn_->setEnabled(false);
    content_->setGraphicsEffect(fadeIn_);
    fade_ = new QVariantAnimation(this);
    fade_->setObjectName(QStringLiteral("saverFade"));
    fade_->setDuration(kChangeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    // The two opacities add up to 1: at 0.25 the new face is drawn at 0.25 and the old picture at
    // 0.75.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double v = value.toDouble();
        fadeIn_->setOpacity(v);
        fadeOut_->setOpacity(1.0 - v);
    });
    // Runs when the fade reaches its end, not when stop() cuts it short; whoever stops a fade
    // early has to tidy up or start a new one.
    connect(fade_, &QVariantAnimation::finished, this, [this]() {
        fading_->hide();
        fading_->clear();
        fadeIn_->setEnabled(false);  // drawn directly again
    });
    slide_ = new QPropertyAnimation(content_, "pos", this);
    slide_->setObjectName(QStringLiteral("saverSlide"));
    slide_->setDuration(kChangeMs);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    // A symmetric ease-in-out, half way at half time. The spline has to end at (1, 1).
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    slide_->setEasingCurve(easeInOut);

    connect(cancel_, &QPushButton::clicked, this, [this]() {
        password_->clear();
        state_.back();
    });
    // Button and Enter share one path. Enter still arrives while a check runs, as only the buttons
    // are disabled then; unlock() itself ignores it, and an empty text too.
    connect(unlock_, &QPushButton::clicked, this, [this]() { state_.unlock(password_->text()); });
    connect(password_, &QLineEdit::returnPressed, this,
            [this]() { state_.unlock(password_->text()); });
    refresh();
}

// Reached through the state's focusPassword callback, once a password is known to be set and after
// each failed try, so typing starts from an empty field.
void SaverWindow::focusPassword() {
    password_->clear();
    password_->setFocus(Qt::OtherFocusReason);
}

// Two equal strings mean the same face, which is how refresh() leaves clock ticks unanimated. The
// prefix keeps a quote's face from being empty even when its text is, as empty stands for the
// card.
QString SaverWindow::face() const {
    if (state_.cardShowing()) return {};
    return state_.clockShowing() ? QStringLiteral("clock")
                                 : QStringLiteral("quote:") + state_.quote();
}

// Stops a running fade first, so that its next step cannot overwrite the opacities set here. Both
// are at their starting values before the picture and the new face are painted together.
void SaverWindow::crossFadeFrom(const QPixmap& before, const QPoint& at) {
    fade_->stop();
    fading_->setPixmap(before);
    // The label takes logical size: a grab of 1600 x 600 pixels at a ratio of 2 needs a label of
    // 800 x 300.
    fading_->resize(before.deviceIndependentSize().toSize());
    fading_->move(at);
    fading_->show();
    fading_->raise();
    fadeOut_->setOpacity(1.0);
    fadeIn_->setOpacity(0.0);
    fadeIn_->setEnabled(true);
    fade_->start();
}

void SaverWindow::refresh() {
    // Only a change of face on a shown window is animated; the clock's ticks are not.
    const QString next = face();
    // False on the first drawing and on the way to or from the card, which therefore switch at
    // once.
    const bool animate = isVisible() && !shownFace_.isEmpty() && !next.isEmpty();
    if (animate && next != shownFace_) {
        // The old face is grabbed before the labels below change, and with the effect off, or a
        // fade still running would leave the picture half transparent.
        fadeIn_->setEnabled(false);
        crossFadeFrom(content_->grab(), content_->pos());
    } else if (next.isEmpty()) {
        // The card cuts a fade short. The finished handler does not run then, so the picture and
        // the effect are put away here.
        fade_->stop();
        fading_->hide();
        fadeIn_->setEnabled(false);
    }
    shownFace_ = next;

    const bool card = state_.cardShowing();
    const bool clock = state_.clockShowing();
    const QString name = state_.companyName();
    clock_->setVisible(clock);
    // The company appears as the pill under the clock, and as the corner label under a quote.
    pill_->setVisible(clock && !state_.companyId().isEmpty() && !name.isEmpty());
    quote_->setVisible(!clock);
    corner_->setVisible(!clock && !card && !name.isEmpty());
    clock_->setText(ScreenSaverState::clockText(Clock::now().time()));
    pill_->setText(name.toUpper());
    quote_->setText(state_.quote());
    corner_->setText(name);
    content_->setVisible(!card);
    card_->setVisible(card);
    cardName_->setText(name);
    error_->setText(state_.error());
    error_->setVisible(!state_.error().isEmpty());
    cancel_->setEnabled(!state_.verifying());
    unlock_->setEnabled(!state_.verifying());
    if (!card) password_->clear();
    // The pointer shows only on the card.
    setCursor(card ? Qt::ArrowCursor : Qt::BlankCursor);
    // Comes after the texts and visibilities, because the sizes are measured from them. `animate`
    // is also true on a clock tick; place() slides only when the position differs.
    place(animate);
    update();
}

// Call it after anything that changes a size or the state's position; it lays out the content, the
// card and the corner label together.
void SaverWindow::place(bool slide) {
    const int margin = width() / 8;
    const QSize area(width() - 2 * margin, height() / 2);
    content_->setFixedWidth(area.width());
    content_->adjustSize();
    // The content's alignment: -1 … 1 over the free space, centred at 0.
    const QPointF at = state_.position();
    // With a window 1920 wide the content is 1440 wide, leaving 240 on either side: x = 0 puts it
    // at 240, x = 0.25 at 300 and x = -0.25 at 180.
    const QPoint target(int((width() - content_->width()) / 2.0 * (1 + at.x())),
                        int((height() - content_->height()) / 2.0 * (1 + at.y())));
    // Starts from where the content is now, so a slide interrupted by another does not jump.
    if (slide && at != shownPosition_) {
        slide_->stop();
        slide_->setStartValue(content_->pos());
        slide_->setEndValue(target);
        slide_->start();
    } else if (slide_->state() == QAbstractAnimation::Running) {
        slide_->setEndValue(target);  // a new size on the way keeps the slide going
    } else {
        content_->move(target);
    }
    // Without this the next clock tick would see a new position again and restart the slide.
    shownPosition_ = at;
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    corner_->adjustSize();
    corner_->move(width() - corner_->width() - 24, height() - corner_->height() - 18);
}

void SaverWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x05, 0x07, 0x0D));
}

void SaverWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Also gets the keys that the password field leaves unhandled, Esc among them. During a check Esc
// is swallowed like the rest, in step with the disabled Cancel button.
void SaverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && state_.cardShowing() && !state_.verifying()) {
        password_->clear();
        state_.back();
        return;
    }
    event->accept();  // no key leaves the saver
}

}  // namespace orvanta
