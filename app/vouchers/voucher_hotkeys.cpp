/*
 * Keeps the copied voucher in a function-local static, created on first use.
 */
#include "voucher_hotkeys.h"

namespace orvanta {

std::optional<VoucherCopy>& VoucherHotkeys::copied() {
    static std::optional<VoucherCopy> slot;
    return slot;
}

}  // namespace orvanta
