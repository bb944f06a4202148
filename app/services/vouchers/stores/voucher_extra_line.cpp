#include "voucher_extra_line.h"

#include "utils/money.h"

namespace orvanta {

VoucherExtraLine::VoucherExtraLine(const Init& init)
    : accountCode(init.accountCode),
      narration(init.narration),
      // Amounts of a paisa and more show; "above 0" is judged in whole paise.
      amountText(money::toPaise(init.amount) > 0
                     ? QString::number(money::round(init.amount), 'f', 2)
                     : QString()) {}

}  // namespace orvanta
