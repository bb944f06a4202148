/*
 * Paints one line of text, cut at the right to fit the widget. The whole text stays stored, and
 * the cut form is worked out from the current width at each call, so a resize leaves nothing
 * stale.
 */
#include "elided_label.h"

#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace orvanta {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    text_ = text;
    // The size hint depends on the text, so the layout must ask for it again.
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const {
    // The whole text's width rounded up: at its rounded-down advance the text would be elided.
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(text_)) + 1;
    // Empty text asks for no width but keeps the line's height.
    return {text_.isEmpty() ? 0 : width, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace orvanta
