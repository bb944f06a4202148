/*
 * Builds channel names by prefixing, so "print" becomes "orvanta/print".
 */
#include "plugin_order.h"

#include <string>

namespace orvanta::host {

std::string channelNameFor(std::string_view pluginName) {
    return std::string("orvanta/") + std::string(pluginName);
}

}  // namespace orvanta::host
