#pragma once
// The company set-up screen; it reads its route argument itself as the company identifier.
// Not built yet: a placeholder that shows its title and arguments.
#include <QtCore/QVariant>

#include "screens/placeholder_screen.h"

namespace orvanta {

class CompanySetupScreen final : public PlaceholderScreen {
  public:
    explicit CompanySetupScreen(QVariant routeArgument, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("cp_menu_edit_company"),
                            {arg("routeArgument", routeArgument.toString())}, parent),
          routeArgument_(std::move(routeArgument)) {
        setObjectName(QStringLiteral("companySetupScreen"));
    }

    const QVariant& routeArgument() const { return routeArgument_; }

  private:
    QVariant routeArgument_;
};

}  // namespace orvanta
