#pragma once
#include <array>
#include <string_view>

namespace orvanta::host {

// The platform plug-ins in the fixed order in which the host registers them. Each name is also
// the plug-in's registrar name and the message channel the application calls it on.
inline constexpr std::array<std::string_view, 13> kPluginOrder = {
    "cloud_documents",    // 1  cloud document-database client (unused)
    "connectivity",       // 2  state of the network connection
    "file_dialog",        // 3  file open and save dialogs
    "cloud_auth",         // 4  sign-in of the cloud client
    "cloud_core",         // 5  core of the cloud client
    "web_view",           // 6  embedded web view
    "secure_storage",     // 7  credential store of the OS user
    "user_verification",  // 8  local user verification (unused)
    "permission",         // 9  permission handling (unused)
    "print",              // 10 print dialog, printers, direct printing
    "screen_info",        // 11 information on the displays
    "launcher",           // 12 open a web address or a file
    "window_control",     // 13 window management
};

// Channel name of a plug-in: "orvanta/" + its registrar name.
std::string channelNameFor(std::string_view pluginName);

}  // namespace orvanta::host
