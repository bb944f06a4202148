#pragma once
// One entry of the annual return's HSN tables as its lines sum it, before it is written out:
// what a day's kept sums hold of the table, and what a period's days add up to.
#include <QtCore/QString>

#include <utility>

#include "services/tax/returns/gst_bill_lines.h"

namespace orvanta {

struct Gstr9HsnGroup {
    bool inward = false;  // table 18 (purchases less debit notes); else 17 (sales less notes)
    QString code;         // the HSN code, trimmed
    double rate = 0;      // the GST rate as stored (18 and 18.0 are one)
    QString unit;         // the unit code as stored
    // Where the group is first met in bill id, then line id, order: the bill and the line's
    // place among its bill's lines.
    std::pair<qint64, size_t> first;
    GstQuantitySum quantity;  // negated types counting negative
    GstAmounts amounts;
};

}  // namespace orvanta
