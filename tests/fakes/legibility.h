#pragma once
// Checks that a screen's texts can be read as drawn: each text stands out from what is behind it
// (a contrast ratio of at least 4.5 : 1) and fits the place its widget draws it in. The widgets
// are measured as painted, through a grab of their window, so a style sheet's background showing
// through, a text in the background's colour, a sibling drawn over a text or a box too small for
// its glyphs all show.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <functional>

class QAbstractItemView;
class QComboBox;
class QHeaderView;
class QWidget;

namespace orvanta::test {

// The contrast ratio of two opaque colours by their relative luminance: 1 (alike) … 21 (black on
// white).
double contrastRatio(const QColor& a, const QColor& b);

// How the widget's own text stands out from what is drawn behind it. The widget is grabbed with
// its window twice, as it is and with its text emptied (its signals blocked); the pixels that
// differ are the text's. Each is compared with the same pixel without the text, and the highest
// ratio (a pixel wholly inside a glyph) is returned; a coloured emoji in the text counts as ink. 0
// when no pixel of the text shows (covered, clipped away, or the same colour as the background).
// Labels, buttons, line edits and drop-downs; -1 for any other widget or an empty text.
double textContrast(QWidget* widget);

// textContrast for a widget that draws a text of its own: `blank` empties the text, `restore`
// puts it back.
double textContrast(QWidget* widget, const std::function<void()>& blank,
                    const std::function<void()>& restore);

// The share (0 … 1) of the text's pixels that show where the widget stands: the text is drawn
// once alone (the widget grabbed by itself) and once in its window, and the pixels the text
// changes are counted in both. Under 1 when a sibling drawn over it or a background of the
// text's own colour hides part of it; 1 for a widget without a text.
double inkShown(QWidget* widget, const std::function<void()>& blank,
                const std::function<void()>& restore);

// Empty when the widget's text fits where the widget draws it, else what sticks out. The text's
// bounding rectangle in the widget's font is compared with: a label's contents (wrapped to its
// width when it wraps), a button's contents rectangle less its icon (as its style lays it out), a
// line edit's text rectangle (its height: a line edit scrolls sideways) and a drop-down's edit
// field.
QString textClipping(QWidget* widget);

// One line for each shown widget under root (root included) that draws a text whose contrast is
// under minimum (under 3 : 1 for a disabled one) or whose text is clipped, or a button whose "&"
// the toolkit takes for a mnemonic before a blank: "name (class) "text": …". Labels, buttons,
// fields, drop-downs and the program's own widgets that paint a text in their font are
// measured; empty line edits (a placeholder only) are not. A widget a scroll area has scrolled
// out of sight is scrolled into it and measured there; root itself cut off is a fault
// (bringIntoView first), and so is a text that runs past the edge of any other box it stands in.
// Tables, lists and their headers are measured cell by cell (itemViewFaults).
QStringList legibilityFaults(QWidget* root, double minimum = 4.5);

// One line for each cell of the view in sight (at most the first 40 rows) and each header
// section whose text, as the delegate or the header paints it, stands out less than minimum
// from the cell's own ground (the colour most of its pixels have), draws no ink at all, or is
// taller than its cell: "view (class) row r col c "text": …". A cell with an empty display text
// is measured only when a delegate of the view's own paints it (a line drawn from other roles).
// Cells under an index widget are left to the widget.
QStringList itemViewFaults(QAbstractItemView* view, double minimum = 4.5);

// Walks the keyboard focus through root by at most `stops` presses of Tab (Shift+Tab when
// backwards) at the focused widget, starting where the focus is, and gives one line for each
// stop whose arrival changes nothing in the window's picture around the focused widget (a focus
// nobody can see: what the stop before changes as it loses the focus does not count, and a page
// the key scrolled is pictured again where it now stands, the focus back on the stop before),
// and each stop whose focused look fails legibilityFaults. The walk ends early
// when the focus leaves root (a fault too when `mustStay`), comes back to where it started, or
// stays on the only control root holds.
QStringList unseenFocusStops(QWidget* root, int stops, bool backwards = false, double minimum = 4.5,
                             bool mustStay = false);

// The contrast of a drop-down's highlighted entry in its opened list: the list is opened on the
// entry at index and measured like textContrast (the entry's text emptied for the second look),
// then closed.
double highlightedEntryContrast(QComboBox* combo, int index);

// Scrolls every scroll area around the widget so that the widget is in sight.
void bringIntoView(QWidget* widget);

// Saves the widget as drawn to <build>/screenshots/<name> for a reviewer; true when written.
bool saveScreenshot(QWidget* widget, const QString& name);

}  // namespace orvanta::test
