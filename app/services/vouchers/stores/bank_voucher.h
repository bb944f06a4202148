#pragma once
// A payment or a receipt as its screen builds it and the bank voucher store keeps it (the
// header's voucher_type says which): the header, the bills or advances it settles, its further
// lines and, on the payment of a TDS deposit, its challan. Each part is the row of its table by
// column; ids and the link to the header belong to the store (a value carries none), and a
// voucher read back is the voucher saved.
#include <optional>
#include <vector>

#include "models/row_map.h"

namespace orvanta {

struct BankVoucher {
    RowMap header;                     // payment_voucher_master
    std::vector<RowMap> clearances;    // payment_clearance_entries
    std::vector<RowMap> extraLines;    // payment_voucher_extra_lines
    std::optional<RowMap> tdsChallan;  // tds_challans, payments only

    // Equal when every part holds the same rows (stored_rows::same: a column left out is
    // NULL).
    bool operator==(const BankVoucher& other) const;
};

}  // namespace orvanta
