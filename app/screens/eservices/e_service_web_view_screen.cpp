/*
 * Builds the portal screen and its pop-up screens around a web page that is no child widget but
 * lies over the window at a given rectangle. PortalScreen asks for the environment when shown,
 * opens the view once the environment is ready and the screen visible, and from then on passes on
 * each move, resize, show and hide of the body. Both subclasses create their state first and hand
 * it to addPortalBody(). A window requested by the portal page is pushed on the navigator as a new
 * pop-up screen.
 */
#include "screens/eservices/e_service_web_view_screen.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

// The static local is built on first use, so a provider can be set at any point of start-up
// without depending on initialisation order.
PortalDownloadsProvider& portalDownloadsProvider() {
    static PortalDownloadsProvider provider;
    return provider;
}

PortalDownloadHooks downloadHooksFor(const PortalDownloadsSite& site) {
    const PortalDownloadsProvider& provider = portalDownloadsProvider();
    // Calling an empty std::function throws, so without a provider the screen gets empty hooks.
    return provider ? provider(site) : PortalDownloadHooks();
}

// The body: a progress indicator while the environment is asked for, then the place the web
// view lies over; a thin running bar above it while a page loads.
QProgressBar* portalLoadingBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("portalLoading"));
    // An empty range makes the bar run without showing a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

// The order of adding matters: refresh() selects the waiting page as index 0 and the place for the
// view as index 1.
QStackedLayout* portalBody(QWidget* body) {
    auto* stack = new QStackedLayout(body);
    auto* waiting = new QWidget(body);
    waiting->setObjectName(QStringLiteral("portalWaiting"));
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularProgressIndicator(36, waiting), 0, Qt::AlignCenter);
    stack->addWidget(waiting);
    auto* place = new QWidget(body);
    place->setObjectName(QStringLiteral("portalViewPlace"));
    stack->addWidget(place);
    return stack;
}

// Gives the body's rectangle in coordinates of the top-level window, whose handle the view is
// opened with. A body at (0, 40) in a screen that sits at (200, 0) in the window gives (200, 40).
QRect portalArea(QWidget* body) {
    QWidget* window = body->window();
    return QRect(body->mapTo(window, QPoint(0, 0)), body->size());
}

// The view lies over the body: it follows the body's size and place, and shows only while the
// screen does.
bool portalPlacementEvent(QEvent* event) {
    return event->type() == QEvent::Resize || event->type() == QEvent::Move;
}

}  // namespace

class PortalNoticeStrip final : public QLabel {
  public:
    explicit PortalNoticeStrip(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("portalNotice"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setContentsMargins(12, 8, 12, 8);
        hide();
        timer_.setSingleShot(true);
        timer_.setInterval(NoticeBar::kShowMs);
        // The text is cleared as well as hidden, because noticeText() reports the label's text and
        // must be empty once the strip is gone.
        connect(&timer_, &QTimer::timeout, this, [this]() {
            clear();
            hide();
        });
    }
    void post(const QString& text, bool success) {
        setText(text);
        setStyleSheet(success ? QStringLiteral("background: #2E7D32; color: white;")
                              : QStringLiteral("background: #D32F2F; color: white;"));
        show();
        // Starting a running timer restarts it, so a second notice gets its full time instead of
        // the rest of the first one's.
        timer_.start();
    }

  private:
    QTimer timer_;
};

void setPortalDownloadsProvider(PortalDownloadsProvider provider) {
    portalDownloadsProvider() = std::move(provider);
}

// Must run in the subclass's constructor, before the screen can be shown: the show and hide
// handlers and refresh() use the members set here without a null check.
void PortalScreen::addPortalBody(QBoxLayout* column, PortalViewState* view,
                                 const QString& bodyName, bool popup) {
    view_ = view;
    loadingBar_ = portalLoadingBar(this);
    column->addWidget(loadingBar_);
    body_ = new QWidget(this);
    body_->setObjectName(bodyName);
    bodyStack_ = portalBody(body_);
    column->addWidget(body_, 1);
    notice_ = new PortalNoticeStrip(this);
    column->addWidget(notice_);
    // The body can move or resize without any event to the screen itself, so its events are
    // watched directly.
    body_->installEventFilter(this);
    // The hooks go in before the view can open, because openView() registers their capture script
    // ahead of the first page.
    view_->setDownloadHooks(downloadHooksFor(
        {this, view_, popup, [this](const QString& text, bool ok) { notice_->post(text, ok); }}));
    // A change of the environment or of loading arrives by the same signal, so each one updates
    // the bar and also tries to open the view.
    connect(view_, &PortalViewState::changed, this, [this]() {
        refresh();
        openViewWhenReady();
    });
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

void PortalScreen::refresh() {
    bodyStack_->setCurrentIndex(view_->environmentReady() ? 1 : 0);
    // The bar stays hidden while the environment is awaited, since the waiting page has its own
    // indicator.
    loadingBar_->setVisible(view_->environmentReady() && view_->loading());
}

QString PortalScreen::noticeText() const { return notice_->text(); }

void PortalScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!view_->environmentReady()) view_->prepare();
    // The body may have changed size while the screen was hidden, so the view gets the present
    // rectangle along with being shown again.
    if (viewAsked_) view_->place(portalArea(body_), true);
    openViewWhenReady();
}

void PortalScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Qt does not hide the page with the screen, as it is no child; without this it would go on
    // covering the next screen.
    if (viewAsked_) view_->place(portalArea(body_), false);
}

bool PortalScreen::eventFilter(QObject* watched, QEvent* event) {
    // Before the view is asked for, moves need no report: openView() receives the rectangle valid
    // at that moment.
    if (watched == body_ && viewAsked_ && portalPlacementEvent(event))
        view_->place(portalArea(body_), isVisible());
    return QWidget::eventFilter(watched, event);
}

// Called from showEvent() and on each changed(), because either visibility or the environment may
// come last. viewAsked_ is set before the call, so later signals cannot ask for a second view.
void PortalScreen::openViewWhenReady() {
    if (viewAsked_ || !view_->environmentReady() || !isVisible()) return;
    viewAsked_ = true;
    // A pending layout would still give the body its old rectangle, so it is carried out before
    // the area is measured.
    layout()->activate();
    view_->openView(static_cast<quint64>(window()->winId()), portalArea(body_));
}

EServiceWebViewScreen::EServiceWebViewScreen(EServiceCredential credential, QWidget* parent)
    : PortalScreen(parent), state_(new EServiceWebViewState(std::move(credential), this)) {
    setObjectName(QStringLiteral("eServiceWebViewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("portalTitleBar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 6, 12, 6);
    auto* logo = new QLabel(titleBar);
    logo->setPixmap(assetImage(QStringLiteral("assets/orvanta_logo.png"), 32, devicePixelRatioF()));
    titleRow->addWidget(logo);
    auto* title = new QLabel(AppStrings::of(titleKey(state_->credential().serviceType())), titleBar);
    title->setObjectName(QStringLiteral("portalTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    // The logo's width on the far side keeps the title in the centre.
    titleRow->addSpacing(logo->sizeHint().width());
    column->addWidget(titleBar);

    addPortalBody(column, state_, QStringLiteral("portalBody"), false);
    connect(state_, &EServiceWebViewState::popupRequested, this,
            [this](int windowId) { showPopup(windowId); });
}

// The state is a child and would outlive this destructor body; closing it first stops its events
// before the base parts of the screen are torn down.
EServiceWebViewScreen::~EServiceWebViewScreen() { state_->close(); }

void EServiceWebViewScreen::keyPressEvent(QKeyEvent* event) {
    // Keys reach here only from outside the page: the page takes its own.
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void EServiceWebViewScreen::showPopup(int windowId) {
    // Outside a navigator there is nowhere to put the pop-up, and the request is dropped.
    if (NavigatorStack* nav = NavigatorStack::of(this))
        nav->push(new EServicePopupWebViewScreen(windowId));
}

// The window ID is the one the opening page's request carried; the state uses it to attach its
// view to that window.
EServicePopupWebViewScreen::EServicePopupWebViewScreen(int windowId, QWidget* parent)
    : PortalScreen(parent), state_(new EServicePopupWebViewState(windowId, this)) {
    setObjectName(QStringLiteral("eServicePopupWebViewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("portalPopupTitleBar"));
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 4, 8, 4);
    titleRow->addStretch(1);
    close_ = new QToolButton(titleBar);
    close_->setObjectName(QStringLiteral("portalPopupClose"));
    close_->setIcon(QIcon(lineIconPixmap(LineIcon::close, 18, palette().color(QPalette::WindowText),
                                         devicePixelRatioF())));
    close_->setToolTip(closeTooltip());
    close_->setAutoRaise(true);
    connect(close_, &QToolButton::clicked, this, [this]() { closePopup(); });
    titleRow->addWidget(close_);
    column->addWidget(titleBar);

    addPortalBody(column, state_, QStringLiteral("portalPopupBody"), true);

    // The page lies over the screen but is no child of it: the key counts anywhere in the
    // window while the pop-up is shown, also with the focus in its page.
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    closeKey->setContext(Qt::WindowShortcut);
    connect(closeKey, &QShortcut::activated, this, [this]() { closePopup(); });
}

EServicePopupWebViewScreen::~EServicePopupWebViewScreen() { state_->close(); }

QString EServicePopupWebViewScreen::closeTooltip() {
    // This text does not go through AppStrings, so it stays the same in every app language.
    return QStringLiteral("बंद करें");
}

void EServicePopupWebViewScreen::closePopup() {
    // The page is disposed of before the screen is popped, so it does not linger over the screen
    // beneath. The destructor's own close() then finds the state closed and does nothing.
    state_->close();
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop();
}

}  // namespace orvanta
