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

// The thresholds of the books read whole paise, never the raw sum of doubles.
TEST(Money, SettledAndThresholdsReadWholePaise) {
    struct Case {
        double amount;
        bool settled;
        bool open;  // more than one paisa
    } cases[] = {{0.004, true, false},
                 {0.005, false, false},
                 {0.01, false, false},
                 {0.015, false, true},
                 {100.11 - 100.10, false, false},
                 {0.31 - 3 * 0.10, false, false},
                 {-0.005, false, false},
                 {0.02, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(money::isSettled(c.amount), c.settled) << c.amount;
        EXPECT_EQ(money::exceedsPaise(c.amount, 1), c.open) << c.amount;
    }
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) sum += 0.10;
    EXPECT_EQ(money::toPaise(sum), 10000);
    EXPECT_EQ(money::fromPaise(10000), 100.0);
    EXPECT_TRUE(money::withinMilli(100.0, 100.011, 11));
    EXPECT_FALSE(money::withinMilli(100.0, 100.012, 11));
}

TEST(Money, MilliRupeeToleranceSeesThroughDoubleNoise) {
    // As doubles 1000.009 - 1000.00 is 0.00900000000001455: a raw compare would refuse it.
    EXPECT_TRUE(money::withinMilli(1000.00, 1000.009, 9));
    EXPECT_TRUE(money::withinMilli(1000.009, 1000.00, 9));
    EXPECT_FALSE(money::withinMilli(1000.00, 1000.01, 9));
    EXPECT_TRUE(money::withinMilli(0.1 + 0.2, 0.3, 0));
    EXPECT_FALSE(money::withinMilli(-5.0, 5.0, 9));
}
