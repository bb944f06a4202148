#include "widgets/icons/style_icon.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <map>
#include <tuple>

namespace orvanta {

QIcon styleIcon(const QWidget* widget, QStyle::StandardPixmap which) {
    // Keyed by the program's style too: a style set later draws its own icons. The screens'
    // style sheets name no icons, so a widget's sheet draws the program style's icon.
    using Key = std::tuple<const QStyle*, int, int>;
    static std::map<Key, QIcon> loaded;
    const Key key{QApplication::style(), int(which), int(widget->layoutDirection())};
    const auto found = loaded.find(key);
    if (found != loaded.end()) return found->second;
    const QIcon icon = widget->style()->standardIcon(which, nullptr, widget);
    loaded.emplace(key, icon);
    return icon;
}

}  // namespace orvanta
