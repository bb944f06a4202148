/*
 * Writes one cell of the annual return as a portal object in three shapes; rounding happens only
 * on the way out and the cell stays unchanged, so cells can still be added or subtracted
 * unrounded.
 */
#include "gstr9_amount.h"

#include "services/tax/returns/gstr1_json_builder.h"

namespace orvanta {

Json Gstr9Amount::toJsonFull() const {
    Json o = Json::object();
    o["csamt"] = Gstr1JsonBuilder::_r2(cess);
    o["txval"] = Gstr1JsonBuilder::_r2(taxableValue);
    o["camt"] = Gstr1JsonBuilder::_r2(cgst);
    o["samt"] = Gstr1JsonBuilder::_r2(sgst);
    o["iamt"] = Gstr1JsonBuilder::_r2(igst);
    return o;
}

// The taxable value's key is absent, not 0.
Json Gstr9Amount::toJsonTaxOnly() const {
    Json o = Json::object();
    o["csamt"] = Gstr1JsonBuilder::_r2(cess);
    o["camt"] = Gstr1JsonBuilder::_r2(cgst);
    o["samt"] = Gstr1JsonBuilder::_r2(sgst);
    o["iamt"] = Gstr1JsonBuilder::_r2(igst);
    return o;
}

Json Gstr9Amount::toJsonTxvalOnly() const {
    Json o = Json::object();
    o["txval"] = Gstr1JsonBuilder::_r2(taxableValue);
    return o;
}

}  // namespace orvanta
