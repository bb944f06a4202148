#pragma once
// The welcome screen of the root navigator.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class WelcomeScreen final : public PlaceholderScreen {
  public:
    explicit WelcomeScreen(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("welcome_title"), {}, parent) {
        setObjectName(QStringLiteral("welcomeScreen"));
    }
};

}  // namespace orvanta
