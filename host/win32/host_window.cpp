/*
 * Ties the engine's life to the native window. The base class's Open creates the window and calls
 * AfterCreate, which builds the view controller, registers the plug-ins and attaches the view.
 * Until OnDestroying releases the controller, messages go to the engine first and reach the base
 * class only when left unhandled.
 */
#include "host_window.h"

#include <iostream>

#include "plugin_registry.h"

namespace orvanta::host {

HostWindow::HostWindow(const engine::EngineProject& project) : project_(project) {}

HostWindow::~HostWindow() {
    // When the base destructor calls Close(), the override of OnDestroying is no longer reachable,
    // so the controller is released here.
    viewController_.reset();
}

void HostWindow::RegisterPlatformPlugins(engine::Engine& engine) {
    plugins::registerPlatformPlugins(engine);
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController_) {
        const engine::WindowMessageResult answer = viewController_->handleTopLevelWindowMessage(
            reinterpret_cast<std::uintptr_t>(window), message, static_cast<std::uintptr_t>(wparam),
            static_cast<std::intptr_t>(lparam));
        if (answer.handled) return static_cast<LRESULT>(answer.result);
    }
    // The message still goes on to the base class after the reload.
    if (message == WM_FONTCHANGE && viewController_ && viewController_->engine())
        viewController_->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

bool HostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) return false;
    const RECT area = ClientArea();
    viewController_ =
        engine::ViewController::create(area.right - area.left, area.bottom - area.top, project_);
    engine::Engine* engine = viewController_->engine();
    if (!engine || !viewController_->hasView()) {
        std::cerr << "Orvanta: the view could not be created: " << viewController_->failureReason()
                  << std::endl;
        return false;
    }
    RegisterPlatformPlugins(*engine);
    SetContentWindow(reinterpret_cast<HWND>(viewController_->nativeView()));
    // The window shows once the engine has drawn something; the engine calls this only once.
    engine->setNextFrameCallback([this]() { Reveal(); });
    // Comes after the callback is set, so that the frame it causes can reveal the window.
    viewController_->forceRedraw();
    return true;
}

void HostWindow::OnDestroying() {
    // Close() and WM_DESTROY can both lead here for one window; a second reset does nothing.
    viewController_.reset();
}

}  // namespace orvanta::host
