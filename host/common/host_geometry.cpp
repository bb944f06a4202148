/*
 * Converts logical window geometry to pixels at a given dpi.
 */
#include "host_geometry.h"

namespace orvanta::host {

WindowRect scaleForDpi(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height, unsigned dpi) {
    const double scale = static_cast<double>(dpi) / 96.0;
    // At 120 dpi the factor is 1.25, so 10 becomes 12.
    auto scaled = [scale](std::uint32_t v) { return static_cast<int>(v * scale); };
    return WindowRect{scaled(x), scaled(y), scaled(width), scaled(height)};
}

}  // namespace orvanta::host
