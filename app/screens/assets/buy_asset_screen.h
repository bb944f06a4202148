#pragma once
// Buying a fixed asset.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class BuyAssetScreen final : public PlaceholderScreen {
  public:
    explicit BuyAssetScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("buy_asset"), {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("buyAssetScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
