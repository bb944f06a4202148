#pragma once
// Small outline icons drawn with the painter, so that they stay sharp at any scale.
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QRectF;

namespace orvanta {

enum class LineIcon {
    minimise,      // a horizontal bar
    maximise,      // a single square
    restore,       // two overlapping squares
    close,         // a cross
    window,        // an application window with its title strip
    phone,         // a telephone handset
    globe,         // a globe with meridians
    receipt,       // a receipt with a torn edge
    back,          // an arrow pointing left
    verifiedUser,  // a shield with a check mark
    warning,       // a triangle with an exclamation mark
    check,         // a check mark
    printer,       // a printer with a sheet coming out
    document,      // a sheet with a folded corner
    pencil,        // a pencil slanting down to its point at the lower left
};

// Draws `icon` inside `box` in `color`.
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color);
// The icon as a square pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap lineIconPixmap(LineIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace orvanta
