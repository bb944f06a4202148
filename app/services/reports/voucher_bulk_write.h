#pragma once
// The bulk write stands with the month totals' objects it lifts and puts back.
#include "services/db/ledger/voucher_bulk_write.h"
