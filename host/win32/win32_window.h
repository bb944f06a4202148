#pragma once
// A plain Win32 top-level window: its class, creation scaled to the DPI of its monitor, the
// light or dark title bar of the user's setting, one child window that fills the client area,
// and the end of the message loop when the window is destroyed.
#include <windows.h>

#include <cstdint>
#include <string>

namespace orvanta::host {

// One window class for the whole process.
inline constexpr wchar_t kWindowClassName[] = L"ORVANTA_WIN32_WINDOW";
// The icon group of the executable that the window class shows.
inline constexpr int kAppIconResource = 101;
// Desktop window manager attribute that turns a window's title bar dark.
inline constexpr DWORD kDwmUseImmersiveDarkMode = 20;

class Win32Window {
  public:
    struct Point {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
    };
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` and `size` in logical pixels times DPI / 96 of the
    // monitor nearest the origin (as the engine tells it). Closes an earlier window first.
    // False when the window cannot be created or AfterCreate refuses.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);

    // Destroys the window, if any; unregisters the class once no window object is alive.
    void Close();

    // Makes `content` the child that fills the client area and gives it the keyboard focus.
    void SetContentWindow(HWND content);

    // When true, destroying the window posts the quit message (exit code 0).
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

    // Shows the window in its normal state.
    void Reveal();

    // The client rectangle of the window (empty without one).
    RECT ClientArea() const;

    HWND GetHandle() const { return windowHandle_; }
    HWND GetContentWindow() const { return contentWindow_; }

    // Sets the window's title bar dark when the user chose dark mode for applications and light
    // when not; leaves it as it is when the setting cannot be read.
    static void ApplySystemTheme(HWND window);

    // The call that sets a window attribute of the desktop window manager, DwmSetWindowAttribute
    // unless a test puts another in place. Returns the one it replaces; null restores the system's.
    using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static SetWindowAttributeFn ReplaceSetWindowAttribute(SetWindowAttributeFn function);

  protected:
    // Handles a message of the window; the base handles destruction, DPI changes, sizing,
    // activation and theme changes and passes the rest to the default processing.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Called once the native window exists; false makes Open fail.
    virtual bool AfterCreate() { return true; }
    // Called when the window is about to be destroyed.
    virtual void OnDestroying() {}

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
    static void RegisterWindowClass();

    bool quitWhenClosed_ = false;
    HWND windowHandle_ = nullptr;
    HWND contentWindow_ = nullptr;

    static int openWindowCount_;
    static bool classRegistered_;
};

}  // namespace orvanta::host
