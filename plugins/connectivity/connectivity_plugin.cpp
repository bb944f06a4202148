/*
 * Answers the current kind of network on request and sends an event when reachability changes,
 * both with the value currentState() builds. Qt's network information object exists only once a
 * backend has loaded, so registration loads one first, and a request made without it answers
 * "unknown".
 */
#include "connectivity_plugin.h"

#include <QtNetwork/QNetworkInformation>

#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
Json currentState() {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return "unknown";
    // Tested before the medium, so a disconnected machine answers "offline" whatever medium the
    // backend reports.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return "offline";
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi: return "wireless";
        case QNetworkInformation::TransportMedium::Ethernet: return "wired";
        case QNetworkInformation::TransportMedium::Cellular: return "cellular";
        default: return "unknown";
    }
}
}  // namespace

void registerConnectivityPlugin(engine::PluginRegistrar* registrar) {
    if (QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            engine::Messenger* messenger = &registrar->messenger();
            const std::string channel = channelOf(registrar);
            // The channel name is captured by value because the handler runs after this function
            // has returned.
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                             [messenger, channel]() {
                                 messenger->sendEvent(channel, "networkChanged", currentState().dump());
                             });
        }
    }
    installSyncChannel(registrar, {{"networkKind", [](const Json&) { return currentState(); }}});
}

}  // namespace orvanta::plugins
