#pragma once
// Whether the screen saver may come up: the global preference "desktop_screen_saver_off".
#include <functional>

namespace orvanta {

class PreferenceStore;

class ScreenSaver {
  public:
    // True unless "desktop_screen_saver_off" is true in the preferences `prefs` gives (absent
    // counts as false, and so do preferences that cannot be had or read).
    static bool isEnabled(const std::function<PreferenceStore&()>& prefs);
    // Stores "desktop_screen_saver_off" as the opposite of `enabled`.
    static void setEnabled(PreferenceStore& prefs, bool enabled);
};

}  // namespace orvanta
