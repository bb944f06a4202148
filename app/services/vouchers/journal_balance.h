#pragma once
// The last guard of every save that writes journal lines: its debits and credits agree to the
// paisa. A screen refuses what it can beside its fields first; what still reaches a save
// unbalanced is refused here, before a row is written.
#include <QtCore/QtGlobal>

#include <vector>

#include "models/row_map.h"

namespace orvanta::journal_balance {

// The journal lines' debits less their credits in whole paise: each line's "amount" (rupees)
// under its "entry_type", DEBIT or CREDIT.
// RAISES DataError for another entry type or an amount that is no finite number (money::toPaise).
qint64 differencePaise(const std::vector<RowMap>& lines);
// RAISES DataError (the string-table text "journal_line_not_positive") when a line's amount is
// not above zero to the paisa, ("journal_dr_cr_mismatch_template" with both totals) when
// differencePaise is not 0, and as differencePaise does.
void require(const std::vector<RowMap>& lines);

}  // namespace orvanta::journal_balance
