/*
 * Builds an empty widget fixed at zero size that stores its screen value.
 */
#include "smart_navigation.h"

namespace orvanta {

SmartNavigation::SmartNavigation(AppScreen screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
    setObjectName(QStringLiteral("smartNavigation"));
    setFixedSize(0, 0);
}

}  // namespace orvanta
