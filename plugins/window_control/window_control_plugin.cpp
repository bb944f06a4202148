#include "window_control_plugin.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include "engine_qt.h"
#include "plugin_support.h"

namespace orvanta::plugins {

namespace {

// Watches the top-level window's state and reports maximise/restore to the application.
class StateWatcher final : public QObject {
    Q_OBJECT
  public:
    StateWatcher(QWidget* window, engine::Messenger* messenger, std::string channel)
        : QObject(window), messenger_(messenger), channel_(std::move(channel)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* w = static_cast<QWidget*>(watched);
            const bool maximized = w->isMaximized();
            if (maximized != lastMaximized_) {
                lastMaximized_ = maximized;
                messenger_->sendEvent(channel_, maximized ? "maximized" : "restored", "{}");
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    engine::Messenger* messenger_;
    std::string channel_;
    bool lastMaximized_ = false;
};

// The largest width or height Qt gives a widget.
constexpr double kLargestSize = 16777215;

// A width or height in logical pixels: a number from 0 to kLargestSize.
int sizeArgument(const Json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_number())
        throw PluginError{"bad-arguments", std::string(key) + " must be a number"};
    const double value = it->get<double>();
    if (!(value >= 0 && value <= kLargestSize))
        throw PluginError{"invalid-argument",
                          std::string(key) + " must be from 0 to 16777215 pixels"};
    return static_cast<int>(value);
}

QWidget* topLevel(engine::PluginRegistrar* registrar) {
    QWidget* view = engine::viewWidget(registrar);
    if (!view) throw PluginError{"no-window", "no window"};
    return view->window();
}

}  // namespace

void registerWindowControlPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [registrar](const std::string& m, const Json& args) -> Json {
        QWidget* w = topLevel(registrar);
        if (m == "watchState") {
            if (!w->findChild<StateWatcher*>(QString(), Qt::FindDirectChildrenOnly))
                new StateWatcher(w, &registrar->messenger(), channelOf(registrar));
            return true;
        }
        if (m == "readyToShow") return true;
        if (m == "hideNativeTitleBar") {
            // Once the native window exists, change its frame in place: setting the widget's
            // flags would destroy and re-create it (and leave a stray native window behind).
            if (QWindow* handle = w->windowHandle()) {
                handle->setFlag(Qt::FramelessWindowHint, true);
            } else {
                w->setWindowFlag(Qt::FramelessWindowHint, true);
            }
            return true;
        }
        if (m == "isInFullScreen") return w->isFullScreen();
        if (m == "leaveFullScreen") {
            if (w->isFullScreen()) w->showNormal();
            return true;
        }
        if (m == "isMaximised") return w->isMaximized();
        if (m == "isMinimised") return w->isMinimized();
        if (m == "leaveMaximised" || m == "leaveMinimised") {
            if (w->isMaximized() || w->isMinimized()) w->showNormal();
            return true;
        }
        if (m == "setSmallestSize") {
            // The size is in logical pixels, which Qt scales itself; the device pixel ratio that
            // comes with it is for hosts that size in physical pixels.
            w->setMinimumSize(sizeArgument(args, "width"), sizeArgument(args, "height"));
            return true;
        }
        if (m == "retitle") {
            w->setWindowTitle(QString::fromStdString(args.at("title").get<std::string>()));
            return true;
        }
        if (m == "title") return w->windowTitle().toStdString();
        if (m == "maximise") {
            w->showMaximized();
            return true;
        }
        if (m == "minimise") {
            w->showMinimized();
            return true;
        }
        if (m == "reveal") {
            // A minimised window comes back first; showing also activates it.
            if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            if (!w->isVisible()) w->show();
            w->activateWindow();
            return true;
        }
        if (m == "takeFocus") {
            w->raise();
            w->activateWindow();
            return true;
        }
        if (m == "closeWindow") {
            // Close on the next turn so the reply reaches the caller first.
            QTimer::singleShot(0, w, [w]() { w->close(); });
            return true;
        }
        if (m == "beginMove") {
            if (QWindow* handle = w->windowHandle()) handle->startSystemMove();
            return true;
        }
        if (m == "size") return Json{{"width", w->width()}, {"height", w->height()}};
        if (m == "smallestSize")
            return Json{{"width", w->minimumWidth()}, {"height", w->minimumHeight()}};
        if (m == "pixelRatio") return w->devicePixelRatioF();
        throw notImplemented();
    });
}

}  // namespace orvanta::plugins

#include "window_control_plugin.moc"
