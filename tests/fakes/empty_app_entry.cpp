// An application library that starts and shows nothing: the engine and plug-in tests run
// against it, so that no start-up of the real application touches folders or preferences.
#include "orvanta/app_entry.h"

extern "C" __attribute__((visibility("default"))) int orvanta_app_main(
    const orvanta::engine::AppContext* ctx) {
    return ctx && ctx->messenger && ctx->viewHost ? 0 : 2;
}
