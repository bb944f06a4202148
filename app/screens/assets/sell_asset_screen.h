#pragma once
// Selling or disposing of a fixed asset.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class SellAssetScreen final : public PlaceholderScreen {
  public:
    explicit SellAssetScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("sell_asset"), {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("sellAssetScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
