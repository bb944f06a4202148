#pragma once
// The welcome page at the root of the desktop home shell's content area: the open company (or
// none) and, below it, the embedded dashboard when the shell gives one.
// Not built yet: a placeholder that shows its title and arguments.
#include <QtWidgets/QBoxLayout>

#include "screens/desktop/open_company_info.h"
#include "screens/placeholder_screen.h"

namespace orvanta {

class DesktopWelcomePage final : public PlaceholderScreen {
  public:
    // Takes ownership of `dashboard` (may be null).
    DesktopWelcomePage(OpenCompanyRecord company, QWidget* dashboard, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("welcome_title"),
                            {arg("company", company ? company->companyId : QString()),
                             arg("dashboard", dashboard ? dashboard->objectName() : QString())},
                            parent),
          company_(std::move(company)),
          dashboard_(dashboard) {
        setObjectName(QStringLiteral("desktopWelcomePage"));
        if (dashboard_) {
            auto* column = static_cast<QBoxLayout*>(layout());
            dashboard_->setParent(this);
            column->insertWidget(column->count() - 1, dashboard_, 1);
        }
    }

    const OpenCompanyRecord& company() const { return company_; }
    QWidget* dashboard() const { return dashboard_; }

  private:
    OpenCompanyRecord company_;
    QWidget* dashboard_;
};

}  // namespace orvanta
