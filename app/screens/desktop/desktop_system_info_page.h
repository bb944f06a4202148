#pragma once
// The system information page.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class DesktopSystemInfoPage final : public PlaceholderScreen {
  public:
    explicit DesktopSystemInfoPage(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_help_system_info"), {}, parent) {
        setObjectName(QStringLiteral("desktopSystemInfoPage"));
    }
};

}  // namespace orvanta
