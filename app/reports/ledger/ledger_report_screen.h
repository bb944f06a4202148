#pragma once
// The ledger report of one account.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class LedgerReportScreen final : public PlaceholderScreen {
  public:
    explicit LedgerReportScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_ledger_title"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("ledgerReportScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
