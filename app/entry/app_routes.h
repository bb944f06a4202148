#pragma once
// The program's one route table: every named route and the screen it builds, used by the root
// navigator and by the desktop home shell's content navigator alike (through
// navigation/named_routes.h, where it is installed at start-up).
#include <vector>

#include "navigation/named_routes.h"

namespace orvanta {

// The 27 routes, in table order.
const std::vector<AppRoute>& appRoutes();
// Makes appRoutes() the table every navigator builds its pages from.
void installAppRoutes();

}  // namespace orvanta
