#pragma once
// What the program hands the control panel: DatabaseHelper's books and selection, the company
// folders and window locks of the data root, and the process-wide preferences and drive, each
// asked on every call.
#include "screens/company/control_panel/control_panel_sources.h"

namespace orvanta {

const ControlPanelSources& programControlPanelSources();

}  // namespace orvanta
