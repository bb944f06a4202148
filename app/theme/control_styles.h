#pragma once
// Style sheets for the few controls that screens draw in colours of their own. The theme gives
// every push button a navy ground and white text; a sheet that changes one of the two must name
// the other as well, or the theme's shows through (white text on a white chip, navy text on a
// navy link). Each sheet here names the text colour with every ground it sets, for the plain,
// focused, checked and disabled looks alike.
#include <QtCore/QString>

namespace orvanta::control_styles {

// A round preset chip (a checkable push button): dark text on white in a divider frame, white
// on navy when checked, an amber ring when focused, grey when disabled.
QString chip();

// A push button drawn as a flat text link: navy, underlined, on no ground of its own. `extra`
// is added to the plain look (a weight, an alignment, a padding); `focused` is the focused look
// (the ground or frame that shows the focus), which keeps the navy text.
QString link(const QString& extra, const QString& focused);

// A push button drawn as a field holding a value (a date box that opens a picker): dark text on
// white in a divider frame, left-aligned, an amber frame when focused.
QString fieldBox();

}  // namespace orvanta::control_styles
