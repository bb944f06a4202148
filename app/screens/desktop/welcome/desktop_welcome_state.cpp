/*
 * Computes the welcome page's sizes and rectangles from the area's size, without touching a
 * widget.
 */
#include "screens/desktop/welcome/desktop_welcome_state.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

int DesktopWelcomeState::greetingWidth(int width, bool hasDashboard) {
    const double share = hasDashboard ? 0.42 : 0.5;
    // With a dashboard, 1000 gives 420, while 800 gives 336 and is raised to 380.
    return std::clamp(static_cast<int>(std::lround(width * share)), 380, 620);
}

QRect DesktopWelcomeState::dashboardRect(const QSize& size) {
    const int w = static_cast<int>(std::lround(size.width() * 0.46));
    // An area less than 112 high gives a height of 0, not a negative one.
    return {size.width() - 28 - w, 96, w, std::max(0, size.height() - 96 - 16)};
}

QRect DesktopWelcomeState::pictureRect(const QSize& size) {
    const int w = static_cast<int>(std::lround(size.width() * 0.55));
    return {size.width() - w, 0, w, size.height()};
}

QRectF DesktopWelcomeState::pictureFit(const QSize& room, const QSizeF& picture) {
    // The scale below divides by the picture's sides, so empty sizes leave here.
    if (room.isEmpty() || picture.isEmpty()) return {};
    const QSizeF drawn =
        picture * std::min(room.height() / picture.height(), room.width() / picture.width());
    return {0, (room.height() - drawn.height()) / 2, drawn.width(), drawn.height()};
}

}  // namespace orvanta
