#pragma once
// The trial balance.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class TrialBalanceScreen final : public PlaceholderScreen {
  public:
    explicit TrialBalanceScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_trial_balance_title"),
                            {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("trialBalanceScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
