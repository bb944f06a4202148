/*
 * Draws outline icons with painter calls placed in fractions of the side of a square centred in
 * the caller's box. paintLineIcon() saves the caller's painter first and restores it last, so what
 * a case does to the pen or brush does not leak out; lineIconPixmap() runs it on a fresh
 * transparent pixmap. Each icon starts with a square-capped, mitred pen and no brush, and a case
 * that needs round ends or a fill sets them itself.
 */
#include "line_icon.h"

#include <QtCore/QRectF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

namespace orvanta {

void paintLineIcon(QPainter& p, LineIcon icon, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The largest centred square: a box of 30 by 20 gives s = 20, with 5 left free at either side.
    const qreal s = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // A fourteenth of the side, at least 1: 28 gives 2, 10 gives 1.
    const qreal stroke = qMax(1.0, s / 14.0);
    QPen pen(color, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // The painter keeps its own copy, so a later change to `pen` takes effect only after another
    // setPen().
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
        case LineIcon::minimise:
            // Square caps carry the bar half a stroke past both ends.
            p.drawLine(QPointF(r.left() + s * 0.2, r.center().y()),
                       QPointF(r.right() - s * 0.2, r.center().y()));
            break;
        case LineIcon::maximise:
            p.drawRect(r.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2));
            break;
        case LineIcon::restore: {
            // The front square spans 0.12 to 0.68 across and 0.32 to 0.88 down; the back one has
            // the same size, moved 0.2 right and 0.2 up.
            const QRectF front = r.adjusted(s * 0.12, s * 0.32, -s * 0.32, -s * 0.12);
            p.drawRect(front);
            QPainterPath back;
            // Only the visible part of the back square is drawn, from the front's top edge round
            // to its right edge. Nothing is filled, so a whole square would show through the front
            // one.
            back.moveTo(front.left() + s * 0.2, front.top());
            back.lineTo(front.left() + s * 0.2, r.top() + s * 0.12);
            back.lineTo(r.right() - s * 0.12, r.top() + s * 0.12);
            back.lineTo(r.right() - s * 0.12, front.bottom() - s * 0.2);
            back.lineTo(front.right(), front.bottom() - s * 0.2);
            p.drawPath(back);
            break;
        }
        case LineIcon::close:
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // The corners of a QRectF are exact, without the one-pixel offset of QRect, so the
            // strokes cross in the centre.
            p.drawLine(r.topLeft() + QPointF(s * 0.22, s * 0.22),
                       r.bottomRight() - QPointF(s * 0.22, s * 0.22));
            p.drawLine(r.topRight() + QPointF(-s * 0.22, s * 0.22),
                       r.bottomLeft() + QPointF(s * 0.22, -s * 0.22));
            break;
        case LineIcon::verifiedUser: {
            QPainterPath shield;
            shield.moveTo(r.center().x(), r.top() + s * 0.08);
            shield.lineTo(r.right() - s * 0.16, r.top() + s * 0.22);
            // The right side down to the tip; the next curve is its mirror image going up the left
            // side.
            shield.cubicTo(r.right() - s * 0.16, r.top() + s * 0.6, r.center().x() + s * 0.12,
                           r.bottom() - s * 0.14, r.center().x(), r.bottom() - s * 0.08);
            shield.cubicTo(r.center().x() - s * 0.12, r.bottom() - s * 0.14, r.left() + s * 0.16,
                           r.top() + s * 0.6, r.left() + s * 0.16, r.top() + s * 0.22);
            shield.closeSubpath();
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPath(shield);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // Goes down from (0.34, 0.5) to the low point at (0.46, 0.62), then up to (0.68,
            // 0.38), all within the shield.
            p.drawPolyline(QPolygonF{{r.left() + s * 0.34, r.top() + s * 0.5},
                                     {r.left() + s * 0.46, r.top() + s * 0.62},
                                     {r.right() - s * 0.32, r.top() + s * 0.38}});
            break;
        }
        case LineIcon::warning: {
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // drawPolygon() joins the last corner to the first, so three points close the
            // triangle.
            p.drawPolygon(QPolygonF{{r.center().x(), r.top() + s * 0.1},
                                    {r.right() - s * 0.08, r.bottom() - s * 0.14},
                                    {r.left() + s * 0.08, r.bottom() - s * 0.14}});
            p.drawLine(QPointF(r.center().x(), r.top() + s * 0.38),
                       QPointF(r.center().x(), r.top() + s * 0.6));
            // A dot thanks to the round cap set above. At 0.72 down it sits between the stem's end
            // at 0.6 and the base at 0.86.
            p.drawPoint(QPointF(r.center().x(), r.top() + s * 0.72));
            break;
        }
        case LineIcon::check:
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            // The points are (0.18, 0.5), (0.4, 0.74) and (0.84, 0.26).
            p.drawPolyline(QPolygonF{{r.left() + s * 0.18, r.center().y()},
                                     {r.left() + s * 0.4, r.bottom() - s * 0.26},
                                     {r.right() - s * 0.16, r.top() + s * 0.26}});
            break;
        case LineIcon::back:
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            // The shaft and both strokes of the head start from the same point at the left, (0.18,
            // 0.5); move all three together.
            p.drawLine(QPointF(r.left() + s * 0.18, r.center().y()),
                       QPointF(r.right() - s * 0.18, r.center().y()));
            p.drawLine(QPointF(r.left() + s * 0.18, r.center().y()),
                       QPointF(r.left() + s * 0.48, r.top() + s * 0.2));
            p.drawLine(QPointF(r.left() + s * 0.18, r.center().y()),
                       QPointF(r.left() + s * 0.48, r.bottom() - s * 0.2));
            break;
        case LineIcon::window: {
            const QRectF frame = r.adjusted(s * 0.08, s * 0.14, -s * 0.08, -s * 0.14);
            // The frame is drawn a fifth thicker than the usual stroke: 2.4 instead of 2 at s =
            // 28.
            pen.setWidthF(stroke * 1.2);
            p.setPen(pen);
            p.drawRoundedRect(frame, s * 0.06, s * 0.06);
            // With no pen the title strip keeps to the frame's own edges, and the brush alone
            // fills it. Its height is a fifth of the frame's 0.72, about 0.14 of the side.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), frame.height() * 0.2));
            break;
        }
        case LineIcon::phone: {
            // A handset seen from the side: two ear pieces joined by a curved grip.
            QPainterPath handset;
            // The outer edge comes first, bulging to the lower left on its way to (0.86, 0.8). Two
            // lines then cut the lower ear piece, the inner curve leads back up to (0.32, 0.42),
            // and the last line and the closing edge make the upper piece.
            handset.moveTo(r.left() + s * 0.22, r.top() + s * 0.14);
            handset.cubicTo(r.left() + s * 0.05, r.top() + s * 0.3, r.left() + s * 0.3,
                            r.bottom() - s * 0.05, r.right() - s * 0.14, r.bottom() - s * 0.2);
            handset.lineTo(r.right() - s * 0.28, r.bottom() - s * 0.36);
            handset.lineTo(r.right() - s * 0.42, r.bottom() - s * 0.3);
            handset.cubicTo(r.left() + s * 0.42, r.center().y() + s * 0.05, r.left() + s * 0.35,
                            r.center().y(), r.left() + s * 0.32, r.top() + s * 0.42);
            handset.lineTo(r.left() + s * 0.38, r.top() + s * 0.28);
            handset.closeSubpath();
            // Drawn as a filled shape without an outline; the restore() at the end takes the brush
            // off the caller's painter.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(handset);
            break;
        }
        case LineIcon::globe: {
            const QRectF g = r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
            p.drawEllipse(g);
            // Inset by 28% on both sides, the meridian keeps 44% of the globe's width: at s = 100
            // the globe is 80 wide and the meridian about 35.
            p.drawEllipse(g.adjusted(g.width() * 0.28, 0, -g.width() * 0.28, 0));
            p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
            p.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
            break;
        }
        case LineIcon::receipt: {
            const QRectF page = r.adjusted(s * 0.2, s * 0.1, -s * 0.2, -s * 0.1);
            QPainterPath outline;
            // The outline starts at the bottom left and runs round to the bottom right; the teeth
            // lead back to the start, so the path ends closed without closeSubpath().
            outline.moveTo(page.bottomLeft());
            outline.lineTo(page.topLeft());
            outline.lineTo(page.topRight());
            outline.lineTo(page.bottomRight());
            const int teeth = 4;
            const qreal w = page.width() / teeth;
            // Runs from right to left, one tooth a pass: up 0.06 at the middle of the tooth, then
            // down to its left end. The page is 0.6 wide, so a tooth is 0.15; the first pass (i =
            // 3) goes from 0.6 through 0.525 to 0.45, and the last ends at 0.
            for (int i = teeth - 1; i >= 0; --i) {
                outline.lineTo(page.left() + w * i + w / 2, page.bottom() - s * 0.06);
                outline.lineTo(page.left() + w * i, page.bottom());
            }
            p.drawPath(outline);
            // The text lines lie at 22, 44 and 66% of the page's height, clear of the teeth.
            for (int i = 1; i <= 3; ++i) {
                const qreal y = page.top() + page.height() * 0.22 * i;
                p.drawLine(QPointF(page.left() + s * 0.1, y), QPointF(page.right() - s * 0.1, y));
            }
            break;
        }
        case LineIcon::printer: {
            const QRectF body(r.left() + s * 0.12, r.top() + s * 0.36, s * 0.76, s * 0.34);
            p.drawRoundedRect(body, s * 0.05, s * 0.05);
            // The upper sheet ends at 0.36 down, exactly on the body's top edge. The lower one
            // runs from 0.58 to 0.86 and crosses the body's bottom edge at 0.7, which shows
            // through because nothing is filled.
            p.drawRect(QRectF(r.left() + s * 0.28, r.top() + s * 0.14, s * 0.44, s * 0.22));
            p.drawRect(QRectF(r.left() + s * 0.28, r.top() + s * 0.58, s * 0.44, s * 0.28));
            break;
        }
        case LineIcon::pencil: {
            // The body a bar slanting from the upper right down to the point at the lower left.
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            // The three points, (0.82, 0.18), (0.36, 0.64) and (0.14, 0.86), lie on one 45-degree
            // diagonal. Moving one off it would make the pencil crooked, since `across` is square
            // to that slant only.
            const QPointF top(r.right() - s * 0.18, r.top() + s * 0.18);
            const QPointF neck(r.left() + s * 0.36, r.bottom() - s * 0.36);
            const QPointF tip(r.left() + s * 0.14, r.bottom() - s * 0.14);
            // Half the body's width, across the slant.
            const QPointF across(s * 0.11, s * 0.11);
            QPainterPath body;
            // Down one long edge, round the point and up the other. The upper corners come to
            // (0.93, 0.29) and (0.71, 0.07), still inside the box.
            body.moveTo(top + across);
            body.lineTo(neck + across);
            body.lineTo(tip);
            body.lineTo(neck - across);
            body.lineTo(top - across);
            body.closeSubpath();
            p.drawPath(body);
            // The band between the body and the point.
            p.drawLine(neck + across, neck - across);
            break;
        }
        case LineIcon::document: {
            const qreal fold = s * 0.22;
            const QRectF page = r.adjusted(s * 0.22, s * 0.1, -s * 0.22, -s * 0.1);
            QPainterPath outline;
            outline.moveTo(page.topLeft());
            // The page's upper right corner is cut off by a slanting edge, 0.22 in from both
            // sides.
            outline.lineTo(page.right() - fold, page.top());
            outline.lineTo(page.right(), page.top() + fold);
            outline.lineTo(page.bottomRight());
            outline.lineTo(page.bottomLeft());
            outline.closeSubpath();
            // moveTo() starts a second, open piece: the two inner edges of the flap, which make a
            // triangle with the slanting edge.
            outline.moveTo(page.right() - fold, page.top());
            outline.lineTo(page.right() - fold, page.top() + fold);
            outline.lineTo(page.right(), page.top() + fold);
            p.drawPath(outline);
            break;
        }
    }
    // Pairs with the save() at the top, so a case must leave by break; a return would skip it.
    p.restore();
}

QPixmap lineIconPixmap(LineIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
    // The size is rounded to whole pixels: 15 at ratio 1.5 gives 23. The box passed to
    // paintLineIcon() stays in logical pixels, because the ratio is set before the painter opens.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintLineIcon(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

}  // namespace orvanta
