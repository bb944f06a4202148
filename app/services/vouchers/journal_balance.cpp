/*
 * Adds up a journal's lines by side in whole paise and compares the two totals. Both entry points
 * read the lines through sidesOf, so they agree on what a debit, a credit and a readable amount
 * are; one returns the gap, the other throws on it.
 */
#include "services/vouchers/journal_balance.h"

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta::journal_balance {

namespace {

struct Sides {
    qint64 debit = 0;
    qint64 credit = 0;
    bool allAboveZero = true;  // every line's amount is at least a paisa
};

Sides sidesOf(const std::vector<RowMap>& lines) {
    Sides sides;
    for (const RowMap& line : lines) {
        const QString type = line.value(QStringLiteral("entry_type")).toString();
        bool ok = false;
        const double amount = line.value(QStringLiteral("amount")).toDouble(&ok);
        if (!ok) throw DataError(QStringLiteral("a journal line's amount is no number"));
        // Converted before adding, so the totals are exact integers: 0.10 and 0.20 rupees add up
        // as 10 + 20 = 30 paise, where doubles would miss 0.30.
        const qint64 paise = money::toPaise(amount);
        // Noted rather than thrown, because differencePaise still gives a figure for such lines.
        if (paise <= 0) sides.allAboveZero = false;
        if (type == QLatin1String("DEBIT"))
            sides.debit += paise;
        else if (type == QLatin1String("CREDIT"))
            sides.credit += paise;
        else
            throw DataError(QStringLiteral("a journal line must be DEBIT or CREDIT, not ") + type);
    }
    return sides;
}

}  // namespace

qint64 differencePaise(const std::vector<RowMap>& lines) {
    const Sides sides = sidesOf(lines);
    return sides.debit - sides.credit;
}

void require(const std::vector<RowMap>& lines) {
    const Sides sides = sidesOf(lines);
    // A line of nothing or less turns its side round: a purchase that credits its cash -820
    // would balance and still be no purchase.
    if (!sides.allAboveZero)
        throw DataError(AppStrings::of(QStringLiteral("journal_line_not_positive")));
    // An empty list passes, 0 against 0; DcVoucherStore::refusal turns that away beforehand.
    if (sides.debit == sides.credit) return;
    throw DataError(AppStrings::template_(
        QStringLiteral("journal_dr_cr_mismatch_template"),
        {{QStringLiteral("dr"), money::fixedText(money::fromPaise(sides.debit))},
         {QStringLiteral("cr"), money::fixedText(money::fromPaise(sides.credit))}}));
}

}  // namespace orvanta::journal_balance
