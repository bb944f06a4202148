#pragma once
// The downloads of a portal or pop-up screen: a PortalDownloads of the screen's own, fed by its
// web view's events and messages, reading the view's cookies, its outcomes in the screen's strip.
#include "screens/eservices/e_service_web_view_screen.h"

namespace orvanta {

// The PortalDownloadsProvider the program installs (see setPortalDownloadsProvider).
PortalDownloadHooks portalDownloadHooksFor(const PortalDownloadsSite& site);

}  // namespace orvanta
