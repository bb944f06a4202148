#pragma once
// The AI provider and key settings.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class ApiScreen final : public PlaceholderScreen {
  public:
    explicit ApiScreen(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("pf_ai_config_section"), {}, parent) {
        setObjectName(QStringLiteral("apiScreen"));
    }
};

}  // namespace orvanta
