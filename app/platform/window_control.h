#pragma once
// The host window, reached through the "window_control" plug-in channel. Every call resumes when
// the plug-in has answered; a failed call is written to the debug output and answers the
// neutral value (false, 1.0), so window handling never stops the program.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace orvanta {

class WindowControl final : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kPlugin = "window_control";

    // Has the plug-in report the window's maximised and restored state (see events()).
    static QCoro::Task<> watchWindowState();
    // Resumes once the plug-in says the window may be shown.
    static QCoro::Task<> untilReadyToShow();
    // Hides the native title bar; the program draws its own caption buttons.
    static QCoro::Task<> hideTitleBar();
    static QCoro::Task<bool> isFullScreen();
    static QCoro::Task<> leaveFullScreen();
    static QCoro::Task<bool> isMaximized();
    static QCoro::Task<bool> isMinimized();
    // Back from maximised to the window's earlier size.
    static QCoro::Task<> leaveMaximised();
    static QCoro::Task<> restore();
    static QCoro::Task<qreal> devicePixelRatio();
    // Logical pixels; the plug-in also receives the device pixel ratio.
    static QCoro::Task<> setMinimumSize(int width, int height, qreal devicePixelRatio);
    static QCoro::Task<> setTitle(QString title);
    static QCoro::Task<> maximize();
    static QCoro::Task<> minimize();
    static QCoro::Task<> show();
    static QCoro::Task<> focus();
    static QCoro::Task<> close();
    // Moves the window with the pointer while the mouse button stays down (a drag of the
    // program's own title bar).
    static QCoro::Task<> beginMove();

    // The window's notifications. Call listen() to have them delivered as the signals below
    // (once per messenger; calling again is harmless).
    static WindowControl& events();
    static void listen();

  Q_SIGNALS:
    void maximized();
    void restored();

  private:
    WindowControl() = default;
};

}  // namespace orvanta
