#include "connectivity_plugin.h"

#include <QtNetwork/QNetworkInformation>

#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
Json currentState() {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return Json::array({"other"});
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return Json::array({"none"});
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi: return Json::array({"wifi"});
        case QNetworkInformation::TransportMedium::Ethernet: return Json::array({"ethernet"});
        case QNetworkInformation::TransportMedium::Cellular: return Json::array({"mobile"});
        default: return Json::array({"other"});
    }
}
}  // namespace

void registerConnectivityPlugin(engine::PluginRegistrar* registrar) {
    if (QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            engine::Messenger* messenger = &registrar->messenger();
            const std::string channel = channelOf(registrar);
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                             [messenger, channel]() {
                                 messenger->sendEvent(channel, "changed", currentState().dump());
                             });
        }
    }
    installSyncChannel(registrar, [](const std::string& m, const Json&) -> Json {
        if (m == "check") return currentState();
        throw notImplemented();
    });
}

}  // namespace orvanta::plugins
