/*
 * Paints one shell glyph on a transparent pixmap, in fractions of its logical size.
 * shellGlyphPixmap() prepares the canvas and the painter, then hands the laptop to drawLaptop()
 * and the other glyphs to draw(). rupee() strokes with the pen it finds, while badgeText() sets
 * its own pen, brush and font. These helpers do not restore the painter's state, which works
 * because each painter serves a single glyph.
 */
#include "widgets/icons/shell_glyphs.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace orvanta {

namespace {

// Two bars, then a bowl that leaves the upper bar, comes back at 0.6 down and runs on into the
// leg. The bowl's control points lie at 0.85, but the curve itself reaches only about 0.71 of the
// width. The caller must have cleared the brush, or the path would be filled.
void rupee(QPainter& p, const QRectF& box) {
    const qreal w = box.width(), h = box.height(), x = box.left(), y = box.top();
    QPainterPath path;
    path.moveTo(x + 0.2 * w, y + 0.15 * h);
    path.lineTo(x + 0.8 * w, y + 0.15 * h);
    path.moveTo(x + 0.2 * w, y + 0.38 * h);
    path.lineTo(x + 0.8 * w, y + 0.38 * h);
    path.moveTo(x + 0.3 * w, y + 0.15 * h);
    path.cubicTo(x + 0.85 * w, y + 0.15 * h, x + 0.85 * w, y + 0.6 * h, x + 0.3 * w, y + 0.6 * h);
    path.lineTo(x + 0.75 * w, y + 0.9 * h);
    p.drawPath(path);
}

void badgeText(QPainter& p, const QRectF& box, const QColor& color, const char* text) {
    const QRectF plate(box.left() + 0.04 * box.width(), box.top() + 0.25 * box.height(),
                       0.92 * box.width(), 0.5 * box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The corner radius is a fixed 3 logical pixels and does not grow with the badge.
    p.drawRoundedRect(plate, 3, 3);
    QFont font = p.font();
    font.setBold(true);
    // The text takes 62% of the plate's height, cut to whole pixels but at least 6: a 32 px glyph
    // has a plate of 16 and text of 9, while a 16 px glyph would get 4 and is raised to 6.
    font.setPixelSize(qMax(6, static_cast<int>(plate.height() * 0.62)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(plate, Qt::AlignCenter, QString::fromLatin1(text));
}

void draw(QPainter& p, ShellGlyph glyph, qreal s, const QColor& color) {
    // A fourteenth of the size, at least 1.2: 28 gives 2, 14 gives 1.2.
    QPen pen(color, qMax<qreal>(1.2, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case ShellGlyph::building: {
            p.drawRect(QRectF(0.22 * s, 0.12 * s, 0.56 * s, 0.76 * s));
            // Set after the outline is drawn, so that only the windows and the door are filled.
            p.setBrush(color);
            // Window rows start at 0.22, 0.4 and 0.58 down, the columns at 0.32 and 0.54 across.
            // The last row ends at 0.66, above the door at 0.72; a fourth row would run into it.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 2; ++col)
                    p.drawRect(QRectF((0.32 + 0.22 * col) * s, (0.22 + 0.18 * row) * s, 0.12 * s,
                                      0.08 * s));
            p.drawRect(QRectF(0.44 * s, 0.72 * s, 0.12 * s, 0.16 * s));
            break;
        }
        case ShellGlyph::account:
            p.drawEllipse(QRectF(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s));
            p.drawEllipse(QRectF(0.38 * s, 0.25 * s, 0.24 * s, 0.24 * s));
            // Shoulders from 20 to 160 degrees, measured anticlockwise from three o'clock; both
            // ends stay inside the ring.
            p.drawArc(QRectF(0.26 * s, 0.55 * s, 0.48 * s, 0.4 * s), 20 * 16, 140 * 16);
            break;
        case ShellGlyph::arrowDown:
            p.drawPolyline(QPolygonF(
                {QPointF(0.3 * s, 0.4 * s), QPointF(0.5 * s, 0.6 * s), QPointF(0.7 * s, 0.4 * s)}));
            break;
        case ShellGlyph::chevronRight:
            p.drawPolyline(QPolygonF({QPointF(0.4 * s, 0.28 * s), QPointF(0.62 * s, 0.5 * s),
                                      QPointF(0.4 * s, 0.72 * s)}));
            break;
        case ShellGlyph::clockLock:
            p.drawEllipse(QRectF(0.08 * s, 0.08 * s, 0.62 * s, 0.62 * s));
            // Both hands start at the centre of the face, (0.39, 0.39).
            p.drawLine(QPointF(0.39 * s, 0.39 * s), QPointF(0.39 * s, 0.2 * s));
            p.drawLine(QPointF(0.39 * s, 0.39 * s), QPointF(0.52 * s, 0.45 * s));
            p.setBrush(color);
            p.drawRect(QRectF(0.6 * s, 0.68 * s, 0.32 * s, 0.24 * s));
            p.setBrush(Qt::NoBrush);
            // The shackle's half circle ends at 0.67 down, where the filled body begins at 0.68;
            // both are centred on 0.76 across.
            p.drawArc(QRectF(0.66 * s, 0.54 * s, 0.2 * s, 0.26 * s), 0, 180 * 16);
            break;
        case ShellGlyph::document:
            p.drawRoundedRect(QRectF(0.24 * s, 0.14 * s, 0.52 * s, 0.72 * s), 2, 2);
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(0.34 * s, (0.34 + 0.14 * i) * s),
                           QPointF(0.66 * s, (0.34 + 0.14 * i) * s));
            break;
        case ShellGlyph::book:
            // The two pages are mirror images that share the spine at 0.5 across.
            p.drawPolygon(QPolygonF({QPointF(0.5 * s, 0.28 * s), QPointF(0.1 * s, 0.2 * s),
                                     QPointF(0.1 * s, 0.78 * s), QPointF(0.5 * s, 0.86 * s)}));
            p.drawPolygon(QPolygonF({QPointF(0.5 * s, 0.28 * s), QPointF(0.9 * s, 0.2 * s),
                                     QPointF(0.9 * s, 0.78 * s), QPointF(0.5 * s, 0.86 * s)}));
            break;
        case ShellGlyph::personRupee:
            p.drawEllipse(QRectF(0.26 * s, 0.1 * s, 0.3 * s, 0.3 * s));
            // Stopping at 30 degrees puts the right shoulder's end at about 0.68 across, just
            // short of the rupee's bars, which begin at 0.69.
            p.drawArc(QRectF(0.1 * s, 0.48 * s, 0.62 * s, 0.6 * s), 30 * 16, 120 * 16);
            rupee(p, QRectF(0.62 * s, 0.56 * s, 0.34 * s, 0.4 * s));
            break;
        case ShellGlyph::syncRupee: {
            const QRectF ring(0.1 * s, 0.1 * s, 0.8 * s, 0.8 * s);
            // Two arcs of 140 degrees, 30 to 170 and 210 to 350, leave two opposite gaps of 40
            // degrees.
            p.drawArc(ring, 30 * 16, 140 * 16);
            p.drawArc(ring, 210 * 16, 140 * 16);
            // The ticks stand on the starting ends of the arcs: 30 degrees on the ring is about
            // (0.85, 0.3), and 210 degrees is (0.15, 0.7). A change of angle must move them too.
            p.drawLine(QPointF(0.85 * s, 0.3 * s), QPointF(0.85 * s, 0.12 * s));
            p.drawLine(QPointF(0.15 * s, 0.7 * s), QPointF(0.15 * s, 0.88 * s));
            rupee(p, QRectF(0.35 * s, 0.3 * s, 0.3 * s, 0.4 * s));
            break;
        }
        case ShellGlyph::scales:
            p.drawLine(QPointF(0.5 * s, 0.12 * s), QPointF(0.5 * s, 0.86 * s));
            p.drawLine(QPointF(0.3 * s, 0.86 * s), QPointF(0.7 * s, 0.86 * s));
            p.drawLine(QPointF(0.15 * s, 0.22 * s), QPointF(0.85 * s, 0.22 * s));
            // Starting at 180 degrees and going anticlockwise draws the lower half, so the pans
            // hang open upwards.
            p.drawArc(QRectF(0.05 * s, 0.3 * s, 0.3 * s, 0.3 * s), 180 * 16, 180 * 16);
            p.drawArc(QRectF(0.65 * s, 0.3 * s, 0.3 * s, 0.3 * s), 180 * 16, 180 * 16);
            break;
        case ShellGlyph::trendUp:
            p.drawPolyline(QPolygonF({QPointF(0.1 * s, 0.78 * s), QPointF(0.38 * s, 0.5 * s),
                                      QPointF(0.55 * s, 0.64 * s), QPointF(0.88 * s, 0.26 * s)}));
            // The arrowhead's middle point is the end of the line above, (0.88, 0.26).
            p.drawPolyline(QPolygonF({QPointF(0.66 * s, 0.26 * s), QPointF(0.88 * s, 0.26 * s),
                                      QPointF(0.88 * s, 0.48 * s)}));
            break;
        case ShellGlyph::pieChart: {
            const QRectF box(0.12 * s, 0.12 * s, 0.76 * s, 0.76 * s);
            p.setBrush(color);
            // Fills from twelve o'clock anticlockwise round to three; the missing upper right
            // quarter follows as an outline, pushed 0.05 outwards.
            p.drawPie(box, 90 * 16, 270 * 16);
            p.setBrush(Qt::NoBrush);
            p.drawPie(box.translated(0.05 * s, -0.05 * s), 0, 90 * 16);
            break;
        }
        case ShellGlyph::gstBadge:
            badgeText(p, QRectF(0, 0, s, s), color, "GST");
            break;
        case ShellGlyph::tdsBadge:
            badgeText(p, QRectF(0, 0, s, s), color, "TDS");
            break;
        // Nothing to draw: shellGlyphPixmap() sends this glyph to drawLaptop() instead.
        case ShellGlyph::laptop:
            break;
    }
}

void drawLaptop(QPainter& p, qreal w, qreal h, const QColor& color) {
    const QRectF screen(0.14 * w, 0.08 * h, 0.72 * w, 0.72 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1A, 0x36, 0x5D));
    p.drawRoundedRect(screen, 0.02 * w, 0.02 * w);
    p.setBrush(QColor(0xF8, 0xFB, 0xFF));
    // The rim is measured by the width on all four sides, so it is equally thick although the
    // canvas is not square.
    const QRectF inner = screen.adjusted(0.02 * w, 0.02 * w, -0.02 * w, -0.02 * w);
    p.drawRect(inner);
    // A bar chart and a rising line on the screen.
    p.setBrush(color);
    const qreal bars[] = {0.35, 0.55, 0.45, 0.7, 0.85};
    // Twelfths of the screen: bars start at 1.5, 3.5 and so on to 9.5, with gaps as wide as a bar
    // and 1.5 left at both sides.
    const qreal barW = inner.width() / 12;
    for (int i = 0; i < 5; ++i) {
        // A full bar would take 70% of the screen's height: the last, 0.85, takes about 60%,
        // standing 5% above the lower edge.
        const qreal bh = bars[i] * inner.height() * 0.7;
        p.drawRect(QRectF(inner.left() + (1.5 + 2 * i) * barW,
                          inner.bottom() - bh - 0.05 * inner.height(), barW, bh));
    }
    // The minimum of 2 holds up to a width of 400.
    p.setPen(QPen(QColor(0xE0, 0x83, 0x00), qMax<qreal>(2, w / 200)));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(
        {QPointF(inner.left() + 0.1 * inner.width(), inner.top() + 0.6 * inner.height()),
         QPointF(inner.left() + 0.4 * inner.width(), inner.top() + 0.45 * inner.height()),
         QPointF(inner.left() + 0.6 * inner.width(), inner.top() + 0.5 * inner.height()),
         QPointF(inner.left() + 0.9 * inner.width(), inner.top() + 0.15 * inner.height())}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x94, 0xA3, 0xB8));
    QPainterPath base;
    // The base starts at 0.84 down, leaving a gap below the screen, which ends at 0.8.
    base.moveTo(0.04 * w, 0.84 * h);
    base.lineTo(0.96 * w, 0.84 * h);
    base.lineTo(0.9 * w, 0.94 * h);
    base.lineTo(0.1 * w, 0.94 * h);
    base.closeSubpath();
    p.drawPath(base);
}

}  // namespace

QPixmap shellGlyphPixmap(ShellGlyph glyph, int size, const QColor& color, qreal devicePixelRatio) {
    // The laptop's canvas is wider than high, 400 by 280 for size 400; the other glyphs get a
    // square.
    const int height = glyph == ShellGlyph::laptop ? qRound(size * 0.7) : size;
    QPixmap pixmap(QSize(size, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (glyph == ShellGlyph::laptop)
        drawLaptop(p, size, height, color);
    else
        draw(p, glyph, size, color);
    return pixmap;
}

}  // namespace orvanta
