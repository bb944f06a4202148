#pragma once
// The small pictures of the welcome pages, the dashboard and the reports hub, drawn with the
// painter in one colour.
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace orvanta {

enum class ShellGlyph {
    building,      // an office building with windows
    account,       // a person in a circle
    arrowDown,     // a small downward chevron
    chevronRight,  // a small forward chevron
    clockLock,     // a clock with a padlock at its lower right
    document,      // a sheet with lines
    book,          // an open book
    personRupee,   // a person with a small rupee badge at the lower right
    syncRupee,     // two circular arrows around a rupee sign
    scales,        // a balance with two pans
    trendUp,       // a rising line with an arrow head
    pieChart,      // a circle with a cut-out slice
    gstBadge,      // "GST" in white on a filled rectangle
    tdsBadge,      // "TDS" in white on a filled rectangle
    laptop,        // a laptop with a chart on its screen (the welcome page's picture)
};

// The glyph as a square pixmap of `size` logical pixels (the laptop: `size` wide, 0.7 high).
QPixmap shellGlyphPixmap(ShellGlyph glyph, int size, const QColor& color,
                         qreal devicePixelRatio = 1.0);

}  // namespace orvanta
