// The Qt host's window around the real engine, with the probe application
// (tests/fakes/probe_app_entry.cpp) as its application library.
#include <gtest/gtest.h>
#include <QtCore/QEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include "host_window.h"

using namespace orvanta;

namespace {

// Reads the probe's paint count at the moment the window is shown.
class ShowWatch final : public QObject {
  public:
    explicit ShowWatch(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && paintsAtShow < 0) {
            QWidget* root = window_->findChild<QWidget*>(QStringLiteral("probeRoot"));
            paintsAtShow = root ? root->property("paints").toInt() : -2;
        }
        return QObject::eventFilter(watched, event);
    }
    int paintsAtShow = -1;

  private:
    QWidget* window_;
};

}  // namespace

// The window appears with a frame already drawn: the engine renders the view once before it
// calls the next-frame callback that shows the window.
TEST(HostWindowTest, TheWindowIsShownOnlyAfterTheViewHasBeenDrawn) {
    qputenv("ORVANTA_PROBE_APP", "count-paints");
    auto project = engine::EngineProject::fromDataFolder(
        qEnvironmentVariable("ORVANTA_BUILD_DIR").toStdString() + "/tests", "probe_app_data");
    host::HostWindow window(project);
    ShowWatch watch(&window);
    ASSERT_TRUE(window.open(QStringLiteral("Orvanta"), 10, 10, 640, 400));
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isVisible(); }, 5000));
    EXPECT_GE(watch.paintsAtShow, 1);
}
