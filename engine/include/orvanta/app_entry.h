#pragma once
// The contract between the engine and the application library it loads.
#include "orvanta/messenger.h"

namespace orvanta::engine {

// Handed to the application's entry. `viewHost` is the engine's view (a QWidget* on Qt) that
// the application fills with its root view.
struct AppContext {
    Messenger* messenger = nullptr;
    void* viewHost = nullptr;
    const char* assetsPath = nullptr;
    int argc = 0;
    const char* const* argv = nullptr;
};

// Entry signature: returns 0 when the application started, non-zero when it could not.
using AppEntryFn = int (*)(const AppContext*);
inline constexpr const char* kDefaultEntryPoint = "orvanta_app_main";

}  // namespace orvanta::engine
