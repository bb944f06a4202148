#pragma once
// The e-services screen of a company.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class EServicesScreen final : public PlaceholderScreen {
  public:
    explicit EServicesScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("eservice_title"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("eServicesScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
