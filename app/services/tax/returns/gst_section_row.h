#pragma once
// One line of a GST return's summary table (GSTR-1 and GSTR-9). The tax liability of a row is
// cgst + sgst + igst; it is not stored.
#include <QtCore/QString>

namespace orvanta {

struct GstSectionRow {
    QString label;
    int count = 0;  // number of records; what it counts depends on the row
    double invoiceValue = 0;
    double taxableValue = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    bool indented = false;  // a sub-row of the row above it
    bool bold = false;      // a heading row
};

}  // namespace orvanta
