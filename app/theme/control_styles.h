#pragma once
// Style sheets for the few controls that screens draw in colours of their own. The theme gives
// every push button a navy ground and white text; a sheet that changes one of the two must name
// the other as well, or the theme's shows through (white text on a white chip, navy text on a
// navy link). Each sheet here names the text colour with every ground it sets, for the plain,
// focused, checked and disabled looks alike.
#include <QtCore/QString>
#include <QtGui/QColor>

namespace orvanta::control_styles {

// A round preset chip (a checkable push button): dark text on white in a divider frame, white
// on navy when checked, an amber ring when focused, grey when disabled.
QString chip();

// A push button drawn as a flat text link: navy, underlined, on no ground of its own. `extra`
// is added to the plain look (a weight, an alignment, a padding); `focused` is the focused look
// (the ground or frame that shows the focus), which keeps the navy text.
QString link(const QString& extra, const QString& focused);

// A push button drawn as a field holding a value (a date box that opens a picker): dark text on
// white in a divider frame, left-aligned, an amber frame when focused. While it holds no value
// but a prompt ("Choose account..."), `prompt` draws the text in the muted ink.
QString fieldBox(bool prompt = false);

// Secondary text (a hint, a note under a field, an empty list's words) in the muted ink that
// reads on every light ground; `extra` is added (a size, a padding).
QString mutedText(const QString& extra = {});

// A push button drawn as a coloured tile with white text: `ground` darkened until the white
// reads (AppColors::groundUnderWhite), a yellow frame when focused. `extra` is added to the
// plain look (a size, a weight, a radius).
QString colourTile(const QColor& ground, const QString& extra);

// A tool button showing a sign beside a field (a pencil that opens the field's details): the
// sign large and navy on white in a divider frame, an amber ring when focused, grey when
// disabled. The ring takes its pixel from the padding: the sign keeps its room.
QString signButton();

}  // namespace orvanta::control_styles
