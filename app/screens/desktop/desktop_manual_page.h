#pragma once
// The user manual page.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class DesktopManualPage final : public PlaceholderScreen {
  public:
    explicit DesktopManualPage(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_help_how_to_use"), {}, parent) {
        setObjectName(QStringLiteral("desktopManualPage"));
    }
};

}  // namespace orvanta
