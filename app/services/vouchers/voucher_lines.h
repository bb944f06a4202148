#pragma once
// The posting rule stands with the voucher tables' schema, where the month totals' triggers
// and rebuild read it too.
#include "services/db/ledger/voucher_lines.h"
