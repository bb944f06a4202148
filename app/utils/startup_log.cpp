/*
 * Defines the start-up log category, with debug messages off by default.
 */
#include "utils/startup_log.h"

namespace orvanta {

Q_LOGGING_CATEGORY(lcStartup, "orvanta.startup", QtInfoMsg)

}  // namespace orvanta
