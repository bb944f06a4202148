#pragma once
// The bank reconciliation report.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class BankReconciliationScreen final : public PlaceholderScreen {
  public:
    explicit BankReconciliationScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_bank_recon_title"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("bankReconciliationScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
