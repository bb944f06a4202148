#pragma once
// Profile settings of the company named by "active_company_id".
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class ProfileScreen final : public PlaceholderScreen {
  public:
    explicit ProfileScreen(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("pf_title"), {}, parent) {
        setObjectName(QStringLiteral("profileScreen"));
    }
};

}  // namespace orvanta
