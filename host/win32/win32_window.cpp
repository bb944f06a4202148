/*
 * Runs one native top-level window per object and routes its messages to virtual handlers. Open
 * passes the object to CreateWindowExW, WindowProcedure stores it in the window's user data on
 * WM_NCCREATE, and later messages find it there and go to HandleMessage. Destruction may start
 * from Close or from the system, and both ways meet in Close. The window class is shared by the
 * objects and guarded by a count and a flag.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "host_geometry.h"
#include "orvanta/engine.h"

namespace orvanta::host {

// Counts live Win32Window objects, with or without a native window.
int Win32Window::openWindowCount_ = 0;
// Cleared when the class is unregistered, so that a later Open registers it again.
bool Win32Window::classRegistered_ = false;

namespace {

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Not null at any time: ReplaceSetWindowAttribute turns null into the system's call.
Win32Window::SetWindowAttributeFn setWindowAttribute = &::DwmSetWindowAttribute;

// Older systems lack the call that scales the caption and frame with the monitor's DPI, so it
// is looked up at run time rather than linked.
void EnableNonClientDpiScalingIfAvailable(HWND window) {
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    // Through void(*)(), the one function type every other converts from without a warning.
    auto* proc =
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "EnableNonClientDpiScaling"));
    if (proc) reinterpret_cast<EnableFn>(proc)(window);
    ::FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() {
    ++openWindowCount_;
}

Win32Window::~Win32Window() {
    // Lowered before Close(), which unregisters the class only when it sees zero.
    --openWindowCount_;
    Close();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
    // This object is itself counted, so closing the earlier window here leaves the class
    // registered.
    Close();
    if (!classRegistered_) {
        RegisterWindowClass();
        classRegistered_ = true;
    }
    const POINT originPoint{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(originPoint, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = engine::monitorDpi(reinterpret_cast<std::uintptr_t>(monitor));
    // At 144 DPI, for example, a logical width of 800 becomes 1200 pixels.
    const WindowRect rect = scaleForDpi(origin.x, origin.y, size.width, size.height, dpi);

    // No WS_VISIBLE: the window stays hidden until it is revealed.
    HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, rect.x,
                                    rect.y, rect.width, rect.height, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this);
    // windowHandle_ is already set at this point, since WindowProcedure stored it during creation;
    // AfterCreate relies on that.
    if (!window) return false;
    ApplySystemTheme(window);
    return AfterCreate();
}

void Win32Window::Close() {
    // Runs even when there is no window, and again when DestroyWindow below sends WM_DESTROY, so
    // overrides must tolerate repeated calls.
    OnDestroying();
    if (windowHandle_) {
        ::DestroyWindow(windowHandle_);
        windowHandle_ = nullptr;
    }
    // The system destroys a child together with its parent, so the handle is only forgotten here.
    contentWindow_ = nullptr;
    if (openWindowCount_ == 0) {
        ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
        classRegistered_ = false;
    }
}

void Win32Window::SetContentWindow(HWND content) {
    contentWindow_ = content;
    ::SetParent(content, windowHandle_);
    const RECT area = ClientArea();
    ::MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 TRUE);
    ::SetFocus(content);
}

void Win32Window::Reveal() {
    ::ShowWindow(windowHandle_, SW_SHOWNORMAL);
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    if (windowHandle_) ::GetClientRect(windowHandle_, &area);
    return area;
}

void Win32Window::ApplySystemTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD,
                       nullptr, &lightTheme, &size) != ERROR_SUCCESS)
        return;
    // The registry value is 0 for dark and nonzero for light, so 0 gives TRUE. The attribute takes
    // a four-byte BOOL, not a C++ bool.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    setWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

Win32Window::SetWindowAttributeFn Win32Window::ReplaceSetWindowAttribute(
    SetWindowAttributeFn function) {
    const SetWindowAttributeFn previous = setWindowAttribute;
    setWindowAttribute = function ? function : &::DwmSetWindowAttribute;
    return previous;
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Cleared first, because the window is already being destroyed and Close() would
            // otherwise call DestroyWindow on it again.
            windowHandle_ = nullptr;
            Close();
            // Ends the thread's message loop: GetMessageW returns 0 once it takes the quit
            // message.
            if (quitWhenClosed_) ::PostQuitMessage(0);
            return 0;
        case WM_DPICHANGED: {
            // The system's suggested rectangle holds edges, not sizes: left 100 and right 1300
            // mean a width of 1200. The resize then brings WM_SIZE, which fits the content.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            // Sizing messages also arrive during creation, before any content is set.
            if (contentWindow_) {
                const RECT area = ClientArea();
                ::MoveWindow(contentWindow_, area.left, area.top, area.right - area.left,
                             area.bottom - area.top, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            // Hands the keyboard to the child, since the frame itself has no use for typed input.
            if (contentWindow_) ::SetFocus(contentWindow_);
            return 0;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplySystemTheme(window);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScalingIfAvailable(window);
        // Stored before CreateWindowExW returns, so that handlers of the remaining creation
        // messages can already use ClientArea.
        self->windowHandle_ = window;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    // Reached by messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, when no object is
    // stored yet.
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush the system does not erase the client area, which the content child covers.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    ::RegisterClassW(&windowClass);
}

}  // namespace orvanta::host
