#pragma once
// The cheque formats of the company's bank ledgers.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class ChequePrintingScreen final : public PlaceholderScreen {
  public:
    explicit ChequePrintingScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("chq_title"), {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("chequePrintingScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
