#pragma once
// The voucher keyboard of the shell. Here: its process-wide copy slot, the last voucher taken
// with F12, empty at start and never cleared; a paste leaves it in place.
#include <optional>

#include "services/vouchers/voucher_copy.h"

namespace orvanta {

class VoucherHotkeys {
public:
    static std::optional<VoucherCopy>& copied();
};

}  // namespace orvanta
