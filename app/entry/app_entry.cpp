// The application library's entry, called by the engine once it has loaded data/app.so.
#include <QtCore/QTimer>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include "orvanta/app_entry.h"
#include "platform/message_channel.h"
#include "root_placeholder_view.h"
#include "services/master_data/app_data_store.h"

extern "C" __attribute__((visibility("default"))) int orvanta_app_main(
    const orvanta::engine::AppContext* ctx) {
    if (!ctx || !ctx->messenger || !ctx->viewHost) return 2;
    orvanta::MessageChannel::setMessenger(ctx->messenger);
    if (ctx->assetsPath)
        orvanta::AppDataStore::setAssetsFolder(QString::fromUtf8(ctx->assetsPath));
    auto* host = static_cast<QWidget*>(ctx->viewHost);
    auto* root = new orvanta::RootPlaceholderView(host);
    if (host->layout()) host->layout()->addWidget(root);
    // The plug-ins are registered after the entry returns: talk to them on the next turn.
    QTimer::singleShot(0, root, [root]() { root->probeChannels(); });
    return 0;
}
