/*
 * Sorts the account lines of a payment or receipt into a party side and a bank side, checks them,
 * and shapes them for storage. The first line of each side goes to the voucher header and the
 * remaining ones become extra rows. Callers validate first, since split checks only that both
 * sides have a line.
 */
#include "payment_voucher_lines.h"

#include <QtCore/QSet>

#include <stdexcept>

#include "utils/money.h"

namespace orvanta {

namespace {

// A receipt credits the party and a payment debits it, so the same debit line is the bank side of
// one and the party side of the other.
bool isPartySide(const DcLine& line, const QString& voucherType) {
    return voucherType == QLatin1String("RECEIPT") ? !line.isDebit() : line.isDebit();
}

}  // namespace

std::optional<QString> PaymentVoucherLines::validate(const std::vector<DcLine>& lines,
                                                     const QString& voucherType) {
    std::vector<DcLine> party;
    std::vector<DcLine> bank;
    for (const DcLine& line : lines)
        (isPartySide(line, voucherType) ? party : bank).push_back(line);
    if (party.empty()) return QStringLiteral("vlines_no_party_line");
    if (bank.empty()) return QStringLiteral("vlines_no_bank_line");
    // Judged in whole paise, so a positive amount that comes to 0 paise still counts as
    // incomplete.
    for (const DcLine& line : lines) {
        if (line.accountCode.isEmpty() || money::toPaise(line.amount) <= 0)
            return QStringLiteral("vlines_line_incomplete");
    }
    if (lines.size() > 10) return QStringLiteral("vlines_too_many_lines");
    QSet<QString> seen;
    for (const DcLine& line : lines) {
        if (seen.contains(line.accountCode)) return QStringLiteral("vlines_duplicate_account");
        seen.insert(line.accountCode);
    }
    // The tolerance absorbs floating-point noise from adding doubles but not a real paisa: 100.00
    // against 100.01 differs by 10 milli-rupees and is refused.
    if (!money::withinMilli(_sum(party), _sum(bank), 9))
        return QStringLiteral("vlines_not_balanced");
    return std::nullopt;
}

PaymentVoucherSplit PaymentVoucherLines::split(const std::vector<DcLine>& lines,
                                               const QString& voucherType) {
    std::vector<DcLine> party;
    std::vector<DcLine> bank;
    for (const DcLine& line : lines)
        (isPartySide(line, voucherType) ? party : bank).push_back(line);
    if (party.empty() || bank.empty())
        throw std::invalid_argument("a split needs a line on each side");
    PaymentVoucherSplit out;
    out.partyFirst = party.front();
    out.bankFirst = bank.front();
    // Starting at begin() + 1 is valid only because both sides were found non-empty above; a side
    // of one line leaves an empty rest.
    out.partyRest.assign(party.begin() + 1, party.end());
    out.bankRest.assign(bank.begin() + 1, bank.end());
    out.partyTotal = _sum(party);
    return out;
}

double PaymentVoucherLines::_sum(const std::vector<DcLine>& lines) {
    double total = 0.0;
    for (const DcLine& line : lines) total += line.amount;
    return total;
}

std::vector<QVariantMap> PaymentVoucherSplit::extraRows() const {
    std::vector<QVariantMap> rows;
    const auto add = [&rows](const DcLine& line, const char* side) {
        rows.push_back({{QStringLiteral("account_code"), line.accountCode},
                        {QStringLiteral("amount"), line.amount},
                        {QStringLiteral("line_side"), QString::fromLatin1(side)},
                        {QStringLiteral("narration"), line.narration}});
    };
    for (const DcLine& line : partyRest) add(line, "MAIN");
    for (const DcLine& line : bankRest) add(line, "BANK");
    return rows;
}

}  // namespace orvanta
