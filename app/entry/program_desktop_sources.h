#pragma once
// What the program hands the desktop home shell and its pages: DatabaseHelper's books and
// selection, and the process-wide preferences, drive and deployment settings, each asked on
// every call.
#include "screens/desktop/desktop_sources.h"

namespace orvanta {

const DesktopSources& programDesktopSources();

}  // namespace orvanta
