/*
 * Paints one form icon on a transparent square pixmap. Positions are fractions of the side in
 * logical pixels, and the ratio set on the pixmap before the painter opens maps them to real ones.
 * One pen serves the whole icon and no brush is set, so the shapes stay outlines.
 */
#include "form_icon.h"

#include <QtCore/QRectF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace orvanta {

namespace {

// Two curves that meet at the corners. A quadratic curve goes only halfway to its control point:
// at s = 100 the corners lie at y 50 and the upper control point at 12, so the lid peaks at 31.
void paintEye(QPainter& p, const QRectF& r, qreal s) {
    QPainterPath lid;
    lid.moveTo(r.left() + s * 0.08, r.center().y());
    lid.quadTo(r.center().x(), r.top() + s * 0.12, r.right() - s * 0.08, r.center().y());
    lid.quadTo(r.center().x(), r.bottom() - s * 0.12, r.left() + s * 0.08, r.center().y());
    p.drawPath(lid);
    p.drawEllipse(r.center(), s * 0.13, s * 0.13);
}

}  // namespace

QPixmap formIconPixmap(FormIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF r(0, 0, s, s);
    // A twelfth of the side, at least 1: size 24 gives 2.
    QPen pen(color, qMax(1.0, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (icon) {
        case FormIcon::shield: {
            QPainterPath path;
            path.moveTo(r.center().x(), r.top() + s * 0.08);
            path.lineTo(r.right() - s * 0.16, r.top() + s * 0.22);
            // This curve and the next mirror each other about the centre line and meet at the
            // bottom tip, so a change to one needs the same in the other.
            path.cubicTo(r.right() - s * 0.16, r.top() + s * 0.62, r.center().x() + s * 0.12,
                         r.bottom() - s * 0.14, r.center().x(), r.bottom() - s * 0.08);
            path.cubicTo(r.center().x() - s * 0.12, r.bottom() - s * 0.14, r.left() + s * 0.16,
                         r.top() + s * 0.62, r.left() + s * 0.16, r.top() + s * 0.22);
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case FormIcon::person:
            p.drawEllipse(QPointF(r.center().x(), r.top() + s * 0.32), s * 0.16, s * 0.16);
            // The rectangle reaches down to 1.16 of the side, past the pixmap, but only its upper
            // half is drawn, which ends at 0.86.
            p.drawArc(QRectF(r.left() + s * 0.18, r.top() + s * 0.56, s * 0.64, s * 0.6), 0,
                      180 * 16);
            break;
        case FormIcon::lock:
            p.drawRoundedRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.44, s * 0.6, s * 0.44),
                              s * 0.06, s * 0.06);
            // The half circle ends at 0.37 down, the middle of its rectangle; the two lines below
            // carry it on to the body's top at 0.44.
            p.drawArc(QRectF(r.left() + s * 0.32, r.top() + s * 0.12, s * 0.36, s * 0.5), 0,
                      180 * 16);
            p.drawLine(QPointF(r.left() + s * 0.32, r.top() + s * 0.37),
                       QPointF(r.left() + s * 0.32, r.top() + s * 0.44));
            p.drawLine(QPointF(r.right() - s * 0.32, r.top() + s * 0.37),
                       QPointF(r.right() - s * 0.32, r.top() + s * 0.44));
            break;
        case FormIcon::eye:
            paintEye(p, r, s);
            break;
        case FormIcon::eyeOff:
            paintEye(p, r, s);
            p.drawLine(QPointF(r.left() + s * 0.16, r.bottom() - s * 0.16),
                       QPointF(r.right() - s * 0.16, r.top() + s * 0.16));
            break;
        case FormIcon::info:
            p.drawEllipse(r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
            p.drawLine(QPointF(r.center().x(), r.top() + s * 0.45),
                       QPointF(r.center().x(), r.bottom() - s * 0.28));
            // The pen's round cap turns the point into a dot as wide as the stroke.
            p.drawPoint(QPointF(r.center().x(), r.top() + s * 0.31));
            break;
        case FormIcon::search:
            p.drawEllipse(QRectF(r.left() + s * 0.14, r.top() + s * 0.14, s * 0.5, s * 0.5));
            // The lens has its centre at 0.39 and radius 0.25, so its rim crosses the diagonal
            // near 0.57, where the handle starts.
            p.drawLine(QPointF(r.left() + s * 0.56, r.top() + s * 0.56),
                       QPointF(r.right() - s * 0.14, r.bottom() - s * 0.14));
            break;
    }
    return pm;
}

}  // namespace orvanta
