/*
 * Builds the list of further debit lines from the grid or from stored rows, and answers the sums
 * and checks made on it. Each line keeps its amount as text, and every sum goes through amount(),
 * which reads that text as paise. The isAutoInterest flag is set only by fromGrid and decides what
 * dropAutoInterest removes.
 */
#include "vouchers/bank/extra_debit_line.h"

#include "services/tax/tds/company_tds_helper.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

qint64 ExtraDebitLine::amount() const {
    return amount_text::paise(amountText);
}

QString ExtraDebitLines::interestAccount() {
    return QStringLiteral("ACC_INTEREST_ON_TDS");
}

// Debits of 1000.00 and 50.00 give one extra line, of 50.00; credit lines are skipped wherever
// they stand. The first debit is kept only for its account code, which the automatic interest test
// needs.
std::vector<ExtraDebitLine> ExtraDebitLines::fromGrid(const std::vector<DcLine>& lines,
                                                      bool dynamicTds) {
    std::vector<ExtraDebitLine> out;
    std::optional<QString> firstDebit;
    for (const DcLine& line : lines) {
        if (!line.isDebit()) continue;
        if (!firstDebit) {
            firstDebit = line.accountCode;
            continue;
        }
        ExtraDebitLine extra;
        extra.accountCode = line.accountCode;
        extra.narration = line.narration;
        extra.amountText = amount_text::fieldText(money::toPaise(line.amount));
        extra.isAutoInterest = dynamicTds && line.accountCode == interestAccount() &&
                               CompanyTdsHelper::isTdsPayableCode(*firstDebit);
        out.push_back(std::move(extra));
    }
    return out;
}

// isAutoInterest stays false here, so dropAutoInterest leaves stored interest lines alone, while
// challanInterest still finds them by account.
std::vector<ExtraDebitLine> ExtraDebitLines::fromStored(const std::vector<QVariantMap>& rows) {
    std::vector<ExtraDebitLine> out;
    for (const QVariantMap& row : rows) {
        if (row.value(QStringLiteral("line_side")).toString() == QLatin1String("BANK")) continue;
        ExtraDebitLine extra;
        extra.accountCode = row.value(QStringLiteral("account_code")).toString();
        extra.narration = row.value(QStringLiteral("narration")).toString();
        extra.amountText = amount_text::twoDecimals(
            money::toPaise(row.value(QStringLiteral("amount")).toDouble()));
        out.push_back(std::move(extra));
    }
    return out;
}

// Goes by the flag, not the account: an interest line without the flag stays.
void ExtraDebitLines::dropAutoInterest(std::vector<ExtraDebitLine>& lines) {
    std::erase_if(lines, [](ExtraDebitLine& line) {
        if (!line.isAutoInterest) return false;
        line.dispose();
        return true;
    });
}

// An empty amount text reads as 0, so a grid line without an amount is caught here as well.
std::optional<QString> ExtraDebitLines::incomplete(const std::vector<ExtraDebitLine>& lines) {
    for (const ExtraDebitLine& line : lines)
        if (line.accountCode.isEmpty() || line.amount() <= 0)
            return QStringLiteral("payment_extra_line_incomplete");
    return std::nullopt;
}

qint64 ExtraDebitLines::totalPayment(qint64 mainAmount, const std::vector<ExtraDebitLine>& lines) {
    qint64 total = mainAmount;
    for (const ExtraDebitLine& line : lines) total += line.amount();
    return total;
}

qint64 ExtraDebitLines::challanInterest(const std::vector<ExtraDebitLine>& lines) {
    qint64 total = 0;
    for (const ExtraDebitLine& line : lines)
        if (line.accountCode == interestAccount()) total += line.amount();
    return total;
}

// The two tests are joined so that a line meeting both counts once. An automatic line moved to
// another account still counts here, but not in challanInterest.
qint64 ExtraDebitLines::noteInterest(const std::vector<ExtraDebitLine>& lines) {
    qint64 total = 0;
    for (const ExtraDebitLine& line : lines)
        if (line.isAutoInterest || line.accountCode == interestAccount()) total += line.amount();
    return total;
}

}  // namespace orvanta
