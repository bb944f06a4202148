/*
 * Implements the engine's view controller, engine and registrars with plain Win32 windows.
 * ViewController::create copies the requested size and project into the shared Controls and,
 * unless told to fail, makes a view window that carries a pointer to its TestEngine. A forced
 * redraw posts a message to that window, and once the host's loop dispatches it, viewProcedure
 * calls drawFrame, which runs the pending next-frame callback and reports the first frame. All
 * parts share the one Controls object without a lock, and a test has to set createEngine and
 * createView before the controller is made for them to shape it.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "orvanta/engine.h"
#include "test_engine_control.h"

namespace orvanta::test_engine {

namespace {

// The first call returns the size with the terminator, the second the length without it, so the
// resize drops the extra character: for "120" the sizes are 4 and then 3. An unset variable and an
// empty one both come back as an empty string.
std::wstring environment(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

// The switches compare exact text: the view is made unless the variable is "0", and the window
// closes after the first frame only for "1". An unset DPI keeps the default of 96, but text that
// does not begin with a number gives 0.
Controls fromEnvironment() {
    Controls c;
    if (const std::wstring dpi = environment(L"ORVANTA_TEST_ENGINE_DPI"); !dpi.empty())
        c.monitorDpi = static_cast<unsigned>(std::wcstoul(dpi.c_str(), nullptr, 10));
    c.createView = environment(L"ORVANTA_TEST_ENGINE_VIEW") != L"0";
    c.closeAfterFirstFrame = environment(L"ORVANTA_TEST_ENGINE_CLOSE_AFTER_FRAME") == L"1";
    c.reportFile = environment(L"ORVANTA_TEST_ENGINE_REPORT");
    return c;
}

// The length is passed explicitly, so the result has no terminator to strip. With no flags set, a
// lone surrogate is replaced rather than making the conversion fail.
std::string utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

// The file is opened and closed on each call, so what was reported is written out even if the host
// ends soon after. Without a report file this does nothing, which is the case in tests that read
// the controls directly.
void report(const std::string& text) {
    const std::wstring& file = controls().reportFile;
    if (file.empty()) return;
    // Binary mode keeps each line end a single byte. The reading side also opens the file as
    // binary and would otherwise find a carriage return at the end of every value.
    if (FILE* out = ::_wfopen(file.c_str(), L"ab")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

// What a started host showed when the first frame was drawn.
void reportFirstFrame(HWND view) {
    const Controls& c = controls();
    // The view is a child window, so the climb to the root finds the host's top-level window once
    // the host has taken the view over.
    HWND top = ::GetAncestor(view, GA_ROOT);
    RECT rect{};
    ::GetWindowRect(top, &rect);
    wchar_t title[256] = {};
    ::GetWindowTextW(top, title, 256);
    std::string text = "visible=" + std::to_string(::IsWindowVisible(top) ? 1 : 0) + "\n";
    // Position and size are written, not the four edges: a window from 12,12 to 1612,912 is
    // reported as 12,12,1600,900.
    text += "rect=" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
            std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top) +
            "\n";
    text += "title=" + utf8(title) + "\n";
    text += "library=" + c.project.applicationLibrary + "\n";
    text += "icu=" + c.project.icuDataPath + "\n";
    text += "assets=" + c.project.assetsPath + "\n";
    // An empty argument still gets its own "arg=" line, so the reader sees the right number of
    // arguments in the right order.
    for (const auto& a : c.project.arguments) text += "arg=" + a + "\n";
    for (const auto& r : c.registrarNames) text += "registrar=" + r + "\n";
    report(text);
}

constexpr wchar_t kViewClass[] = L"ORVANTA_TEST_ENGINE_VIEW";
// Messages from WM_APP up are left to applications, so this one does not clash with a system
// message reaching the view.
constexpr UINT kDrawFrame = WM_APP + 1;

class TestEngine;

// Holds a reference to the messenger of the TestEngine that owns it, so a registrar must not be
// used after its engine is gone.
class TestRegistrar final : public engine::PluginRegistrar {
  public:
    TestRegistrar(std::string name, engine::Messenger& messenger, HWND view)
        : name_(std::move(name)), messenger_(messenger), view_(view) {}
    const std::string& pluginName() const override { return name_; }
    engine::Messenger& messenger() override { return messenger_; }
    std::uintptr_t nativeView() const override { return reinterpret_cast<std::uintptr_t>(view_); }

  private:
    std::string name_;
    engine::Messenger& messenger_;
    HWND view_;
};

class TestEngine final : public engine::Engine {
  public:
    explicit TestEngine(HWND view) : view_(view) {}
    engine::Messenger& messenger() override { return messenger_; }
    void reloadSystemFonts() override { ++controls().fontReloads; }
    // Only one callback is kept; setting another before the next frame replaces it.
    void setNextFrameCallback(std::function<void()> callback) override {
        nextFrame_ = std::move(callback);
    }
    // Each request is recorded, repeats included, but a name gets one registrar, and later
    // requests return the same pointer. It stays valid as long as the engine, since the map owns
    // the registrar and no entry is removed.
    engine::PluginRegistrar* registrarForPlugin(const std::string& name) override {
        controls().registrarNames.push_back(name);
        auto& slot = registrars_[name];
        if (!slot) slot = std::make_unique<TestRegistrar>(name, messenger_, view_);
        return slot.get();
    }
    void drawFrame() {
        // The count lives in Controls and not in the engine, so "first frame" means the first
        // since the controls were last reset, whichever engine draws it.
        const int frame = ++controls().framesDrawn;
        // The callback is taken out and the slot cleared before it runs, so it can set a callback
        // for the following frame without losing it, and it runs once only.
        std::function<void()> callback = std::move(nextFrame_);
        nextFrame_ = nullptr;
        if (callback) callback();
        // The report comes after the callback, so it shows a window that the callback has made
        // visible.
        if (frame == 1) {
            reportFirstFrame(view_);
            // The close is posted, not sent: it is handled after this method has returned, so the
            // engine is not destroyed while it is still drawing.
            if (controls().closeAfterFirstFrame)
                ::PostMessageW(::GetAncestor(view_, GA_ROOT), WM_CLOSE, 0, 0);
        }
    }

  private:
    HWND view_;
    engine::Messenger messenger_;
    std::function<void()> nextFrame_;
    // Declared after messenger_ and therefore destroyed before it, so no registrar is left with a
    // dangling reference.
    std::map<std::string, std::unique_ptr<TestRegistrar>> registrars_;
};

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kDrawFrame) {
        // The pointer is null for the holder window, for a view still being created and for one
        // whose controller is ending; a draw message is then dropped.
        if (auto* engine =
                reinterpret_cast<TestEngine*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            engine->drawFrame();
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void registerViewClass() {
    // The flag is set only when registration succeeds, so a failed attempt is tried again by the
    // next controller.
    static bool registered = false;
    if (registered) return;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = &viewProcedure;
    viewClass.hInstance = ::GetModuleHandleW(nullptr);
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    registered = ::RegisterClassW(&viewClass) != 0;
}

// Owns the view, its holder and the engine. A failed start does not throw: the constructor returns
// early with a reason in failure_, and the caller has to look at engine() and hasView().
class TestViewController final : public engine::ViewController {
  public:
    TestViewController(int width, int height, const engine::EngineProject& project) {
        Controls& c = controls();
        // Counted before any early return, because the destructor also runs for a controller that
        // made no engine or view and always takes one off.
        ++c.liveControllers;
        c.viewWidth = width;
        c.viewHeight = height;
        c.project = project;
        if (!c.createEngine) {
            failure_ = "the engine was told not to start";
            return;
        }
        if (!c.createView) {
            report("view=none\n");
            failure_ = "the engine was told to make no view";
            return;
        }
        registerViewClass();
        // The view starts in a hidden holder of ours until the host makes it its child.
        holder_ = ::CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The view has the visible style but stays unseen, since its parent is hidden; it appears
        // when the host moves it into a window that is shown.
        view_ = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                  holder_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The engine needs the window handle, so it is made second and attached to the window
        // afterwards.
        engine_ = std::make_unique<TestEngine>(view_);
        ::SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine_.get()));
        c.viewWindow = reinterpret_cast<std::uintptr_t>(view_);
    }
    ~TestViewController() override {
        // Once the view is a child of the host's window, destroying that window destroys the view
        // too, so the handle may already be dead here. The pointer is cleared first so that no
        // message during destruction reaches the engine.
        if (view_ && ::IsWindow(view_)) {
            ::SetWindowLongPtrW(view_, GWLP_USERDATA, 0);
            ::DestroyWindow(view_);
        }
        if (holder_) ::DestroyWindow(holder_);
        --controls().liveControllers;
    }

    // Tells the two failures apart: null when no engine may start, but a usable engine without a
    // window when only the view is refused.
    engine::Engine* engine() override {
        if (!controls().createEngine) return nullptr;
        return engine_ ? engine_.get() : &viewless_;
    }
    bool hasView() const override { return view_ != nullptr; }
    std::uintptr_t nativeView() const override { return reinterpret_cast<std::uintptr_t>(view_); }
    engine::WindowMessageResult handleTopLevelWindowMessage(std::uintptr_t, unsigned message,
                                                            std::uintptr_t,
                                                            std::intptr_t) override {
        Controls& c = controls();
        c.offeredMessages.push_back(message);
        // Zero means that no message is claimed, so WM_NULL, whose number is 0, cannot be claimed
        // either.
        if (c.handledMessage != 0 && message == c.handledMessage) return {true, c.handledResult};
        return {};
    }
    // Every call posts its own message, so two forced redraws give two frames.
    void forceRedraw() override {
        if (view_) ::PostMessageW(view_, kDrawFrame, 0, 0);
    }
    std::string failureReason() const override { return failure_; }

  private:
    HWND holder_ = nullptr;
    HWND view_ = nullptr;
    std::unique_ptr<TestEngine> engine_;
    TestEngine viewless_{nullptr};  // the engine of a controller that made no view
    std::string failure_;
};

}  // namespace

Controls& controls() {
    static Controls c = fromEnvironment();
    return c;
}

// Assigns into the existing object, so references from controls() stay valid. Reset while no
// controller is alive: the live count goes back to 0, and a controller destroyed later would take
// it to -1.
void resetControls() {
    controls() = Controls{};
}

}  // namespace orvanta::test_engine

namespace orvanta::engine {

// For "C:\Orvanta" and "data" the library path becomes "C:\Orvanta\data\app.so". The arguments are
// left empty for the caller to fill in.
EngineProject EngineProject::fromDataFolder(const std::string& executableDir,
                                            const std::string& dataFolder) {
    const std::string data = executableDir + "\\" + dataFolder;
    EngineProject p;
    p.assetsPath = data;
    p.icuDataPath = data + "\\icudtl.dat";
    p.applicationLibrary = data + "\\app.so";
    return p;
}

// A controller is returned even when it was told to fail, so a non-null result does not mean that
// there is a view.
std::unique_ptr<ViewController> ViewController::create(int width, int height,
                                                       const EngineProject& project) {
    return std::make_unique<test_engine::TestViewController>(width, height, project);
}

// The same DPI is answered for every monitor; the handle is only recorded, so a test can check
// which monitor the host asked about.
unsigned monitorDpi(std::uintptr_t monitor) {
    test_engine::controls().lastMonitor = monitor;
    return test_engine::controls().monitorDpi;
}

void resyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace orvanta::engine
