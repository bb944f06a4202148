// The main window over the tests' engine: creation at the monitor's scale, the first frame, the
// plug-ins, the messages it handles and its end.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_window.h"
#include "plugin_order.h"
#include "test_engine_control.h"
#include "test_plugins.h"

using namespace orvanta;
using host::HostWindow;
using host::Win32Window;

namespace {

// Keeps the value itself and not the pointer to it, which need not stay valid after the call.
struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
// Global because the replacement is a plain function pointer and has no object to store its calls
// in.
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    EXPECT_EQ(size, sizeof(BOOL));
    attributeCalls.push_back({window, attribute, *static_cast<const BOOL*>(value)});
    return S_OK;
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes the setting in the current user's real registry; no value means that the entry is
// deleted. The result of the deletion is ignored, since the entry may not exist.
void setLightTheme(std::optional<DWORD> value) {
    if (value) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme",
                                    REG_DWORD, &*value, sizeof(DWORD)),
                  ERROR_SUCCESS);
    } else {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    }
}

// Runs until the queue is empty, so messages posted by a handler during the loop are dispatched as
// well.
void pumpMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

RECT windowRect(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
}

// Left, top, width and height, so the expected lists in the tests read as a position and a size.
std::vector<int> asList(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The view's rectangle in the client coordinates of its parent.
std::vector<int> viewInParent(HWND view) {
    // A null source window means screen coordinates. The rectangle is converted as two points, its
    // top left and bottom right corners.
    RECT r = windowRect(view);
    ::MapWindowPoints(nullptr, ::GetParent(view), reinterpret_cast<POINT*>(&r), 2);
    return asList(r);
}

// The controls, the plug-in list, the recorded calls, the theme setting and the attribute function
// all outlive a single test, so SetUp brings each to a known state.
class HostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_engine::resetControls();
        test_plugins::registrations().clear();
        attributeCalls.clear();
        setLightTheme(std::nullopt);
        // The recorder takes the place of the function that sets window attributes; the previous
        // one is kept so that TearDown can put it back.
        previous_ = Win32Window::ReplaceSetWindowAttribute(&recordAttribute);
        project_ = engine::EngineProject::fromDataFolder("C:\\Orvanta", "data");
        project_.arguments = {"first", ""};
    }
    void TearDown() override {
        Win32Window::ReplaceSetWindowAttribute(previous_);
        setLightTheme(std::nullopt);
    }
    // Returns the window even when Open fails and leaves the outcome in opened_, so a test can
    // inspect what a failed start leaves behind.
    std::unique_ptr<HostWindow> open() {
        auto window = std::make_unique<HostWindow>(project_);
        opened_ = window->Open(L"Orvanta", {10, 10}, {1280, 720});
        return window;
    }
    HWND view() const { return reinterpret_cast<HWND>(test_engine::controls().viewWindow); }

    engine::EngineProject project_;
    bool opened_ = false;
    Win32Window::SetWindowAttributeFn previous_ = nullptr;
};

TEST_F(HostWindowTest, OpensAtTheMonitorScaleHiddenUntilTheEngineDrawsItsFirstFrame) {
    // The scale is the DPI over 96. At 120 it is 1.25: the origin 10 gives 12.5, cut to 12, and
    // 1280 by 720 becomes 1600 by 900. At 144 it is 1.5, giving 15 and 1920 by 1080.
    struct Case {
        unsigned dpi;
        std::vector<int> rect;
    } cases[] = {{120, {12, 12, 1600, 900}}, {144, {15, 15, 1920, 1080}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Needed in each round, since the frame count must start at 0 for the new window. The
        // window of the round before is gone by then, as it belongs to the loop body.
        test_engine::resetControls();
        test_engine::controls().monitorDpi = c.dpi;
        auto window = open();
        ASSERT_TRUE(opened_);
        HWND handle = window->GetHandle();
        const POINT origin{10, 10};
        EXPECT_EQ(
            test_engine::controls().lastMonitor,
            reinterpret_cast<std::uintptr_t>(::MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST)));
        EXPECT_EQ(asList(windowRect(handle)), c.rect);
        wchar_t title[32] = {};
        ::GetWindowTextW(handle, title, 32);
        EXPECT_STREQ(title, L"Orvanta");
        wchar_t className[64] = {};
        ::GetClassNameW(handle, className, 64);
        EXPECT_STREQ(className, host::kWindowClassName);
        EXPECT_EQ(::GetClassLongPtrW(handle, GCL_STYLE), ULONG_PTR(CS_HREDRAW | CS_VREDRAW));

        // The engine got the project and a view the size of the client area, which its view
        // fills as the window's child.
        const RECT client = window->ClientArea();
        // A client area starts at 0,0, so its right and bottom edges are its width and height.
        EXPECT_EQ(test_engine::controls().viewWidth, client.right);
        EXPECT_EQ(test_engine::controls().viewHeight, client.bottom);
        EXPECT_EQ(test_engine::controls().project.arguments, project_.arguments);
        EXPECT_EQ(::GetParent(view()), handle);
        EXPECT_EQ(viewInParent(view()), asList(client));

        // The redraw has only been posted so far. The frame, and with it the showing of the
        // window, waits for the pump below.
        EXPECT_FALSE(::IsWindowVisible(handle));
        EXPECT_EQ(test_engine::controls().framesDrawn, 0);
        pumpMessages();
        EXPECT_EQ(test_engine::controls().framesDrawn, 1);
        EXPECT_TRUE(::IsWindowVisible(handle));
        EXPECT_EQ(::GetFocus(), view());
    }
}

TEST_F(HostWindowTest, RegistersThePlatformPluginsInTheFixedOrder) {
    auto window = open();
    ASSERT_TRUE(opened_);
    // The first name is that of the register function called, the second the one its registrar was
    // requested under, so a function handed the wrong registrar fails the test too.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CloudDocumentsPlugin", "cloud_documents"},
        {"ConnectivityPlugin", "connectivity"},
        {"FileDialogPlugin", "file_dialog"},
        {"CloudAuthPlugin", "cloud_auth"},
        {"CloudCorePlugin", "cloud_core"},
        {"WebViewPlugin", "web_view"},
        {"SecureStoragePlugin", "secure_storage"},
        {"UserVerificationPlugin", "user_verification"},
        {"PermissionPlugin", "permission"},
        {"PrintPlugin", "print"},
        {"ScreenInfoPlugin", "screen_info"},
        {"LauncherPlugin", "launcher"},
        {"WindowControlPlugin", "window_control"},
    };
    EXPECT_EQ(test_plugins::registrations(), expected);
}

TEST_F(HostWindowTest, OpenFailsAndNothingShowsWithoutAnEngineOrAView) {
    // The view is refused in both rounds; without an engine the controller stops before it gets
    // that far.
    for (const bool withEngine : {false, true}) {
        SCOPED_TRACE(withEngine ? "engine without a view" : "no engine");
        test_engine::resetControls();
        test_plugins::registrations().clear();
        test_engine::controls().createEngine = withEngine;
        test_engine::controls().createView = false;
        auto window = open();
        EXPECT_FALSE(opened_);
        pumpMessages();
        // A failed Open leaves the window itself in place but hidden; it goes with the object, and
        // the engine's controller must be gone by then as well.
        ASSERT_NE(window->GetHandle(), nullptr);
        EXPECT_FALSE(::IsWindowVisible(window->GetHandle()));
        EXPECT_TRUE(test_plugins::registrations().empty());
        window.reset();
        EXPECT_EQ(test_engine::controls().liveControllers, 0);
    }
}

TEST_F(HostWindowTest, OffersEveryMessageToTheEngineBeforeHandlingIt) {
    auto window = open();
    ASSERT_TRUE(opened_);
    HWND handle = window->GetHandle();

    test_engine::controls().handledMessage = WM_FONTCHANGE;
    test_engine::controls().handledResult = 7;
    // The engine claims the message, so its result comes back from the window and the host's own
    // handling, a font reload, does not happen.
    EXPECT_EQ(::SendMessageW(handle, WM_FONTCHANGE, 0, 0), 7);
    EXPECT_EQ(test_engine::controls().fontReloads, 0);

    test_engine::controls().handledMessage = 0;
    EXPECT_EQ(::SendMessageW(handle, WM_FONTCHANGE, 0, 0), 0);
    EXPECT_EQ(test_engine::controls().fontReloads, 1);
    const auto& offered = test_engine::controls().offeredMessages;
    // Only this message is counted, because the window also offers the engine others that arrive
    // along the way.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), UINT(WM_FONTCHANGE)), 2);
}

TEST_F(HostWindowTest, DpiChangeMovesToTheSuggestedRectangleAndTheViewFollows) {
    auto window = open();
    ASSERT_TRUE(opened_);
    HWND handle = window->GetHandle();
    // The rectangle is stated as edges: at 100,50 with a size of 1920 by 1080. The window has to
    // take it as it is instead of scaling its old one.
    RECT suggested{100, 50, 100 + 1920, 50 + 1080};
    EXPECT_EQ(::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144),
                             reinterpret_cast<LPARAM>(&suggested)),
              0);
    EXPECT_EQ(asList(windowRect(handle)), asList(suggested));
    EXPECT_EQ(viewInParent(view()), asList(window->ClientArea()));
}

TEST_F(HostWindowTest, TitleBarFollowsTheAppsThemeSettingOnEveryColorizationChange) {
    // The setting says whether apps are light, the attribute whether the title bar is dark, so 0
    // here must arrive as TRUE.
    setLightTheme(0);
    auto window = open();
    ASSERT_TRUE(opened_);
    HWND handle = window->GetHandle();
    // Exactly one call is expected from opening the window, before any colour change is sent.
    ASSERT_EQ(attributeCalls.size(), 1u);
    EXPECT_EQ(attributeCalls[0].window, handle);
    EXPECT_EQ(attributeCalls[0].attribute, 20u);
    EXPECT_EQ(attributeCalls[0].value, TRUE);

    struct Step {
        const char* name;
        std::optional<DWORD> light;
        std::optional<BOOL> dark;  // none: the title bar is left as it is
    } steps[] = {{"light", 1, FALSE}, {"dark", 0, TRUE}, {"no value", std::nullopt, std::nullopt}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        setLightTheme(s.light);
        // Cleared before each message, so the checks see only the calls that this step caused.
        attributeCalls.clear();
        EXPECT_EQ(::SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
        if (s.dark) {
            ASSERT_EQ(attributeCalls.size(), 1u);
            EXPECT_EQ(attributeCalls[0].attribute, 20u);
            EXPECT_EQ(attributeCalls[0].value, *s.dark);
        } else {
            EXPECT_TRUE(attributeCalls.empty());
        }
    }
    // A value of another type is not the setting.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, L"0",
                                2 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    // The stored text "0" would read as dark if the type were ignored; no call may come from it.
    attributeCalls.clear();
    ::SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_TRUE(attributeCalls.empty());
}

TEST_F(HostWindowTest, ClosingReleasesTheEngineAndEndsTheMessageLoop) {
    auto window = open();
    ASSERT_TRUE(opened_);
    // Without this the test could not expect the quit message that it looks for below.
    window->SetQuitWhenClosed(true);
    ::SendMessageW(window->GetHandle(), WM_CLOSE, 0, 0);
    // SendMessageW returns only after the close is handled, so the handle and the controller must
    // already be gone, with no pumping.
    EXPECT_EQ(window->GetHandle(), nullptr);
    EXPECT_EQ(test_engine::controls().liveControllers, 0);
    MSG quit;
    // The filter takes only WM_QUIT and leaves other messages in the queue. Removing it also keeps
    // it from reaching a later test's loop.
    ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);

    // The class goes with the last window object, not with the window.
    WNDCLASSW info;
    EXPECT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), host::kWindowClassName, &info));
    window.reset();
    EXPECT_FALSE(::GetClassInfoW(::GetModuleHandleW(nullptr), host::kWindowClassName, &info));
}

}  // namespace
