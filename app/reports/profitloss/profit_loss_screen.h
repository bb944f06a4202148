#pragma once
// The profit and loss account.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class ProfitLossScreen final : public PlaceholderScreen {
  public:
    explicit ProfitLossScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_profit_loss_title"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("profitLossScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
