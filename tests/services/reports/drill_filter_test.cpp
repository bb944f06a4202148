/*
 * Checks how a bank row is sorted into one of four drill filters, and the text form of each
 * filter. Two questions decide it: is the row a deposit, and is its date before the start date.
 * The start date itself counts as within.
 */
#include <gtest/gtest.h>

#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "services/reports/drill_filter.h"

using namespace orvanta;

namespace {

// Sets just the fields the cases vary. Leaving out `isDeposit` keeps it unset, which differs from
// `false`: the voucher type then decides.
BankTxnRow bankRow(const char* srcTable, const char* type, const char* date,
                   std::optional<bool> isDeposit = std::nullopt) {
    BankTxnRow r;
    r.srcTable = s(srcTable);
    r.voucherType = s(type);
    r.date = s(date);
    r.isDeposit = isDeposit;
    return r;
}

}  // namespace

// The cases sit on both sides of the boundary: with a start of 2025-04-01, a receipt of 2025-03-31
// is before and one of 2025-04-01 is within.
TEST(DrillFilterOfRow, DepositOrPaymentBeforeOrWithinFrom) {
    const QString from = s("2025-04-01");
    struct Case {
        BankTxnRow row;
        DrillFilter filter;
    } cases[] = {
        {bankRow("PAYMENT", "RECEIPT", "2025-03-31"), DrillFilter::depositsBefore},
        {bankRow("PAYMENT", "RECEIPT", "2025-04-01"), DrillFilter::depositsWithin},
        {bankRow("PAYMENT_LINE", "PAYMENT", "2025-03-31"), DrillFilter::paymentsBefore},
        {bankRow("PAYMENT_LINE", "PAYMENT", "2026-03-31"), DrillFilter::paymentsWithin},
        // A contra's flag decides, whatever its type says.
        {bankRow("CONTRA", "RECEIPT", "2025-03-31", false), DrillFilter::paymentsBefore},
        {bankRow("CONTRA", "RECEIPT", "2025-04-02", false), DrillFilter::paymentsWithin},
        {bankRow("CONTRA", "CONTRA", "2025-03-01", true), DrillFilter::depositsBefore},
        {bankRow("CONTRA", "PAYMENT", "2025-04-01", true), DrillFilter::depositsWithin},
        // Without a flag, anything but a receipt is a payment.
        {bankRow("OPENING_BANK_ITEM", "PAYMENT", "2025-03-31"), DrillFilter::paymentsBefore},
        {bankRow("CONTRA", "CONTRA", "2025-04-01"), DrillFilter::paymentsWithin},
    };
    // The message names table, type and date, so a failing case can be found in the list.
    for (const Case& c : cases)
        EXPECT_EQ(drillFilterOf(c.row, from), c.filter)
            << c.row.srcTable.toStdString() << " " << c.row.voucherType.toStdString() << " "
            << c.row.date.toStdString();
}

TEST(DrillFilterOfRow, TextFormIsTypeAndValue) {
    EXPECT_EQ(drillFilterText(DrillFilter::depositsBefore), s("DrillFilter.depositsBefore"));
    EXPECT_EQ(drillFilterText(DrillFilter::depositsWithin), s("DrillFilter.depositsWithin"));
    EXPECT_EQ(drillFilterText(DrillFilter::paymentsBefore), s("DrillFilter.paymentsBefore"));
    EXPECT_EQ(drillFilterText(DrillFilter::paymentsWithin), s("DrillFilter.paymentsWithin"));
}
