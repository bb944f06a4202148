/*
 * Works out a node's text afresh on each call, turning every newline into a space.
 */
#include "screens/desktop/menu/desktop_menu_node.h"

#include "language/app_strings.h"

namespace orvanta {

QString DesktopMenuNode::text() const {
    QString t = label.isEmpty() ? AppStrings::of(labelKey) : label;
    return t.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace orvanta
