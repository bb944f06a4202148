#pragma once
// The list of a type's saved vouchers of a company, newest first, grouped by month.
// Not built yet: a placeholder that shows its title and arguments; open() stands for a tap on
// a voucher.
#include <QtGui/QRgb>

#include <functional>

#include "screens/placeholder_screen.h"

namespace orvanta {

class VoucherListScreen final : public PlaceholderScreen {
  public:
    // Opens the voucher `voucherId`; `context` is the list itself, so that the action finds the
    // list's navigator.
    using OpenAction = std::function<void(QWidget* context, int voucherId)>;

    VoucherListScreen(QString companyId, QString voucherType, QString titleKey, QRgb accentColor,
                      OpenAction openAction, QWidget* parent = nullptr)
        : PlaceholderScreen(titleKey,
                            {arg("companyId", companyId), arg("voucherType", voucherType),
                             arg("accentColor", QString::number(accentColor, 16).toUpper())},
                            parent),
          companyId_(std::move(companyId)),
          voucherType_(std::move(voucherType)),
          titleKey_(std::move(titleKey)),
          accentColor_(accentColor),
          openAction_(std::move(openAction)) {
        setObjectName(QStringLiteral("voucherListScreen"));
    }

    const QString& companyId() const { return companyId_; }
    const QString& voucherType() const { return voucherType_; }
    const QString& titleKey() const { return titleKey_; }
    QRgb accentColor() const { return accentColor_; }
    // A tap on the voucher `voucherId`: the open action, not waited for.
    void open(int voucherId) {
        if (openAction_) openAction_(this, voucherId);
    }

  private:
    QString companyId_;
    QString voucherType_;
    QString titleKey_;
    QRgb accentColor_;
    OpenAction openAction_;
};

}  // namespace orvanta
