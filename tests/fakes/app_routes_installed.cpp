// Test programs that build screens open pages by name as the program does: the route table is
// installed before any case runs (the program installs it at start-up).
#include "entry/app_routes.h"

namespace {
const bool routesInstalled = (orvanta::installAppRoutes(), true);
}  // namespace
