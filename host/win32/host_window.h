#pragma once
// The host's main window: a Win32Window with the engine inside. It creates the engine's view
// controller for the application, registers the platform plug-ins, makes the engine's view its
// content, shows itself on the engine's first frame and offers every message to the engine first.
#include <memory>

#include "orvanta/engine.h"
#include "win32_window.h"

namespace orvanta::host {

class HostWindow : public Win32Window {
  public:
    explicit HostWindow(const engine::EngineProject& project);
    ~HostWindow() override;

    // Registers the platform plug-ins with `engine` in the fixed host order.
    void RegisterPlatformPlugins(engine::Engine& engine);

  protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    // Starts the engine with a view the size of the client area; false when the engine or its
    // view cannot be created.
    bool AfterCreate() override;
    // Releases the view controller: the view, the engine and the application end with it.
    void OnDestroying() override;

  private:
    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> viewController_;
};

}  // namespace orvanta::host
