/*
 * Shows the notices of one page or window in a label laid over its bottom edge. post queues a text
 * and showNext takes the front one; when the timer ends, dismiss clears the notice and calls
 * showNext again, until the queue is empty and the bar hides. postAction bypasses the queue and
 * starts no timer, so its notice has no end of its own.
 */
#include "notice_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace orvanta {

namespace {

constexpr int kHeight = 44;
constexpr int kMargin = 12;

QString toneStyle(NoticeBar::Tone tone) {
    switch (tone) {
        case NoticeBar::Tone::success:
            return QStringLiteral("background: #2E7D32; color: white;");
        case NoticeBar::Tone::error:
            return QStringLiteral("background: #D32F2F; color: white;");
        case NoticeBar::Tone::warning:
            return QStringLiteral("background: #EF6C00; color: white;");
        case NoticeBar::Tone::navy:
            return QStringLiteral("background: #1A237E; color: white;");
        case NoticeBar::Tone::plain:
            break;
    }
    return QStringLiteral("background: #323232; color: white;");
}

}  // namespace

// Climbs from the widget to the first stack or window and reuses the bar found there. Only direct
// children are searched, so the bar of another stack nested deeper inside is not taken for this
// one's.
NoticeBar* NoticeBar::of(QWidget* widget) {
    QWidget* page = widget;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        page = w;
        if (qobject_cast<QStackedWidget*>(w) || w->isWindow()) break;
    }
    if (auto* bar = page->findChild<NoticeBar*>(QString(), Qt::FindDirectChildrenOnly)) return bar;
    return new NoticeBar(page);
}

NoticeBar::NoticeBar(QWidget* page) : QLabel(page) {
    setObjectName(QStringLiteral("noticeBar"));
    setWordWrap(true);
    setContentsMargins(16, 0, 16, 0);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // Clicks pass to the page below; postAction lifts this for its button, and dropAction restores
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &NoticeBar::dismiss);
    page->installEventFilter(this);
    hide();
}

void NoticeBar::post(const QString& text, Tone tone) {
    // Queued first, because dismiss takes the next notice from the queue; postAction emptied that,
    // so after an action notice this one is at the front.
    queue_.emplace_back(text, tone);
    if (action_) {
        dismiss();  // an action notice gives way to the next notice at once
        return;
    }
    if (!shown_) showNext();
}

void NoticeBar::dismiss() {
    timer_.stop();
    shown_.reset();
    dropAction();
    showNext();
}

void NoticeBar::postAction(const QString& text, Tone tone, const QString& actionText,
                           std::function<void()> action, QObject* owner) {
    // Otherwise the time left of the previous notice would close this one.
    timer_.stop();
    queue_.clear();
    dropAction();
    if (!actionButton_) {
        actionButton_ = new QPushButton(this);
        actionButton_->setObjectName(QStringLiteral("noticeBarAction"));
        actionButton_->setFocusPolicy(Qt::NoFocus);
        actionButton_->setCursor(Qt::PointingHandCursor);
        actionButton_->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: #FFD54F; border: none; "
            "font-weight: 700; font-size: 13px; padding: 0 8px; }"));
        connect(actionButton_, &QPushButton::clicked, this, [this] { triggerAction(); });
    }
    actionButton_->setText(actionText);
    action_ = std::move(action);
    actionOwner_ = owner;
    ownerGone_ = connect(owner, &QObject::destroyed, this, [this] {
        if (action_) dismiss();
    });
    shown_ = std::make_pair(text, tone);
    setText(text);
    setStyleSheet(QStringLiteral("QLabel#noticeBar { ") + toneStyle(tone) +
                  QStringLiteral(" border-radius: 6px; font-size: 13px; }"));
    // The attribute covers child widgets too, so the button gets clicks only once it is off.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Shown before place(), which leaves room for the button only when it is not hidden.
    actionButton_->show();
    place();
    show();
    raise();
}

bool NoticeBar::triggerAction() {
    if (!action_) return false;
    // Moved out first, because dismiss clears action_; run after dismiss, so that a notice posted
    // by the action itself is not the one dismissed.
    std::function<void()> action = std::move(action_);
    dismiss();
    action();
    return true;
}

void NoticeBar::dismissActionOf(const QObject* owner) {
    if (action_ && actionOwner_ == owner) dismiss();
}

void NoticeBar::dropAction() {
    action_ = nullptr;
    actionOwner_.clear();
    disconnect(ownerGone_);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (actionButton_) actionButton_->hide();
}

QStringList NoticeBar::pendingTexts() const {
    QStringList texts;
    for (const auto& [text, tone] : queue_) texts << text;
    return texts;
}

std::optional<NoticeBar::Tone> NoticeBar::shownTone() const {
    if (!shown_) return std::nullopt;
    return shown_->second;
}

void NoticeBar::showNext() {
    if (queue_.empty()) {
        hide();
        return;
    }
    shown_ = queue_.front();
    queue_.pop_front();
    setText(shown_->first);
    setStyleSheet(QStringLiteral("QLabel#noticeBar { ") + toneStyle(shown_->second) +
                  QStringLiteral(" border-radius: 6px; font-size: 13px; }"));
    place();
    show();
    raise();
    timer_.start(kShowMs);
}

void NoticeBar::place() {
    const QWidget* page = parentWidget();
    if (!page) return;
    // For an 800 x 600 page the bar is 776 wide and stands at 12, 544. Inside it a button 60 wide
    // starts at 708 and the text ends at 692, 16 px before it.
    const int w = qMax(0, page->width() - 2 * kMargin);
    setGeometry(kMargin, qMax(0, page->height() - kHeight - kMargin), w, kHeight);
    // The action's button stands at the right end; the text keeps clear of it.
    const bool action = actionButton_ && actionButton_->isVisibleTo(this);
    const int bw = action ? actionButton_->sizeHint().width() : 0;
    setContentsMargins(16, 0, action ? bw + 24 : 16, 0);
    if (action) actionButton_->setGeometry(qMax(0, w - bw - 8), 0, bw, kHeight);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
    // The bar is in no layout, so it has to follow the page's size itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace orvanta
