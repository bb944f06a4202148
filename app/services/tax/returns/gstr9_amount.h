#pragma once
// One cell of the annual GST return (GSTR-9): taxable value, the three taxes and cess, with the
// three shapes the portal's tables give it.
#include "utils/json.h"

namespace orvanta {

struct Gstr9Amount {
    double taxableValue = 0;  // "txval"
    double cgst = 0;          // "camt"
    double sgst = 0;          // "samt"
    double igst = 0;          // "iamt"
    double cess = 0;          // "csamt"; nothing the books hold fills it

    // Field by field, all five.
    friend Gstr9Amount operator+(const Gstr9Amount& a, const Gstr9Amount& b) {
        return {a.taxableValue + b.taxableValue, a.cgst + b.cgst, a.sgst + b.sgst, a.igst + b.igst,
                a.cess + b.cess};
    }
    friend Gstr9Amount operator-(const Gstr9Amount& a, const Gstr9Amount& b) {
        return {a.taxableValue - b.taxableValue, a.cgst - b.cgst, a.sgst - b.sgst, a.igst - b.igst,
                a.cess - b.cess};
    }

    // The amount as a portal object, each value through Gstr1JsonBuilder::_r2:
    // "csamt", "txval", "camt", "samt", "iamt".
    Json toJsonFull() const;
    // "csamt", "camt", "samt", "iamt".
    Json toJsonTaxOnly() const;
    // "txval" alone.
    Json toJsonTxvalOnly() const;
};

}  // namespace orvanta
