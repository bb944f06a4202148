#pragma once
// Our UI engine: the layer the host drives and the application library runs inside. The public
// interface holds no Qt types, so that the Windows host can be built against it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvanta/messenger.h"

namespace orvanta::engine {

// What the host tells the engine about the application.
struct EngineProject {
    std::string assetsPath;          // folder holding "assets/..." (the data folder)
    std::string icuDataPath;         // the ICU data file; our engine uses the system's ICU
    std::string applicationLibrary;  // the application library, "data/app.so"
    std::string entryPoint;          // empty: the default entry "orvanta_app_main"
    std::vector<std::string> arguments;

    // The project of the folder `dataFolder` beside the executable `executableDir`.
    static EngineProject fromDataFolder(const std::string& executableDir,
                                        const std::string& dataFolder);
};

class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual const std::string& pluginName() const = 0;
    virtual Messenger& messenger() = 0;
    // The platform's native window of the engine's view (an X11 window id or an HWND).
    virtual std::uintptr_t nativeView() const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual Messenger& messenger() = 0;
    // Asks the engine to read the installed fonts again. The Qt engine cannot (Qt 6.4 has no
    // way to) and writes one line saying so to the debug output.
    virtual void reloadSystemFonts() = 0;
    // One callback, called once after the next frame is drawn. The Qt engine draws the view
    // once off-screen on the event loop's next turn and then calls it; when the view cannot be
    // drawn it writes one line to stderr, ends the event loop with exit code 1 and never calls it.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual PluginRegistrar* registrarForPlugin(const std::string& pluginName) = 0;
};

struct WindowMessageResult {
    bool handled = false;
    std::intptr_t result = 0;
};

class ViewController {
public:
    virtual ~ViewController() = default;
    // Creates the engine from the project, starts the application library and builds a view of
    // width x height physical pixels. Never null; ask engine() and hasView() afterwards.
    static std::unique_ptr<ViewController> create(int width, int height,
                                                  const EngineProject& project);

    virtual Engine* engine() = 0;  // null when the engine could not be created
    virtual bool hasView() const = 0;
    virtual std::uintptr_t nativeView() const = 0;
    virtual WindowMessageResult handleTopLevelWindowMessage(std::uintptr_t window,
                                                            unsigned message,
                                                            std::uintptr_t wparam,
                                                            std::intptr_t lparam) = 0;
    virtual void forceRedraw() = 0;
    // Why the view is missing, for the debug output.
    virtual std::string failureReason() const = 0;
};

// The DPI of a monitor handle (0 for the primary one).
unsigned monitorDpi(std::uintptr_t monitor);

// Re-synchronises the engine's output streams with the process's standard output and error,
// after the host has pointed them somewhere new (a console it opened). Needs no engine.
void resyncOutputStreams();

}  // namespace orvanta::engine
