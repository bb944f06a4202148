#pragma once
// The transactions dashboard: full screen (the "/transaction" route, with the tile card) or
// embedded in the welcome root of the desktop home shell.
// Not built yet: a placeholder that shows its title and arguments; the full-screen form shows
// the tile card.
#include "screens/placeholder_screen.h"

namespace orvanta {

struct TxnTypeTile;
class VoucherListScreen;

class TransactionsScreen final : public PlaceholderScreen {
  public:
    TransactionsScreen(QString companyId, bool embedded, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    bool embedded() const { return embedded_; }

    // The one builder of a type's voucher list: the list of `tile`'s type for `companyId`,
    // whose open action pushes the tile's route read-only ("view") with the voucher's id on the
    // list's navigator, not waited for. The caller pushes the list as a page of its own.
    static VoucherListScreen* voucherListScreen(const QString& companyId, const TxnTypeTile& tile);

  private:
    QString companyId_;
    bool embedded_;
};

}  // namespace orvanta
