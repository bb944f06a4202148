/*
 * Builds the transactions page on the placeholder base and the voucher list that a tile opens. The
 * constructor adds the tile card to the full-screen form only; the static builder makes a list
 * whose open action pushes the tile's route.
 */
#include "transactions_screen.h"

#include <QtWidgets/QBoxLayout>

#include "screens/app_routes.h"
#include "screens/desktop/txn_type_tile.h"
#include "screens/desktop/txn_type_tile_card.h"
#include "screens/navigator_stack.h"
#include "vouchers/voucher_list_screen.h"

namespace orvanta {

// The base class is initialised before companyId_, so arg() still reads companyId before it is
// moved from.
TransactionsScreen::TransactionsScreen(QString companyId, bool embedded, QWidget* parent)
    : PlaceholderScreen(
          QStringLiteral("dsk_nav_transactions"),
          {arg("companyId", companyId),
           arg("embedded", embedded ? QStringLiteral("true") : QStringLiteral("false"))},
          parent),
      companyId_(std::move(companyId)),
      embedded_(embedded) {
    setObjectName(QStringLiteral("transactionsScreen"));
    if (!embedded_) {
        auto* column = static_cast<QBoxLayout*>(layout());
        // Inserting at count() - 1 puts the card just before the column's last item.
        column->insertWidget(column->count() - 1, new TxnTypeTileCard(companyId_, this), 1);
    }
}

VoucherListScreen* TransactionsScreen::voucherListScreen(const QString& companyId,
                                                         const TxnTypeTile& tile) {
    // Copied out of the tile, so that the callback below does not depend on the tile's lifetime.
    const QString route = tile.routeText();
    const QRgb accent = tile.accentColor;
    return new VoucherListScreen(
        companyId, tile.typeCodeText(), tile.labelKeyText(), accent,
        [companyId, route, accent](QWidget* context, int voucherId) {
            if (NavigatorStack* nav = NavigatorStack::of(context))
                nav->pushNamed(route, route_args::voucher(companyId, accent, QStringLiteral("view"),
                                                          voucherId));
        });
}

}  // namespace orvanta
