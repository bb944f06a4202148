/*
 * Checks how an extra charge on a bill is spread over the bill's goods and taxed at their rates.
 * The lines are first grouped by code and rate, then each group takes a share in proportion to its
 * taxable value. Tax on that share is either split evenly into cgst and sgst or put wholly into
 * igst, and may be rounded to whole amounts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "services/vouchers/bills/extra_charge_gst.h"
#include "fakes/utf8_text.h"

using namespace orvanta;

namespace {
const std::vector<TaxableLine> kTwoGroups = {{s("1001"), 18, 600}, {s("2002"), 5, 400}};
}  // namespace

TEST(ExtraChargeGst, SharesAndTaxesRoundedExactAndInterState) {
    // With 100 spread over 600 and 400 the shares are 60 and 40. 18% of 60 is 10.8, so each half
    // is 5.4, rounded up to 6, while igst becomes 11. 5% of 40 is 2, or 1 and 1.
    struct Case {
        bool inter;
        bool round;
        double c0, i0, c1, i1;
    } cases[] = {
        {false, true, 6, 0, 1, 0}, {false, false, 5.4, 0, 1, 0}, {true, true, 0, 11, 0, 2}};
    for (const Case& c : cases) {
        const auto out = ExtraChargeGst::split(c.inter, kTwoGroups, c.round, 100);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_DOUBLE_EQ(out[0].share, 60);
        EXPECT_DOUBLE_EQ(out[1].share, 40);
        EXPECT_NEAR(out[0].cgst, c.c0, 1e-9);
        EXPECT_DOUBLE_EQ(out[0].cgst, out[0].sgst);
        EXPECT_NEAR(out[0].igst, c.i0, 1e-9);
        EXPECT_NEAR(out[1].cgst, c.c1, 1e-9);
        EXPECT_NEAR(out[1].igst, c.i1, 1e-9);
    }
}

TEST(ExtraChargeGst, NegativeZeroAndEmptyCases) {
    const auto negative = ExtraChargeGst::split(true, kTwoGroups, true, -100);
    ASSERT_EQ(negative.size(), 2u);
    EXPECT_DOUBLE_EQ(negative[0].share, -60);
    EXPECT_DOUBLE_EQ(negative[0].igst, -11);  // -10.8 away from zero
    EXPECT_DOUBLE_EQ(negative[1].igst, -2);

    EXPECT_TRUE(ExtraChargeGst::split(false, kTwoGroups, true, 0).empty());
    EXPECT_TRUE(ExtraChargeGst::split(false, {}, true, 100).empty());
    // Taxable values of 100 and -100 add up to 0, which leaves nothing to divide the charge by.
    EXPECT_TRUE(
        ExtraChargeGst::split(false, {{s("1"), 18, 100}, {s("2"), 5, -100}}, true, 100).empty());

    // A zero group is returned with zero share and taxes, not -0.
    const auto zero = ExtraChargeGst::split(false, {{s("1"), 18, 100}, {s("2"), 5, 0}}, true, -50);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[1].share, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(zero[1].cgst));
    EXPECT_FALSE(std::signbit(zero[1].igst));
    // Whole up to noise stays whole.
    EXPECT_DOUBLE_EQ(ExtraChargeGst::split(true, {{s("1"), 5, 100}}, true, 100.000000002)[0].igst,
                     5);
}

TEST(ExtraChargeGst, GroupsByExactCodeAndRateInFirstSeenOrder) {
    const std::vector<TaxableLine> lines = {
        {s("2002"), 5, 100},  {s("1001"), 18, 100}, {s("2002"), 5, 50}, {s("1001"), 12, 10},
        {s("1001 "), 18, 10}, {s("abc"), 18, 1},    {s("ABC"), 18, 1}};
    const auto out = ExtraChargeGst::split(false, lines, false, 10);
    ASSERT_EQ(out.size(), 6u);
    const char* order[] = {"2002", "1001", "1001", "1001 ", "abc", "ABC"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i].hsn, s(order[i])) << i;
    EXPECT_DOUBLE_EQ(out[2].rate, 12);
    // The two 2002 lines merge to 150 out of a total of 272.
    EXPECT_NEAR(out[0].share, 10 * 150 / 272.0, 1e-12);
    EXPECT_EQ(ExtraChargeGst::key(s("1001"), 18), s("1001|18.0"));
    EXPECT_EQ(ExtraChargeGst::key(s("1001"), 12.5), s("1001|12.5"));
    EXPECT_EQ(ExtraChargeGst::key(s(""), 0), s("|0.0"));
}
