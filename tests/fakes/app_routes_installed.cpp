// Test programs that build screens open pages by name as the program does: the route table is
// installed before any case runs (the program installs it at start-up), and so are the screens'
// dialogs the voucher screens ask for, and the sources the e-services menu opens with.
#include "entry/app_routes.h"
#include "entry/program_sources.h"
#include "entry/screen_dialogs.h"
#include "screens/eservices/e_service_actions.h"

namespace {
const bool routesInstalled =
    (orvanta::installAppRoutes(), orvanta::installScreenDialogs(),
     orvanta::setEServiceSources(&orvanta::programItemBillSources()), true);
}  // namespace
