#include <gtest/gtest.h>

#include <limits>

#include "services/data_error.h"
#include "utils/money.h"

using namespace orvanta;

TEST(Money, RoundsHalfAwayFromZeroToPaise) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.675, 2.68},   {-2.675, -2.68}, {0.005, 0.01},   {-0.005, -0.01},
                 {1.004999, 1.0}, {100.0, 100.0},  {0.1 + 0.2, 0.3}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(money::round(c.in), c.out) << c.in;
    EXPECT_EQ(money::toPaise(1234.565), 123457);
    EXPECT_TRUE(money::samePaise(0.1 + 0.2, 0.3));
    EXPECT_TRUE(money::isSettled(0.004));
    EXPECT_FALSE(money::isSettled(-0.01));
}

TEST(Money, IndianGroupingAndShortestText) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0, "0.00"},
                 {999.5, "999.50"},
                 {1000, "1,000.00"},
                 {123456.7, "1,23,456.70"},
                 {1234567.891, "12,34,567.89"},
                 {-98765432.1, "-9,87,65,432.10"},
                 {-0.001, "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(money::formatIndian(c.in), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(money::shortestText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(money::shortestText(12.0), QStringLiteral("12"));
    EXPECT_EQ(money::shortestText(1.0 / 3.0), QStringLiteral("0.3333333333333333"));
}

TEST(Money, LargeAmountsRoundToTheExactPaisa) {
    // From about 500 crore a relative nudge is half a paisa or more; rounding from the decimal
    // text of the amount stays exact up to 10^13 rupees.
    EXPECT_EQ(money::round(1e10), 1e10);
    EXPECT_EQ(money::round(1e12), 1e12);
    EXPECT_EQ(money::toPaise(4999918845.45), 499991884545);
    EXPECT_EQ(money::toPaise(1e13), 1000000000000000);
    EXPECT_EQ(money::toPaise(9999999999999.99), 999999999999999);
    EXPECT_EQ(money::toPaise(-999999999999.995), -100000000000000);
    EXPECT_EQ(money::toPaise(1234567890123.45), 123456789012345);
    EXPECT_EQ(money::round(2.675), 2.68);
    EXPECT_EQ(money::round(1.005), 1.01);
    EXPECT_EQ(money::round(-1.005), -1.01);
    EXPECT_EQ(money::round(0.125, 2), 0.13);
    EXPECT_EQ(money::round(2.5, 0), 3.0);
    EXPECT_EQ(money::round(1234.5678, 3), 1234.568);
    EXPECT_EQ(money::round(5e-324), 0.0);
    EXPECT_EQ(money::round(1e300), 1e300);
}

TEST(Money, AmountsWithoutPaiseRaise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf, 1e300, -1e300, 1e17, -1e17}) {
        EXPECT_THROW(money::toPaise(bad), DataError) << bad;
        EXPECT_THROW(money::withinPaise(bad, 0, 1), DataError) << bad;
    }
    EXPECT_THROW(money::formatIndian(nan), DataError);
    EXPECT_THROW(money::formatIndian(inf), DataError);
    EXPECT_THROW(money::formatIndian(-inf, 3), DataError);
    EXPECT_EQ(money::toPaise(1e16), 1000000000000000000);  // still inside the range
}

TEST(Money, NegativeAmountsKeepTheirSignAtAnyDecimals) {
    struct Case {
        double in;
        int decimals;
        const char* out;
    } cases[] = {{-0.004, 3, "-0.004"},
                 {-0.004, 2, "0.00"},
                 {-0.005, 2, "-0.01"},
                 {-1234.5, 0, "-1,235"},
                 {1e13, 2, "1,00,00,00,00,00,000.00"},
                 {4999918845.45, 2, "4,99,99,18,845.45"},
                 {0.5, 0, "1"},
                 {-0.0, 2, "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(money::formatIndian(c.in, c.decimals), QString::fromLatin1(c.out)) << c.in;
}
