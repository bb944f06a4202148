#pragma once
// The rules that turn the account lines of a payment or receipt into a voucher. The party side
// is "C" on a "RECEIPT" and "D" on a "PAYMENT" (and any other type); the bank/cash side is the
// other one.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

#include "services/vouchers/stores/dc_line.h"

namespace orvanta {

struct PaymentVoucherSplit {
    DcLine partyFirst;  // -> header account_code and main_narration
    DcLine bankFirst;   // -> header bank_cash_account_code and bank_narration
    std::vector<DcLine> partyRest;
    std::vector<DcLine> bankRest;
    double partyTotal = 0.0;

    // payment_voucher_extra_lines rows: one "MAIN" row per partyRest line, then one "BANK" row
    // per bankRest line, each with account_code, amount, line_side and narration (the store
    // adds payment_voucher_id).
    std::vector<QVariantMap> extraRows() const;
};

class PaymentVoucherLines {
  public:
    // Nothing when the lines make a valid voucher of the type, else the string-table key of the
    // first failed check: "vlines_no_party_line", "vlines_no_bank_line",
    // "vlines_line_incomplete" (no account or amount not above 0), "vlines_too_many_lines"
    // (more than 10), "vlines_duplicate_account", "vlines_not_balanced" (sides differ by more
    // than 9 milli-rupees).
    static std::optional<QString> validate(const std::vector<DcLine>& lines,
                                           const QString& voucherType);
    // The split of the lines by side, in entry order.
    // REQUIRES: at least one line on each side (validate first). RAISES std::invalid_argument
    // otherwise.
    static PaymentVoucherSplit split(const std::vector<DcLine>& lines, const QString& voucherType);
    // Sum of the amounts; 0.0 for none.
    static double _sum(const std::vector<DcLine>& lines);
};

}  // namespace orvanta
