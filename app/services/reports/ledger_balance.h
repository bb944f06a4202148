#pragma once
// The balance records stand with the posting rule's sums, which the month totals' rebuild makes.
#include "services/db/ledger/ledger_balance.h"
