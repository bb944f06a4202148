// Test programs that build screens open pages by name as the program does: the route table is
// installed before any case runs (the program installs it at start-up), and so are the screens'
// dialogs the voucher screens ask for.
#include "entry/app_routes.h"
#include "entry/screen_dialogs.h"

namespace {
const bool routesInstalled = (orvanta::installAppRoutes(), orvanta::installScreenDialogs(), true);
}  // namespace
