#pragma once
// GST rates that depend on the sale price (garments and footwear: one rate up to a price per
// piece, another above it), read from the remarks of the HSN/SAC master-data file.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class HsnSlabRules {
  public:
    // The rate for an item of exactly `code` sold at `price`: the rule's higher rate when the
    // price is strictly above its limit, else its lower rate; nullopt for a code without a
    // rule. The rules come from "hsn_sac.csv" (the refreshed copy first), read once per
    // process: a row with is_dynamic 1 whose remarks read "Price-based: <low>% at a sale value
    // up to Rs <limit> per <unit>, <high>% above" (the limit may carry digit grouping). A file
    // that cannot be read gives no rules (a debug line).
    static std::optional<double> rateFor(const QString& code, double price);
    // How many codes have a rule.
    static int ruleCount();
    // Reads the file again at the next call (tests).
    static void resetForTests();
};

}  // namespace orvanta
