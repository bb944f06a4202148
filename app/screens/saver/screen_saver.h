#pragma once
// Whether the screen saver may come up: the global preference "desktop_screen_saver_off".
namespace orvanta {

class ScreenSaver {
  public:
    // True unless "desktop_screen_saver_off" is true (absent counts as false).
    static bool isEnabled();
    // Stores "desktop_screen_saver_off" as the opposite of `enabled`.
    static void setEnabled(bool enabled);
};

}  // namespace orvanta
