/*
 * Drives the application window through its plug-in channel. The requests go through small helpers
 * to callWindow(), which logs a failure and returns JSON null, so callers get a default value and
 * no error. Events come the other way: listen() registers with the channel and emits them again as
 * signals of the one object that events() returns.
 */
#include "window_control.h"

#include <QtCore/QDebug>

#include "message_channel.h"

namespace orvanta {

namespace {

// Method names are string literals (static storage), so the coroutine may keep the pointer.
QCoro::Task<Json> callWindow(const char* name, Json args = Json::object()) {
    const QString method = QString::fromLatin1(name);
    const MessageChannel channel(QString::fromLatin1(WindowControl::kPlugin));
    const ChannelResult r = co_await channel.call(method, std::move(args));
    if (!r.ok) {
        qDebug().noquote() << QStringLiteral("WindowControl.") + method +
                                  QStringLiteral(" error: ") + r.errorCode + QStringLiteral(" ") +
                                  r.errorMessage;
        // Null is neither a boolean nor a number, so askFlag() turns a failure into false and
        // askRatio() into 1.0.
        co_return Json();
    }
    co_return r.value;
}

// Finishes in the same way after a failure, so awaiting it does not tell whether the window did
// what was asked.
QCoro::Task<> callVoid(const char* method, Json args = Json::object()) {
    co_await callWindow(method, std::move(args));
}

QCoro::Task<bool> askFlag(const char* method) {
    const Json v = co_await callWindow(method);
    co_return v.is_boolean() && v.get<bool>();
}

QCoro::Task<qreal> askRatio() {
    const Json v = co_await callWindow("pixelRatio");
    // The result is always above zero: 1.5 stays 1.5, while 0, a negative number or a failed call
    // gives 1.0.
    co_return v.is_number() && v.get<double>() > 0 ? v.get<double>() : 1.0;
}

}  // namespace

// The public calls build their arguments outside any coroutine body: GCC 12 rejects braced
// JSON literals inside coroutines.
QCoro::Task<> WindowControl::watchWindowState() {
    return callVoid("watchState");
}
QCoro::Task<> WindowControl::untilReadyToShow() {
    return callVoid("readyToShow");
}
QCoro::Task<> WindowControl::hideTitleBar() {
    return callVoid("hideNativeTitleBar");
}
QCoro::Task<bool> WindowControl::isFullScreen() {
    return askFlag("isInFullScreen");
}
QCoro::Task<> WindowControl::leaveFullScreen() {
    return callVoid("leaveFullScreen");
}
QCoro::Task<bool> WindowControl::isMaximized() {
    return askFlag("isMaximised");
}
QCoro::Task<bool> WindowControl::isMinimized() {
    return askFlag("isMinimised");
}
QCoro::Task<> WindowControl::leaveMaximised() {
    return callVoid("leaveMaximised");
}
// Undoes minimizing only; leaveMaximised() is the separate call for a maximized window.
QCoro::Task<> WindowControl::restore() {
    return callVoid("leaveMinimised");
}
QCoro::Task<qreal> WindowControl::devicePixelRatio() {
    return askRatio();
}
QCoro::Task<> WindowControl::setMinimumSize(int width, int height, qreal devicePixelRatio) {
    // Width and height are sent as given with the ratio beside them; no scaling is done here.
    return callVoid(
        "setSmallestSize",
        Json{{"width", width}, {"height", height}, {"pixelRatio", double(devicePixelRatio)}});
}
QCoro::Task<> WindowControl::setTitle(QString title) {
    // toStdString() gives UTF-8, the encoding the JSON library needs to write the text.
    return callVoid("retitle", Json{{"title", title.toStdString()}});
}
QCoro::Task<> WindowControl::maximize() {
    return callVoid("maximise");
}
QCoro::Task<> WindowControl::minimize() {
    return callVoid("minimise");
}
QCoro::Task<> WindowControl::show() {
    return callVoid("reveal");
}
QCoro::Task<> WindowControl::focus() {
    return callVoid("takeFocus");
}
QCoro::Task<> WindowControl::close() {
    return callVoid("closeWindow");
}
QCoro::Task<> WindowControl::beginMove() {
    return callVoid("beginMove");
}

WindowControl& WindowControl::events() {
    // Created at the first call and kept until the program ends. Receivers must connect to this
    // object, as listen() emits on no other.
    static WindowControl instance;
    return instance;
}

void WindowControl::listen() {
    const MessageChannel channel(QString::fromLatin1(kPlugin));
    // The messenger must be set before this, or nothing is registered. The handler captures
    // nothing, so it does not depend on the local `channel`, and it ignores events with other
    // names.
    channel.onEvent([](const QString& event, const Json&) {
        if (event == QLatin1String("maximized")) Q_EMIT events().maximized();
        if (event == QLatin1String("restored")) Q_EMIT events().restored();
    });
}

}  // namespace orvanta
