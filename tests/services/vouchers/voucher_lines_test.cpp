/*
 * Builds small lists of debit and credit lines, has them checked and split as a payment or
 * receipt, and compares the message key that comes back; no value means the lines were accepted.
 * Two further tests cover the starting amount text of an extra line and what a copied voucher
 * hands over on paste. No database or clock is involved, so the tests share no state.
 */
#include <gtest/gtest.h>

#include "fakes/utf8_text.h"
#include "services/vouchers/stores/payment_voucher_lines.h"
#include "services/vouchers/stores/voucher_extra_line.h"
#include "services/vouchers/voucher_copy.h"

using namespace orvanta;

namespace {

DcLine line(const char* side, const char* account, double amount) {
    return {
        .side = s(side), .accountCode = s(account), .accountName = s(account), .amount = amount};
}

std::optional<QString> check(const std::vector<DcLine>& lines, const char* type = "PAYMENT") {
    return PaymentVoucherLines::validate(lines, s(type));
}

}  // namespace

TEST(PaymentVoucherLines, ChecksInTheirOrder) {
    EXPECT_EQ(check({line("C", "BANK", 10)}), s("vlines_no_party_line"));
    // On a payment the debit side is the party's, so this lone debit passes the party check and
    // fails at the bank check.
    EXPECT_EQ(check({line("D", "SUPP", 10)}), s("vlines_no_bank_line"));
    // On a receipt the credit side is the party's.
    EXPECT_EQ(check({line("D", "BANK", 10)}, "RECEIPT"), s("vlines_no_party_line"));
    EXPECT_EQ(check({line("C", "CUST", 10), line("D", "BANK", 10)}, "RECEIPT"), std::nullopt);

    // Ten debits of 10 on P0 to P9 balance one credit of 100, so the number of lines is the only
    // thing to refuse.
    std::vector<DcLine> eleven;
    for (int i = 0; i < 10; ++i)
        eleven.push_back(line("D", QByteArray("P").append(char('0' + i)).constData(), 10));
    eleven.push_back(line("C", "BANK", 100));
    EXPECT_EQ(check(eleven), s("vlines_too_many_lines"));
    // Still eleven lines, but one now lacks its account: the incomplete line is reported before
    // the count.
    eleven[3].accountCode.clear();
    EXPECT_EQ(check(eleven), s("vlines_line_incomplete"));
    EXPECT_EQ(check({line("D", "SUPP", 0), line("C", "BANK", 0)}), s("vlines_line_incomplete"));

    EXPECT_EQ(check({line("D", "SAME", 10), line("C", "SAME", 10)}), s("vlines_duplicate_account"));
    // A gap of 0.009 is under a paisa and passes. The next pair is a full paisa apart, yet in
    // doubles 1000.01 - 1000 comes out just below 0.01, so a bare comparison with 0.01 would miss
    // it.
    EXPECT_EQ(check({line("D", "SUPP", 1000.00), line("C", "BANK", 1000.009)}), std::nullopt);
    EXPECT_EQ(check({line("D", "SUPP", 1000.00), line("C", "BANK", 1000.01)}),
              s("vlines_not_balanced"));
}

TEST(PaymentVoucherLines, SplitGivesMainThenBankExtraRows) {
    const std::vector<DcLine> lines = {line("D", "P1", 100), line("C", "B1", 50),
                                       line("D", "P2", 30), line("C", "B2", 40),
                                       line("C", "B3", 40)};
    const PaymentVoucherSplit split = PaymentVoucherLines::split(lines, s("PAYMENT"));
    EXPECT_EQ(split.partyFirst.accountCode, s("P1"));
    EXPECT_EQ(split.bankFirst.accountCode, s("B1"));
    // The debits 100 + 30 are the party total, and P1's share is included although P1 is not among
    // the extra rows.
    EXPECT_DOUBLE_EQ(split.partyTotal, 130);
    const auto rows = split.extraRows();
    // The loop below indexes three rows, so a shorter list has to end the test here.
    ASSERT_EQ(rows.size(), 3u);
    const char* expected[][2] = {{"P2", "MAIN"}, {"B2", "BANK"}, {"B3", "BANK"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].value(s("account_code")).toString(), s(expected[i][0]));
        EXPECT_EQ(rows[i].value(s("line_side")).toString(), s(expected[i][1]));
    }
    EXPECT_DOUBLE_EQ(PaymentVoucherLines::_sum({}), 0.0);
}

TEST(VoucherExtraLine, AmountTextStartsWithTwoDecimalsOrEmpty) {
    EXPECT_EQ(VoucherExtraLine({.amount = 0}).amountText, QString());
    EXPECT_EQ(VoucherExtraLine({.amount = 1500}).amountText, s("1500.00"));
    EXPECT_EQ(VoucherExtraLine({.amount = -3}).amountText, QString());
}

TEST(VoucherCopy, ChargesAloneAreEmptyAndPastedLinesTakeTheMastersValues) {
    VoucherCopy copy{
        .voucherType = s("SALE"), .partyCode = s("CUST"), .extraCharges = {{s("FRT"), s("100")}}};
    // A party and a charge do not make a copy worth pasting; it takes item lines or debit/credit
    // lines.
    EXPECT_TRUE(copy.isEmpty());
    copy.itemLines.push_back({.name = s("Rice"),
                              .hsn = s("1006"),
                              .gstRate = 5,
                              .unit = s("KGS"),
                              .quantity = 2,
                              .rate = 40,
                              .description = s("bag"),
                              .valuesFixed = true});
    EXPECT_FALSE(copy.isEmpty());
    const auto pasted = copy.linesForPaste();
    ASSERT_EQ(pasted.size(), 1u);
    // The HSN, the GST rate and the fixed flag are cleared, while name, unit, quantity, rate and
    // description are carried over.
    EXPECT_EQ(pasted[0], (DesktopItemLine{.name = s("Rice"),
                                          .hsn = QString(),
                                          .gstRate = 0,
                                          .unit = s("KGS"),
                                          .quantity = 2,
                                          .rate = 40,
                                          .description = s("bag"),
                                          .valuesFixed = false}));
    EXPECT_FALSE(VoucherCopy{.dcLines = {line("D", "A", 1)}}.isEmpty());
}
