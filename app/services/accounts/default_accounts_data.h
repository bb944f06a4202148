#pragma once
// The default chart of accounts stands with the books' schema, whose upgrades bring older books
// in line with it.
#include "services/db/chart/default_accounts_data.h"
