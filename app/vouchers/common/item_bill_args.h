#pragma once
// The arguments an item bill's screen is opened with, as the sale bill, the purchase bill and
// the two notes keep them: the company, "add" or "view", and the saved voucher a view shows.
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace orvanta {

class ItemBillArgs {
  public:
    ItemBillArgs(QString companyId_, QString mode_, std::optional<qint64> voucherId_)
        : companyId(std::move(companyId_)), mode(std::move(mode_)), voucherId(voucherId_) {}

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool isViewMode() const { return mode == QStringLiteral("view"); }
};

}  // namespace orvanta
