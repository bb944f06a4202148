/*
 * Draws a three-quarter arc that a timer turns. Showing the widget starts the timer and hiding it
 * stops it, so a hidden indicator does not tick.
 */
#include "circular_progress_indicator.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

#include "theme/app_theme.h"

namespace orvanta {

// The stroke is a ninth of the diameter but at least 2: 36 gives 4, 12 gives 2.
CircularProgressIndicator::CircularProgressIndicator(int diameter, QWidget* parent)
    : QWidget(parent),
      color_(QColor::fromRgba(AppTheme::light().primary)),
      stroke_(qMax(2.0, diameter / 9.0)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CircularProgressIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void CircularProgressIndicator::setStrokeWidth(qreal width) {
    stroke_ = width;
    update();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Keeps the arc's outer edge inside the widget: a stroke of 4 insets by 3.
    const qreal m = stroke_ / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(m, m, -m, -m);
    // Angles count sixteenths of a degree, anticlockwise, so the negated start turns the arc
    // clockwise.
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void CircularProgressIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
    // A full turn takes 30 ticks of 30 ms, about 0.9 s.
    angle_ = (angle_ + 12) % 360;
    update();
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
    timer_.start(30, this);
    QWidget::showEvent(event);
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace orvanta
