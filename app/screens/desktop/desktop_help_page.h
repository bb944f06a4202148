#pragma once
// The keyboard help page.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class DesktopHelpPage final : public PlaceholderScreen {
  public:
    explicit DesktopHelpPage(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_help_shortcuts"), {}, parent) {
        setObjectName(QStringLiteral("desktopHelpPage"));
    }
};

}  // namespace orvanta
