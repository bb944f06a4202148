/*
 * Draws one title-bar button and turns mouse events into taps. The enter and leave events set
 * hovered_, which background() turns into a colour for paintEvent. A tap needs a left press
 * followed by a left release inside the button; pressed_ carries the first half to the second.
 */
#include "caption_button.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace orvanta {

CaptionButton::CaptionButton(LineIcon icon, std::function<void()> onTap,
                             std::optional<QColor> hoverColor, int iconSize, QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      onTap_(std::move(onTap)),
      hoverColor_(std::move(hoverColor)),
      iconSize_(iconSize) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

void CaptionButton::setIcon(LineIcon icon, int iconSize) {
    icon_ = icon;
    iconSize_ = iconSize;
    update();
}

QColor CaptionButton::background() const {
    if (!hovered_) return Qt::transparent;
    if (hoverColor_) return *hoverColor_;
    QColor c(Qt::white);
    c.setAlphaF(0.15f);
    return c;
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
    // Dividing by 2.0 keeps half pixels: a 15 px icon in the 52 x 44 button starts at 18.5, 14.5,
    // an 18 px one at 17, 13.
    const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                     iconSize_);
    paintLineIcon(p, icon_, box, Qt::white);
}

void CaptionButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

void CaptionButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    // Accepted for every mouse button: an ignored press would go on to the parent, where the title
    // bar could take it as the start of a drag.
    event->accept();
}

void CaptionButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tap && onTap_) onTap_();
}

// A double click on a button is two taps, never the title bar's maximise toggle.
void CaptionButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

}  // namespace orvanta
