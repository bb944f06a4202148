#pragma once
// The debit lines of a payment after its first one (bank charges, postage, the interest on TDS
// deposited late), kept apart from the party line for the total paid, the check before a save,
// the challan's interest and the automatic interest line of a TDS payment.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

#include "services/vouchers/stores/dc_line.h"

namespace orvanta {

struct ExtraDebitLine {
    QString accountCode{};
    QString narration{};
    QString amountText{};         // as the user edits it; empty when none
    bool isAutoInterest = false;  // the interest line the TDS payment adds by itself

    // The amount text in whole paise, 0 when it is no number.
    qint64 amount() const;
    // Releases the amount text; whoever takes the line out of its list calls it.
    void dispose() { amountText.clear(); }
    bool operator==(const ExtraDebitLine&) const = default;
};

class ExtraDebitLines {
  public:
    // The account of the interest on TDS deposited late.
    static QString interestAccount();

    // The debit lines after the first, in grid order, each with its account, narration and
    // amount (two decimals, empty when not above 0). An interest-on-TDS line is the automatic
    // one only when the first debit line is a TDS payable ledger and the company deducts TDS in
    // the dynamic mode: elsewhere nothing would ever put it back once a party change drops it.
    static std::vector<ExtraDebitLine> fromGrid(const std::vector<DcLine>& lines, bool dynamicTds);
    // The lines of a stored payment: its payment_voucher_extra_lines rows that are not on the
    // "BANK" side (no side counts as "MAIN"), amounts with two decimals (0.00 when missing).
    static std::vector<ExtraDebitLine> fromStored(const std::vector<QVariantMap>& rows);
    // Removes (and releases) the automatic interest lines.
    static void dropAutoInterest(std::vector<ExtraDebitLine>& lines);

    // "payment_extra_line_incomplete" when a line lacks an account or an amount above 0.
    static std::optional<QString> incomplete(const std::vector<ExtraDebitLine>& lines);
    // The amount plus every line's: what the cheque pays.
    static qint64 totalPayment(qint64 mainAmount, const std::vector<ExtraDebitLine>& lines);
    // The challan's interest: the lines on the interest account.
    static qint64 challanInterest(const std::vector<ExtraDebitLine>& lines);
    // The month section's note: the automatic lines and those on the interest account.
    static qint64 noteInterest(const std::vector<ExtraDebitLine>& lines);
};

}  // namespace orvanta
