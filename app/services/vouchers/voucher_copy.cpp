/*
 * Builds new item lines from the copied ones, one for one and in the same order, leaving the copy
 * itself unchanged so that it can be pasted more than once.
 */
#include "voucher_copy.h"

namespace orvanta {

std::vector<DesktopItemLine> VoucherCopy::linesForPaste() const {
    std::vector<DesktopItemLine> out;
    out.reserve(itemLines.size());
    for (const DesktopItemLine& line : itemLines) {
        out.push_back({.name = line.name,
                       .hsn = QString(),
                       .gstRate = 0.0,
                       .unit = line.unit,
                       .quantity = line.quantity,
                       .rate = line.rate,
                       .description = line.description,
                       .valuesFixed = false});
    }
    return out;
}

}  // namespace orvanta
