#pragma once
// The depreciation schedule of a financial year.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class DepreciationScheduleScreen final : public PlaceholderScreen {
  public:
    explicit DepreciationScheduleScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("view_depreciation_schedule"),
                            {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("depreciationScheduleScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
