#pragma once
// The reports hub.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class ReportsScreen final : public PlaceholderScreen {
  public:
    explicit ReportsScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_nav_reports"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("reportsScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
