#include <gtest/gtest.h>

#include "utils/money.h"

using namespace orvanta;

TEST(Money, RoundsHalfAwayFromZeroToPaise) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.675, 2.68}, {-2.675, -2.68}, {0.005, 0.01}, {-0.005, -0.01},
                 {1.004999, 1.0}, {100.0, 100.0}, {0.1 + 0.2, 0.3}};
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
    } cases[] = {{0, "0.00"},           {999.5, "999.50"},           {1000, "1,000.00"},
                 {123456.7, "1,23,456.70"}, {1234567.891, "12,34,567.89"}, {-98765432.1, "-9,87,65,432.10"},
                 {-0.001, "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(money::formatIndian(c.in), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(money::shortestText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(money::shortestText(12.0), QStringLiteral("12"));
    EXPECT_EQ(money::shortestText(1.0 / 3.0), QStringLiteral("0.3333333333333333"));
}

TEST(Money, MilliRupeeToleranceSeesThroughDoubleNoise) {
    // As doubles 1000.009 - 1000.00 is 0.00900000000001455: a raw compare would refuse it.
    EXPECT_TRUE(money::withinMilli(1000.00, 1000.009, 9));
    EXPECT_TRUE(money::withinMilli(1000.009, 1000.00, 9));
    EXPECT_FALSE(money::withinMilli(1000.00, 1000.01, 9));
    EXPECT_TRUE(money::withinMilli(0.1 + 0.2, 0.3, 0));
    EXPECT_FALSE(money::withinMilli(-5.0, 5.0, 9));
}
