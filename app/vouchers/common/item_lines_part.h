#pragma once
// The lines and the four typed figures that the purchase bill and the two notes share: the item
// lines as the grid reported them (taxed line by line, vouchers/common/item_tax_figures.h), the
// same-state mark that splits their tax, the CGST, SGST, IGST and round-off fields as typed over
// the proposals, and what the grid is built from.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

#include "models/desktop_item_line.h"
#include "vouchers/common/item_tax_figures.h"

namespace orvanta {

class ItemLinesPart {
  public:
    std::vector<PurchaseItemLine> _items;
    bool _isIntraState = true;
    QString _roundOffController = QStringLiteral("0.00");
    QString _cgstController;
    QString _sgstController;
    QString _igstController;
    int _gridVersion = 0;
    QString _itemsSignature;  // the lines as the grid last had them
    std::vector<DesktopItemLine> _pendingGridLines;

    // "name|qty|rate|unit|description" per line, joined by ";"; numbers as ExtraChargeGst::key
    // writes rates (2 gives "2.0").
    static QString _itemsSig(const std::vector<PurchaseItemLine>& items);
    // The lines the grid is built from: the pending ones, else the lines, values fixed, "PCS"
    // for no unit.
    std::vector<DesktopItemLine> gridLines() const;
    // Raises the grid version when the lines changed from outside the grid; true then.
    bool syncGridVersion();
    // A stored line (invoice_items: item_name, item_description, hsn_cd, uqc_code, quantity,
    // rate, gst_rate) as a line: "PCS" for no unit, a number that does not read as one 0, the
    // amount quantity x rate.
    static PurchaseItemLine storedLine(const QVariantMap& row);
    // A stored value as text: empty for NULL.
    static QString storedText(const QVariant& value);
    // A stored number, or a text that reads as one; else 0 (also for one not finite).
    static double storedNumber(const QVariant& value);

    // The grid's report as the lines afresh (GST rates 0 while GST does not apply to the
    // company) with their signature; the pending lines are dropped.
    void _takeGridLines(const std::vector<DesktopItemLine>& lines);
    // The four proposals into their fields.
    void _takeProposals(const ItemTaxFigures::Proposals& p);
};

}  // namespace orvanta
