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
    // Each method acts on the top-level window, answering "no-window" when there is none.
    using OnWindow = Json (*)(QWidget* w, const Json& args);
    const auto on = [registrar](OnWindow body) -> SyncMethod {
        return [registrar, body](const Json& args) { return body(topLevel(registrar), args); };
    };
    const auto restore = [](QWidget* w, const Json&) -> Json {
        if (w->isMaximized() || w->isMinimized()) w->showNormal();
        return true;
    };
    installSyncChannel(
        registrar,
        {
            {"watchState",
             [registrar](const Json&) -> Json {
                 QWidget* w = topLevel(registrar);
                 if (!w->findChild<StateWatcher*>(QString(), Qt::FindDirectChildrenOnly))
                     new StateWatcher(w, &registrar->messenger(), channelOf(registrar));
                 return true;
             }},
            {"readyToShow", on([](QWidget*, const Json&) -> Json { return true; })},
            {"hideNativeTitleBar", on([](QWidget* w, const Json&) -> Json {
                 // Once the native window exists, change its frame in place: setting the
                 // widget's flags would destroy and re-create it (and leave a stray native
                 // window behind).
                 if (QWindow* handle = w->windowHandle()) {
                     handle->setFlag(Qt::FramelessWindowHint, true);
                 } else {
                     w->setWindowFlag(Qt::FramelessWindowHint, true);
                 }
                 return true;
             })},
            {"isInFullScreen", on([](QWidget* w, const Json&) -> Json { return w->isFullScreen(); })},
            {"leaveFullScreen", on([](QWidget* w, const Json&) -> Json {
                 if (w->isFullScreen()) w->showNormal();
                 return true;
             })},
            {"isMaximised", on([](QWidget* w, const Json&) -> Json { return w->isMaximized(); })},
            {"isMinimised", on([](QWidget* w, const Json&) -> Json { return w->isMinimized(); })},
            {"leaveMaximised", on(restore)},
            {"leaveMinimised", on(restore)},
            {"setSmallestSize", on([](QWidget* w, const Json& args) -> Json {
                 // The size is in logical pixels, which Qt scales itself; the device pixel ratio
                 // that comes with it is for hosts that size in physical pixels.
                 w->setMinimumSize(sizeArgument(args, "width"), sizeArgument(args, "height"));
                 return true;
             })},
            {"retitle", on([](QWidget* w, const Json& args) -> Json {
                 w->setWindowTitle(QString::fromStdString(args.at("title").get<std::string>()));
                 return true;
             })},
            {"title", on([](QWidget* w, const Json&) -> Json { return w->windowTitle().toStdString(); })},
            {"maximise", on([](QWidget* w, const Json&) -> Json {
                 w->showMaximized();
                 return true;
             })},
            {"minimise", on([](QWidget* w, const Json&) -> Json {
                 w->showMinimized();
                 return true;
             })},
            {"reveal", on([](QWidget* w, const Json&) -> Json {
                 // A minimised window comes back first; showing also activates it.
                 if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                 if (!w->isVisible()) w->show();
                 w->activateWindow();
                 return true;
             })},
            {"takeFocus", on([](QWidget* w, const Json&) -> Json {
                 w->raise();
                 w->activateWindow();
                 return true;
             })},
            {"closeWindow", on([](QWidget* w, const Json&) -> Json {
                 // Close on the next turn so the reply reaches the caller first.
                 QTimer::singleShot(0, w, [w]() { w->close(); });
                 return true;
             })},
            {"beginMove", on([](QWidget* w, const Json&) -> Json {
                 if (QWindow* handle = w->windowHandle()) handle->startSystemMove();
                 return true;
             })},
            {"size", on([](QWidget* w, const Json&) -> Json {
                 return Json{{"width", w->width()}, {"height", w->height()}};
             })},
            {"smallestSize", on([](QWidget* w, const Json&) -> Json {
                 return Json{{"width", w->minimumWidth()}, {"height", w->minimumHeight()}};
             })},
            {"pixelRatio", on([](QWidget* w, const Json&) -> Json { return w->devicePixelRatioF(); })},
        });
}

}  // namespace orvanta::plugins

#include "window_control_plugin.moc"
