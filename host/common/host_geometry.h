#pragma once
#include <cstdint>

namespace orvanta::host {

// Start geometry of the main window in logical pixels.
inline constexpr std::uint32_t kStartX = 10;
inline constexpr std::uint32_t kStartY = 10;
inline constexpr std::uint32_t kStartWidth = 1280;
inline constexpr std::uint32_t kStartHeight = 720;
inline constexpr const char* kWindowTitle = "Orvanta";

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Scales a logical origin and size by dpi / 96; each product is truncated toward zero.
WindowRect scaleForDpi(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height, unsigned dpi);

}  // namespace orvanta::host
