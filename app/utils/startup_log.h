#pragma once
// Diagnostics of the start-up: which step ran and which first screen came up. Silent unless
// QT_LOGGING_RULES enables "orvanta.startup.debug".
#include <QtCore/QLoggingCategory>

namespace orvanta {
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
}
