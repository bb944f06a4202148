#pragma once
// The sale bill's lines, charges and five figures as the state keeps them, with the texts the
// screen shows them in. A sale rounds at every step: each line's taxable value and each charge
// to the nearest rupee, every tax up to the next rupee; so it carries no round-off.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "models/desktop_item_line.h"
#include "models/invoice_item_model.h"

namespace orvanta {

// One extra-charge row (freight, packing, a discount) as typed.
struct SaleChargeRow {
    std::optional<QString> account;  // the charge ledger's code; none until one is chosen
    QString searchText;              // the account search field
    QString amountText;              // the amount field
};

class SaleBillFigurePart {
  public:
    std::vector<DesktopItemLine> _gridLines;
    std::vector<InvoiceItemModel> _items;
    QStringList _descriptionControllers;  // one per line of _items
    bool _hasItemDescriptions = false;
    std::vector<SaleChargeRow> _extraChargeRows;
    double _subtotal = 0;
    double _totalCgst = 0;
    double _totalSgst = 0;
    double _totalIgst = 0;
    double _grandTotal = 0;

    // "₹" and two decimals, no grouping.
    static QString amountText(double rupees);
    // "₹" and whole rupees, halves away from zero.
    static QString grandTotalText(double rupees);
    // The whole-rupee taxable value of a sale line (quantity x rate).
    static qint64 lineTaxable(const InvoiceItemModel& line);
    static bool _isDiscountAccount(const std::optional<QString>& accountCode);
    // "Punjab (03)" for a GSTIN beginning 03; empty for fewer than two characters or a code
    // that names no state.
    static QString _gstStateLabel(const QString& gstin);
};

}  // namespace orvanta
