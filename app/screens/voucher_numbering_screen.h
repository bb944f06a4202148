#pragma once
// Voucher numbering settings of the company named by "active_company_id".
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/placeholder_screen.h"

namespace orvanta {

class VoucherNumberingScreen final : public PlaceholderScreen {
  public:
    explicit VoucherNumberingScreen(QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("welcome_voucher_numbering"), {}, parent) {
        setObjectName(QStringLiteral("voucherNumberingScreen"));
    }
};

}  // namespace orvanta
