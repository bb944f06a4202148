/*
 * Pins the money arithmetic: rounding to paise and milli-rupees, comparing amounts, and printing
 * them with and without Indian grouping. The rule behind most cases is that an amount means its
 * shortest decimal text, so 2.675 is a true half although its double lies just below. A small
 * reference routine works on those digits and is set against the library over hand-picked and
 * random amounts. The remaining tests use tables of worked values, and check that amounts which do
 * not fit the 64-bit counts raise DataError instead of wrapping.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;

// Halves move away from zero on both sides, and 1.004999 stays below the half. An amount is
// settled when its whole paise are zero: 0.004 is, one paisa of either sign is not.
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

namespace {

// Whole units of 10^-decimals rupees of the amount's shortest decimal text, rounded half away
// from zero on the digits.
qint64 unitsOfShortestText(double v, int decimals) {
    // Fixed notation writes out every digit, and the largest double has 309 of them before the
    // point.
    char buf[400];
    // Without a precision, to_chars gives the fewest digits that read back as the same double:
    // "2.675", not the long binary value 2.67499...
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    std::string text(buf, end);
    // The sign is set aside and put back at the end, so that adding one unit below always moves
    // away from zero.
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    const size_t dot = text.find('.');
    std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Zeros are added until there is one digit more than is kept; otherwise a text such as "100"
    // would have no digit to round on.
    fraction.resize(std::max<size_t>(fraction.size(), size_t(decimals) + 1), '0');
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // The kept digits are read as one integer: 49.9995 at three decimals gives 49 x 1000 + 999 =
    // 49999. The product must fit 64 bits, which holds for the amounts used in these tests.
    qint64 units = std::stoll(whole) * scale + std::stoll(fraction.substr(0, decimals));
    // The first dropped digit decides alone, since the text is cut and not rounded before: for
    // 49.9995 it is 5, giving 50000.
    if (fraction[decimals] >= '5') ++units;
    return negative ? -units : units;
}

qint64 paiseOfShortestText(double v) { return unitsOfShortestText(v, 2); }

}  // namespace

TEST(Money, PaiseOfEveryAmountAreThoseOfItsDecimalText) {
    // Bills, their halves and near-halves, and amounts a hair off the paisa, up to 10^10.
    std::mt19937_64 rng(20250331);
    // Counted in paise, so 10^12 stands for 10^10 rupees.
    std::uniform_int_distribution<qint64> paiseOf(-1'000'000'000'000, 1'000'000'000'000);
    std::uniform_int_distribution<int> thousandth(0, 999);
    std::vector<double> amounts = {0.495, 0.505, 1.005, 2.675, 1234.565, 999.995, 0.0049999,
                                   0.1 + 0.2, 5.01 - 5.00, -0.005, 1e10 + 0.005, 4999918845.45};
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds keep the full size; even ones are divided down to at most 10^7 paise, one
        // lakh rupees, so that small bills are covered as well.
        const qint64 p = paiseOf(rng) / (i % 2 ? 1 : 100000);
        amounts.push_back(static_cast<double>(p) / 100.0);
        // Adds a third decimal of 0 to 9, so about one amount in ten is an exact half of a paisa.
        amounts.push_back((static_cast<double>(p) * 10 + thousandth(rng) % 10) / 1000.0);
        // Adds up to 0.000999 rupees, less than a tenth of a paisa, to a whole number of paise.
        amounts.push_back(static_cast<double>(p) / 100.0 + thousandth(rng) * 1e-6);
    }
    // A negative amount that rounds to zero, for the check of the sign bit below.
    amounts.push_back(-0.004);
    for (double v : amounts) {
        const qint64 paise = paiseOfShortestText(v);
        // Stops at the first mismatch; with some 600,000 amounts, going on could flood the log.
        ASSERT_EQ(money::toPaise(v), paise) << v;
        // round() gives those paise as the nearest double, a zero keeping the amount's sign.
        const double rounded = money::round(v);
        ASSERT_EQ(rounded, static_cast<double>(paise) / 100.0) << v;
        // A plain comparison takes 0.0 and -0.0 as equal, so the sign bit is looked at by itself:
        // -0.004 must round to -0.0.
        ASSERT_EQ(std::signbit(rounded), std::signbit(v)) << v;
    }
}

// The GST annual sums are kept in whole milli-rupees: at a half, near one and beyond the
// range where the binary amount alone decides.
TEST(Money, MilliRupeesOfAmountsAreThoseOfTheirDecimalText) {
    for (const double v : {0.0, -0.0, 1234.567, -1234.567, 49.9995, -49.9995, 0.0005, -0.0004,
                           2.675, 0.1 + 0.2, 1e-9, 8589934591.999, 8589934592.0005, 1e13,
                           -123456789.1235}) {
        SCOPED_TRACE(v);
        // Among these, 49.9995 counts as 50000, 0.0005 as 1, and -0.0004 and 1e-9 as 0.
        EXPECT_EQ(money::toMilli(v), unitsOfShortestText(v, 3));
    }
}

// The last three digits form one group and those before them go in twos: 98765432.10 reads
// 9,87,65,432.10. An amount that rounds to zero loses its minus. The shortest text has no fixed
// decimals, so 12.0 is "12" and a third needs sixteen digits.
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

// 1e21 rupees have more paise than 64 bits hold, yet they print in full: this text does not depend
// on the paise count. NaN and the infinities have no digits and raise.
TEST(Money, FixedTextRoundsAndSignsAsTheGroupedText) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{1234567.891, "1234567.89"}, {-0.005, "-0.01"}, {-0.004, "0.00"},
                 {2.675, "2.68"},             {-12, "-12.00"},   {0, "0.00"},
                 {1e21, "1000000000000000000000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(money::fixedText(c.in), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(money::fixedText(0.5, 0), QStringLiteral("1"));
    EXPECT_THROW(money::fixedText(std::numeric_limits<double>::quiet_NaN()), DataError);
    EXPECT_THROW(money::fixedText(-std::numeric_limits<double>::infinity()), DataError);
}

// The thresholds of the books read whole paise, never the raw sum of doubles.
TEST(Money, SettledAndThresholdsReadWholePaise) {
    // The two flags are not opposites. One paisa, as from 0.005 or 100.11 - 100.10, is neither
    // settled nor open; 0.015 rounds to two paise and is open.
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
    // A thousand additions of 0.10 end slightly below 100, and the rounding to paise removes that
    // drift.
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) sum += 0.10;
    EXPECT_EQ(money::toPaise(sum), 10000);
    EXPECT_EQ(money::fromPaise(10000), 100.0);
    // The tolerance includes its limit: a difference of 11 milli-rupees passes and 12 does not.
    EXPECT_TRUE(money::withinMilli(100.0, 100.011, 11));
    EXPECT_FALSE(money::withinMilli(100.0, 100.012, 11));
}

// Tax and interest go to paise first and only then up to the rupee: a raw ceil would turn
// 1,000.0041 into 1,001 and 60,000 x 0.1 (6,000.000000000001) into 6,001.
TEST(Money, UpToTheRupeeAfterPaise) {
    // 1234.561 is 123456 paise and goes up to 123500. 1000.005 is 100001 paise and so costs a
    // whole rupee more, while 1000.004 does not. Up means towards the larger number, so -10.5
    // gives -10 rupees.
    const struct {
        double amount;
        qint64 paise;
    } cases[] = {{1234.561, 123500}, {1234.00, 123400}, {1000.004, 100000},    {1000.0041, 100000},
                 {1000.005, 100100}, {1000.01, 100100}, {60000 * 0.1, 600000}, {0.0, 0},
                 {0.004, 0},         {-10.5, -1000}};
    for (const auto& c : cases) EXPECT_EQ(money::paiseUpToRupee(c.amount), c.paise) << c.amount;
}

TEST(Money, MilliRupeeToleranceSeesThroughDoubleNoise) {
    // As doubles 1000.009 - 1000.00 is 0.00900000000001455: a raw compare would refuse it.
    EXPECT_TRUE(money::withinMilli(1000.00, 1000.009, 9));
    // The order of the two amounts makes no difference.
    EXPECT_TRUE(money::withinMilli(1000.009, 1000.00, 9));
    EXPECT_FALSE(money::withinMilli(1000.00, 1000.01, 9));
    // With a tolerance of zero the amounts must have the same whole milli-rupees, not the same
    // bits.
    EXPECT_TRUE(money::withinMilli(0.1 + 0.2, 0.3, 0));
    // The signs count: these are 10,000 milli-rupees apart, though equal in size.
    EXPECT_FALSE(money::withinMilli(-5.0, 5.0, 9));
}

TEST(Money, MilliRupeesOfAHugeAmountRaiseInsteadOfWrapping) {
    // A row of nines typed into an amount cell: 10^20 rupees must not count as "within 9
    // milli-rupees" of nothing.
    EXPECT_THROW(money::toMilli(1e20), DataError);
    EXPECT_THROW(money::withinMilli(1e20, 0.0, 9), DataError);
    EXPECT_THROW(money::toMilli(std::nan("")), DataError);
    // 4 x 10^18 is still below the 64-bit limit of about 9.22 x 10^18, so a large amount within
    // the range is counted exactly.
    EXPECT_EQ(money::toMilli(4e15), qint64(4000000000000000000));
}

TEST(Money, LargeAmountsRoundToTheExactPaisa) {
    // From about 500 crore a relative nudge is half a paisa or more; rounding from the decimal
    // text of the amount stays exact up to 10^13 rupees.
    EXPECT_EQ(money::round(1e10), 1e10);
    EXPECT_EQ(money::round(1e12), 1e12);
    EXPECT_EQ(money::toPaise(4999918845.45), 499991884545);
    EXPECT_EQ(money::toPaise(1e13), 1000000000000000);
    EXPECT_EQ(money::toPaise(9999999999999.99), 999999999999999);
    // The half carries through every digit: the result is 10^12 rupees exactly, on the negative
    // side.
    EXPECT_EQ(money::toPaise(-999999999999.995), -100000000000000);
    EXPECT_EQ(money::toPaise(1234567890123.45), 123456789012345);
    EXPECT_EQ(money::round(2.675), 2.68);
    EXPECT_EQ(money::round(1.005), 1.01);
    EXPECT_EQ(money::round(-1.005), -1.01);
    // 0.125 is exact in binary, so this is a real half and shows the direction alone; 2.675 above
    // also needs the decimal text.
    EXPECT_EQ(money::round(0.125, 2), 0.13);
    EXPECT_EQ(money::round(2.5, 0), 3.0);
    EXPECT_EQ(money::round(1234.5678, 3), 1234.568);
    EXPECT_EQ(money::round(5e-324), 0.0);
    // round() gives back a double and needs no integer count, so it accepts an amount for which
    // toPaise raises.
    EXPECT_EQ(money::round(1e300), 1e300);
}

TEST(Money, AmountsWithoutPaiseRaise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e17 rupees are 10^19 paise, past the 64-bit limit, and the cast of such a value would be
    // undefined in C++.
    for (double bad : {nan, inf, -inf, 1e300, -1e300, 1e17, -1e17}) {
        EXPECT_THROW(money::toPaise(bad), DataError) << bad;
        // A comparison raises as well, so a bad amount is not answered with a plain false.
        EXPECT_THROW(money::withinPaise(bad, 0, 1), DataError) << bad;
    }
    EXPECT_THROW(money::formatIndian(nan), DataError);
    EXPECT_THROW(money::formatIndian(inf), DataError);
    EXPECT_THROW(money::formatIndian(-inf, 3), DataError);
    EXPECT_EQ(money::toPaise(1e16), 1000000000000000000);  // still inside the range
}

// The minus is decided after rounding: -0.004 shows it at three decimals and loses it at two. With
// no decimals the point goes too, as in -1,235.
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

TEST(Money, BaseFromATaxAtAKnownRateRoundsHalvesAwayInIntegers) {
    struct Case {
        // The rate is in hundredths of a percent, so 200 is 2 %. The base in rupees is then tax x
        // 100 / rate: 115 x 100 / 200 = 57.5, rounded to 58, and to -58 for a negative tax.
        qint64 taxPaise, rateHundredths, base;
    };
    // 1.15 / 0.02 is 57.49999999999999 in doubles; the base is 58.
    const Case cases[] = {{115, 200, 58}, {15000, 2000, 750}, {20000, 100, 20000},
                          {114, 200, 57}, {-115, 200, -58},  {0, 200, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(money::baseRupeesFromTax(c.taxPaise, c.rateHundredths), c.base)
            << c.taxPaise << " at " << c.rateHundredths;
    // A tenth of the largest value no longer fits once it is multiplied by 100, so it must raise
    // and not wrap.
    EXPECT_THROW(money::baseRupeesFromTax(std::numeric_limits<qint64>::max() / 10, 200), DataError);
}

TEST(Money, PaiseOfAProductAreThoseOfTheExactProduct) {
    struct Case {
        double quantity, rate;
        qint64 paise;
    };
    // 3 x 1.005 is 3.0149999999999997 in doubles, 0.7 x 1.15 is 0.8049999999999999.
    // Numbers of up to six decimals below 10^9, and beyond: a seventh decimal, 10^9 itself.
    const Case cases[] = {{3, 1.005, 302},         {0.7, 1.15, 81},
                          {-0.7, 1.15, -81},       {5, 1234.57, 617285},
                          {1, 0.335, 34},          {0.001, 0.004, 0},
                          {0.005, 1, 1},           {-0.005, 1, -1},
                          {1.5, 0.333, 50},        {0.0000005, 10000, 1},
                          {0.1234565, 1, 12},      {999999999.999999, 1, 100000000000},
                          {1e9, 0.005, 500000000}, {1e9 + 0.5, -2, -200000000100}};
    for (const Case& c : cases)
        EXPECT_EQ(money::roundedProductPaise(c.quantity, c.rate), c.paise)
            << c.quantity << " x " << c.rate;
    EXPECT_THROW(money::roundedProductPaise(1e17, 1e3), DataError);
    // Each factor is below 10^9, but the product of 8.1 x 10^17 rupees is 8.1 x 10^19 paise, so
    // the result has to be checked and not just the inputs.
    EXPECT_THROW(money::roundedProductPaise(9e8, 9e8), DataError);
}
