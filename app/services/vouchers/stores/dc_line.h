#pragma once
// A journal's or contra's line is a value of the voucher engine, which copies vouchers too.
#include "services/vouchers/dc_line.h"
