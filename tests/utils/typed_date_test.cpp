/*
 * Runs TypedDate::parse over one table of typed texts and compares each answer with the expected
 * date, or with nullopt where the text is refused.
 */
#include <gtest/gtest.h>

#include "utils/text/typed_date.h"

using namespace orvanta;

TEST(TypedDate, ParseTable) {
    struct Case {
        const char* typed;
        std::optional<QDate> expected;
    };
    const QDate fifthApril(2024, 4, 5);
    // Day comes first, then month, then year, split by separators or, with none, by length: six
    // digits are ddMMyy and eight ddMMyyyy, so 12345 and 1234567 fit neither. Years of one or two
    // digits count from 2000 (7 is 2007); 1999 and 2101 fall outside the range, 2100 inside it.
    const Case cases[] = {
        {"5/4/24", fifthApril},
        {"05-04-2024", fifthApril},
        {"5.4.2024", fifthApril},
        {" 5  4 2024 ", fifthApril},
        {"5-/4//2024", fifthApril},
        {"050424", fifthApril},
        {"05042024", fifthApril},
        {"1/1/7", QDate(2007, 1, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"1/1/2100", QDate(2100, 1, 1)},
        {"29/02/2023", std::nullopt},
        {"31/02/2024", std::nullopt},
        {"0/5/2024", std::nullopt},
        {"1/13/2024", std::nullopt},
        {"1/1/1999", std::nullopt},
        {"1/1/2101", std::nullopt},
        {"1/1/024", std::nullopt},  // three digits are taken as they are
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"1/1", std::nullopt},
        {"1/1/2024/5", std::nullopt},
        {"a/1/2024", std::nullopt},
        {"/1/1/2024", std::nullopt},
        {"5/4/+4", std::nullopt},  // a sign is not a digit
        {"+5/4/24", std::nullopt},
        {"5/4/ 24", fifthApril},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedDate::parse(QString::fromLatin1(c.typed)), c.expected) << c.typed;
}
