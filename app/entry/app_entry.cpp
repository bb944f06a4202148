// The application library's entry, called by the engine once it has loaded data/app.so.
#include <QtWidgets/QWidget>

#include "app_main.h"
#include "orvanta/app_entry.h"
#include "platform/message_channel.h"
#include "services/master_data/app_data_store.h"
#include "utils/freed_memory.h"

extern "C" __attribute__((visibility("default"))) int orvanta_app_main(
    const orvanta::engine::AppContext* ctx) {
    if (!ctx || !ctx->messenger || !ctx->viewHost) return 2;
    orvanta::keepFreedMemoryForReuse();
    orvanta::MessageChannel::setMessenger(ctx->messenger);
    if (ctx->assetsPath) orvanta::AppDataStore::setAssetsFolder(QString::fromUtf8(ctx->assetsPath));
    // The command-line arguments are not used. Start-up runs on from here on the event loop.
    orvanta::AppMain::start(static_cast<QWidget*>(ctx->viewHost));
    return 0;
}
