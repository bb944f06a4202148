#pragma once
// The observable values of the application, one per process.
#include <optional>

#include "models/notifiers/value_notifier.h"

namespace orvanta {

// Whether the GST features are offered; true until the open company's switches are read.
ValueNotifier<bool>& isGstApplicableNotifier();
// Whether the open company has TDS; false at start.
ValueNotifier<bool>& isTdsApplicableNotifier();
// True while the open company has TDS in mode "DYNAMIC"; false at start.
ValueNotifier<bool>& isTdsDynamicNotifier();
// Start year of the open company's active financial year as shown; empty at start.
ValueNotifier<std::optional<int>>& activeFYStartYearNotifier();

// Puts every value back to its start value without signalling (tests).
void resetAppNotifiersForTests();

}  // namespace orvanta
