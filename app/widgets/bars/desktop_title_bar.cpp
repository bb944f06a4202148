/*
 * Lays out the title bar and passes its gestures to WindowControl. Minimise, maximise, close and
 * drag go out as calls; the window's state comes back as the maximized and restored signals, or as
 * the answer to askMaximized, and reaches the middle button through setMaximized. The signals are
 * connected at the first show, not in the constructor. The company name follows the process-wide
 * text from company(), and the taglines are reread when the language changes.
 */
#include "desktop_title_bar.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "language/app_strings.h"
#include "platform/window_control.h"
#include "theme/app_theme.h"
#include "widgets/bars/caption_button.h"
#include "widgets/elided_label.h"
#include "widgets/icons/asset_image.h"

namespace orvanta {

namespace {

constexpr QRgb kGradientStart = 0xFF1A365D;
constexpr QRgb kGradientEnd = 0xFF2563EB;
constexpr int kDividerGap = 14;

QColor whiteAt(qreal opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Chosen outside the coroutine: GCC 12 mishandles a coroutine that awaits in both branches of
// an if or of a conditional expression.
QCoro::Task<> toggledState(bool maximized) {
    return maximized ? WindowControl::leaveMaximised() : WindowControl::maximize();
}

QWidget* makeDivider(QWidget* parent) {
    auto* d = new QWidget(parent);
    d->setFixedSize(1, 18);
    // Without autofill a plain widget paints no background, so the palette colour would not show;
    // at 45 % opacity the bar's gradient shines through.
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, whiteAt(0.45));
    d->setPalette(pal);
    return d;
}

QLabel* makeText(QWidget* parent, const TextStyle& style, qreal opacity) {
    auto* l = new QLabel(parent);
    l->setFont(style.font());
    // Explicit style: the application's style sheet must not recolour the bar's texts.
    const QColor c = whiteAt(opacity);
    l->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, %1); background: transparent;").arg(c.alpha()));
    return l;
}

// A divider with its 14 px on each side, as one layout item.
void addDivider(QHBoxLayout* row, QWidget* divider) {
    row->addSpacing(kDividerGap);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(kDividerGap);
}

}  // namespace

ObservableText& DesktopTitleBar::company() {
    static ObservableText value;
    return value;
}

DesktopTitleBar::DesktopTitleBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopTitleBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("titleBarLogo"));
    logo->setPixmap(
        assetImage(QStringLiteral("assets/orvanta_logo_desktop.png"), 26, devicePixelRatioF()));
    logo->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addSpacing(8);

    TextStyle nameStyle{16, QFont::Bold, 0xFFFFFFFF, 0.3};
    auto* name = makeText(this, nameStyle, 1.0);
    name->setText(QStringLiteral("Orvanta"));
    row->addWidget(name, 0, Qt::AlignVCenter);

    const TextStyle tagStyle{13, QFont::Medium, 0xFFFFFFFF, 0};
    addDivider(row, makeDivider(this));
    taglineSimple_ = makeText(this, tagStyle, 0.9);
    taglineSimple_->setObjectName(QStringLiteral("taglineSimple"));
    row->addWidget(taglineSimple_, 0, Qt::AlignVCenter);
    addDivider(row, makeDivider(this));
    taglineSmart_ = makeText(this, tagStyle, 0.9);
    taglineSmart_->setObjectName(QStringLiteral("taglineSmart"));
    row->addWidget(taglineSmart_, 0, Qt::AlignVCenter);

    // The company part takes the rest of the row, so the caption buttons stay at the right end
    // however long the name is.
    auto* companyPart = new QWidget(this);
    companyPart->setObjectName(QStringLiteral("companyPart"));
    companyPart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    companyPart->setMinimumWidth(0);
    auto* companyRow = new QHBoxLayout(companyPart);
    companyRow->setContentsMargins(0, 0, 8, 0);
    companyRow->setSpacing(0);
    companyDivider_ = makeDivider(companyPart);
    addDivider(companyRow, companyDivider_);
    companyName_ = new ElidedLabel(companyPart);
    companyName_->setObjectName(QStringLiteral("companyName"));
    companyName_->setFont(TextStyle{14, QFont::Bold, 0xFFFFFFFF, 0}.font());
    companyName_->setColor(Qt::white);
    companyRow->addWidget(companyName_, 1);
    row->addWidget(companyPart, 1);

    auto* minimise = new CaptionButton(
        LineIcon::minimise, []() { WindowControl::minimize(); }, std::nullopt, 18, this);
    minimise->setObjectName(QStringLiteral("minimiseButton"));
    // The icon comes from state_ even here, so button and state agree from the start; setMaximized
    // acts only on a change and would not correct a mismatch.
    maximiseButton_ = new CaptionButton(
        state_.middleIcon(), []() { _toggleMaximize(); }, std::nullopt, state_.middleIconSize(),
        this);
    maximiseButton_->setObjectName(QStringLiteral("maximiseButton"));
    // Its own hover colour replaces the white tint that the other two get from std::nullopt.
    auto* close = new CaptionButton(
        LineIcon::close, []() { WindowControl::close(); }, QColor::fromRgba(0xFFE81123), 18, this);
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(minimise);
    row->addWidget(maximiseButton_);
    row->addWidget(close);

    retranslate();
    // The changed signal tells only of later changes, so a bar built while a company is open must
    // read the current name itself.
    showCompany(company().value());
    connect(&company(), &ObservableText::changed, this, &DesktopTitleBar::showCompany);
}

// A bar that was never shown has no connections to cut. The null arguments match any signal and
// any slot, so one call drops both connections to this bar.
DesktopTitleBar::~DesktopTitleBar() {
    if (subscribed_) disconnect(&WindowControl::events(), nullptr, this, nullptr);
}

void DesktopTitleBar::retranslate() {
    taglineSimple_->setText(AppStrings::of(QStringLiteral("dsk_tagline_simple")));
    taglineSmart_->setText(AppStrings::of(QStringLiteral("dsk_tagline_smart")));
}

// An empty name hides the divider too, so no lone stroke stays after the taglines.
void DesktopTitleBar::showCompany(const QString& name) {
    const bool shown = !name.isEmpty();
    companyDivider_->setVisible(shown);
    companyName_->setVisible(shown);
    companyName_->setText(name);
}

// The same value can arrive twice, as when a signal and askMaximized's answer agree; the button is
// touched only when the flag flips.
void DesktopTitleBar::setMaximized(bool maximized) {
    if (!state_.setMaximized(maximized)) return;
    maximiseButton_->setIcon(state_.middleIcon(), state_.middleIconSize());
}

// Runs at every show, but the flag lets it connect only once; a second pass would double the
// connections. The signals are connected before the window is asked, so a change that comes while
// the answer is pending is heard.
void DesktopTitleBar::subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    WindowControl::listen();
    connect(&WindowControl::events(), &WindowControl::maximized, this,
            [this]() { setMaximized(true); });
    connect(&WindowControl::events(), &WindowControl::restored, this,
            [this]() { setMaximized(false); });
    askMaximized(QPointer<DesktopTitleBar>(this));
}

// Static, with a QPointer, because the bar can be destroyed while the answer is awaited; self is
// then null and the answer is dropped.
QCoro::Task<> DesktopTitleBar::askMaximized(QPointer<DesktopTitleBar> self) {
    const bool maximized = co_await WindowControl::isMaximized();
    if (self) self->setMaximized(maximized);
}

// Asks the window itself instead of reading state_. It touches no bar, so it may finish after the
// bar is gone; the icon is not set here but follows the signals.
QCoro::Task<> DesktopTitleBar::_toggleMaximize() {
    const bool maximized = co_await WindowControl::isMaximized();
    co_await toggledState(maximized);
}

void DesktopTitleBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    subscribe();
}

void DesktopTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor::fromRgba(kGradientStart));
    g.setColorAt(1, QColor::fromRgba(kGradientEnd));
    p.fillRect(rect(), g);
}

void DesktopTitleBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The caption buttons take their own presses; everything else on the bar is the drag area.
void DesktopTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Only remembers the press: the move waits until the pointer has travelled far enough, so a
    // plain click does not start one.
    pressed_ = true;
    dragStarted_ = false;
    pressPos_ = event->position().toPoint();
    event->accept();
}

void DesktopTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || dragStarted_ || !(event->buttons() & Qt::LeftButton)) return;
    // With a drag distance of 10, moving by 6 and 3 sums to 9 and does nothing yet; 6 and 4
    // reaches 10 and starts the move. dragStarted_ then blocks another beginMove during the same
    // press.
    if ((event->position().toPoint() - pressPos_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    dragStarted_ = true;
    WindowControl::beginMove();
    event->accept();
}

void DesktopTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    dragStarted_ = false;
    event->accept();
}

void DesktopTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Cleared so that moving with the button still held after the double click does not start a
    // drag.
    pressed_ = false;
    _toggleMaximize();
    event->accept();
}

}  // namespace orvanta
