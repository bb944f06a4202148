/*
 * Keeps the saver's on/off switch, stored inverted so that a missing value means on, and wraps
 * QTimer as the SaverTimer that the saver's rules run on.
 */
#include "screens/saver/screen_saver.h"

#include <QtCore/QTimer>

#include "screens/saver/saver_timer.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

bool ScreenSaver::isEnabled(const std::function<PreferenceStore&()>& prefs) {
    try {
        return !prefs().getBool(QStringLiteral("desktop_screen_saver_off")).value_or(false);
    } catch (const std::exception&) {
        return true;
    }
}

void ScreenSaver::setEnabled(PreferenceStore& prefs, bool enabled) {
    prefs.setBool(QStringLiteral("desktop_screen_saver_off"), !enabled);
}

namespace {

class QtSaverTimer final : public SaverTimer {
  public:
    explicit QtSaverTimer(bool repeating) {
        timer_.setSingleShot(!repeating);
        // Capturing `this` needs no context object: the timer is a member, so the connection ends
        // with it.
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            if (fired) fired();
        });
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

}  // namespace

// The flag is turned round on the way: `repeating` false gives a single-shot QTimer.
SaverTimerFactory qtSaverTimers() {
    return [](bool repeating) -> std::unique_ptr<SaverTimer> {
        return std::make_unique<QtSaverTimer>(repeating);
    };
}

}  // namespace orvanta
