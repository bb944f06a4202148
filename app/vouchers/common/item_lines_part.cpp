/*
 * Turns item lines from stored rows and from the grid's reports into the bill's own lines, and
 * back into lines the grid can be built from. Lines taken from the grid renew the signature at
 * once, so syncGridVersion raises the version only for changes made elsewhere.
 */
#include "vouchers/common/item_lines_part.h"

#include <QtCore/QStringList>

#include <cmath>

#include "models/notifiers/app_notifiers.h"
#include "services/vouchers/bills/extra_charge_gst.h"

namespace orvanta {

QString ItemLinesPart::storedText(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

double ItemLinesPart::storedNumber(const QVariant& v) {
    // Text is trimmed before it is read, so " 12.5 " gives 12.5 and "abc" gives 0.
    if (v.isNull() || !v.isValid()) return 0;
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    // A text such as "inf" or "nan" reads without an error, so the finite test is what keeps it
    // out of the sums.
    return ok && std::isfinite(d) ? d : 0;
}

// HSN, GST rate and amount are not part of the signature, so a change in those alone does not
// raise the grid version.
QString ItemLinesPart::_itemsSig(const std::vector<PurchaseItemLine>& items) {
    QStringList parts;
    for (const PurchaseItemLine& i : items) {
        parts << i.name + QLatin1Char('|') + ExtraChargeGst::numberText(i.qty) + QLatin1Char('|') +
                     ExtraChargeGst::numberText(i.rate) + QLatin1Char('|') + i.unit +
                     QLatin1Char('|') + i.description;
    }
    return parts.join(QLatin1Char(';'));
}

std::vector<DesktopItemLine> ItemLinesPart::gridLines() const {
    // Pending lines win over _items until the next grid report, when _takeGridLines clears them.
    if (!_pendingGridLines.empty()) return _pendingGridLines;
    std::vector<DesktopItemLine> lines;
    lines.reserve(_items.size());
    for (const PurchaseItemLine& i : _items)
        lines.push_back({i.name, i.hsn, i.gstRate,
                         i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                         i.description, true});
    return lines;
}

bool ItemLinesPart::syncGridVersion() {
    const QString sig = _itemsSig(_items);
    if (sig == _itemsSignature) return false;
    _itemsSignature = sig;
    ++_gridVersion;
    return true;
}

PurchaseItemLine ItemLinesPart::storedLine(const QVariantMap& r) {
    PurchaseItemLine item;
    item.name = storedText(r.value(QStringLiteral("item_name")));
    item.description = storedText(r.value(QStringLiteral("item_description")));
    item.hsn = storedText(r.value(QStringLiteral("hsn_cd")));
    item.unit = storedText(r.value(QStringLiteral("uqc_code")));
    if (item.unit.isEmpty()) item.unit = QStringLiteral("PCS");
    item.qty = storedNumber(r.value(QStringLiteral("quantity")));
    item.rate = storedNumber(r.value(QStringLiteral("rate")));
    item.gstRate = storedNumber(r.value(QStringLiteral("gst_rate")));
    // Left unrounded: 3 x 33.335 stays 100.005.
    item.amt = item.qty * item.rate;
    return item;
}

void ItemLinesPart::_takeGridLines(const std::vector<DesktopItemLine>& lines) {
    // `lines` must not be _pendingGridLines itself, which is emptied here before `lines` is read.
    _pendingGridLines.clear();
    const bool gst = isGstApplicableNotifier().value();
    _items.clear();
    for (const DesktopItemLine& l : lines) {
        PurchaseItemLine item;
        item.name = l.name;
        item.hsn = l.hsn;
        item.unit = l.unit;
        item.qty = l.quantity;
        item.rate = l.rate;
        item.amt = l.quantity * l.rate;
        // A zero rate makes lineTotals work out no tax for the line.
        item.gstRate = gst ? l.gstRate : 0.0;
        item.description = l.description;
        _items.push_back(item);
    }
    _itemsSignature = _itemsSig(_items);
}

void ItemLinesPart::_takeProposals(const ItemTaxFigures::Proposals& p) {
    _roundOffController = p.roundOff;
    _cgstController = p.cgst;
    _sgstController = p.sgst;
    _igstController = p.igst;
}

}  // namespace orvanta
