#pragma once
// Spreads a bill's net extra charges (freight, packing, less a discount) over its groups of
// HSN code and GST rate in proportion to each group's taxable value, with the tax on each share.
// A pure calculation.
#include <QtCore/QString>

#include <vector>

namespace orvanta {

// One item line of a bill, as given (callers do not group).
struct TaxableLine {
    QString hsn{};         // as stored on the line; may be empty
    double rate = 0.0;     // GST percent
    double taxable = 0.0;  // rupees
};

// The charges falling on one group and their tax.
struct ChargeShare {
    QString hsn{};
    double rate = 0.0;
    double share = 0.0;  // signed, never rounded
    double cgst = 0.0;   // 0 on an inter-state bill
    double sgst = 0.0;   // 0 on an inter-state bill
    double igst = 0.0;   // 0 on an intra-state bill
};

class ExtraChargeGst {
  public:
    // One share per group, in the order the groups' keys first occur. Empty when the total
    // taxable value is 0 or below or the net charges are exactly 0. With `roundUp` each tax is
    // rounded up on its magnitude to a whole rupee (ceil of v - 1e-9), its sign put back; without
    // it taxes are exact. Intra-state taxes are two equal halves.
    static std::vector<ChargeShare> split(bool interState, const std::vector<TaxableLine>& lines,
                                          bool roundUp, double netCharges);
    // The share of one group, as split gives it (its hsn left empty): the group's taxable value
    // `groupTaxable` out of the bill's `totalTaxable` (each summed in the lines' order).
    static ChargeShare shareOf(bool interState, double rate, double groupTaxable,
                               double totalTaxable, bool roundUp, double netCharges);
    // "<hsn as given>|<rate>", the rate in its shortest round-trip text with a fractional part
    // ("18.0", "12.5").
    static QString key(const QString& hsn, double rate);
    // A number in its shortest round-trip text with a fractional part: 2 gives "2.0", 10.5
    // "10.5".
    static QString numberText(double value);
};

}  // namespace orvanta
