#pragma once
// The style's own icons (a file, a reload arrow, a list) as a screen's buttons show them.
// The style loads each one from its images every time it is asked, a few milliseconds a
// screen; these are loaded once for the program and handed out again.
#include <QtGui/QIcon>
#include <QtWidgets/QStyle>

class QWidget;

namespace orvanta {

// The icon `which` of the style `widget` draws with, in the widget's direction: loaded the
// first time it is asked for, the same icon every time after.
QIcon styleIcon(const QWidget* widget, QStyle::StandardPixmap which);

}  // namespace orvanta
