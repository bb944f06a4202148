/*
 * Checks how a typed amount becomes a number: readTypedFigure answers a double or nullopt,
 * withAsciiDigits swaps the digits inside a longer text, and money::finerThanPaise tells amounts
 * that two decimals cannot hold.
 */
#include <gtest/gtest.h>

#include "fakes/utf8_text.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"

using namespace orvanta;

// Figures as people type them, in the digits of each language the program speaks.
TEST(TypedFigure, ReadsAsciiDevanagariAndGurmukhiDigitsAndNothingElse) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12345", 12345},        {" १२३४५ ", 12345},    {"੧੨੩੪੫", 12345},
        {"-१२.५०", -12.5},       {"੦.੦੫", 0.05},        {"1२3", 123},
        {"", std::nullopt},      {"   ", std::nullopt}, {"१२x", std::nullopt},
        {"1,000", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt},
        {"१.२.३", std::nullopt}, {"٣", std::nullopt},  // Arabic-Indic digits are not ours
    };
    for (const auto& [typed, value] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(readTypedFigure(s(typed)), value);
    }
    // Here the rupee sign, the commas and the letters stay and only the digits change, whereas
    // readTypedFigure refuses 1,000 for its comma.
    EXPECT_EQ(withAsciiDigits(s("₹ १,२५,०००.५० Dr")), s("₹ 1,25,000.50 Dr"));
}

TEST(TypedFigure, AFigureFinerThanAPaisa) {
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and even that trace counts as finer;
    // 99999999999.99 does not.
    const std::pair<double, bool> cases[] = {
        {12.345, true}, {0.001, true},           {12.34, false},    {12.3, false}, {1e10, false},
        {-0.125, true}, {99999999999.99, false}, {0.1 + 0.2, true}, {1e-5, true},  {0, false},
    };
    for (const auto& [amount, finer] : cases)
        EXPECT_EQ(money::finerThanPaise(amount), finer) << amount;
}
