#pragma once
// The amounts a voucher screen holds as text stand in a room of their own, below the voucher
// engine's dialogs, which read them too.
#include "vouchers/common/amounts/amount_text.h"
