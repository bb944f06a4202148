#pragma once
// Outline icons of forms and locks (fields, password cards, search), drawn with the painter.
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace orvanta {

enum class FormIcon {
    shield,  // a shield outline
    person,  // head and shoulders
    lock,    // a padlock
    eye,     // an open eye: the text is hidden, a click shows it
    eyeOff,  // a struck-through eye: the text shows, a click hides it
    info,    // an "i" in a circle
    search,  // a magnifying glass
};

// The icon as a square pixmap of `size` logical pixels.
QPixmap formIconPixmap(FormIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace orvanta
