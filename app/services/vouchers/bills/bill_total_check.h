#pragma once
// The last guard of the saves of sales, purchases and notes: the header's total is its parts.
// The screens compute the total from the same parts; what still reaches a save otherwise is
// refused here, before a row is written.
#include <QtCore/QtGlobal>

#include <vector>

#include "models/row_map.h"

namespace orvanta::bill_total_check {

// Why `header` (an invoice_master row) does not add up, as a message, or empty when it does:
// - taxable_amount and grand_total are not below zero (the string-table text
//   "bill_total_below_zero");
// - grand_total is taxable_amount + cgst_total + sgst_total + igst_total + round_off, to the
//   paisa;
// - taxable_amount is the lines' quantity x rate less discount_amount (invoice_item_entries
//   rows) plus the charges as stored (a discount below zero), within a paisa for each line and
//   charge (the parts are rounded one by one, the total once); a note's taxable_amount is
//   exactly its lines', each quantity x rate in whole paise less its discount.
// RAISES DataError for a figure that is no finite number or beyond what paise count.
QString refusal(const RowMap& header, const std::vector<RowMap>& lines,
                const std::vector<double>& charges);
// RAISES DataError with refusal()'s message when there is one, and as refusal() does.
void require(const RowMap& header, const std::vector<RowMap>& lines,
             const std::vector<double>& charges);

}  // namespace orvanta::bill_total_check
