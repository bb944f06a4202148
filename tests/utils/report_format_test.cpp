/*
 * Checks the text that reports show for amounts, debit or credit sides and dates, along with the
 * bounds of the financial year. Each test walks a table of inputs and expected results, and the
 * cases sit mostly on the edges: ties, negative residues, NaN, incomplete dates and the turn of
 * March to April. Amount, side and sign must agree because they all follow the rounded figure, not
 * the raw one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QtCore/QLocale>

#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "utils/date_text.h"
#include "utils/report_format.h"

using namespace orvanta;

TEST(ReportFormat, AmountsAreRoundedAsWrittenAndGroupedTheIndianWay) {
    const double inf = std::numeric_limits<double>::infinity();
    // The last three digits form one group and those before them go in pairs, so 1234567.891
    // becomes 12,34,567.89. Rounding comes before grouping, as 999.999 gives 1,000.00, and even
    // 1e21 is written out in full without an exponent.
    struct Case {
        double amount;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {-0.0, "0.00"},
        {999.999, "1,000.00"},
        {1000, "1,000.00"},
        {100000, "1,00,000.00"},
        {1234567.891, "12,34,567.89"},
        {10000000, "1,00,00,000.00"},
        {123456789, "12,34,56,789.00"},
        {1e21, "1,00,00,00,00,00,00,00,00,00,000.00"},
        {-1234.5, "-1,234.50"},
        {-12345, "-12,345.00"},
        // Ties on the decimal as written, as every bill rounds and stores them.
        {1.005, "1.01"},
        {2.675, "2.68"},
        // A residue that rounds to no paisa carries no minus.
        {-0.004, "0.00"},
        {-0.005, "-0.01"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportFormat::formatIndianAmount(c.amount), s(c.text)) << c.amount;
}

TEST(ReportFormat, DrCrAndTheSignFollowTheRoundedAmount) {
    // -0.004 rounds to 0.00 and stays on the Dr side, while -0.005 rounds to -0.01 and turns to
    // Cr. Zero and NaN count as Dr.
    struct Case {
        double balance;
        const char* side;
    } cases[] = {{0, "Dr"},      {-0.004, "Dr"},  {-0.005, "Cr"},
                 {1250.5, "Dr"}, {-1250.5, "Cr"}, {std::nan(""), "Dr"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReportFormat::drCr(c.balance), s(c.side)) << c.balance;
        // The red of a figure and its minus never disagree.
        EXPECT_EQ(ReportFormat::isBelowZero(c.balance),
                  ReportFormat::formatIndianAmount(c.balance).startsWith(QLatin1Char('-')))
            << c.balance;
    }
}

TEST(ReportFormat, DateTexts) {
    const QDate march5(2025, 3, 5);
    EXPECT_EQ(ReportFormat::_iso(march5), s("2025-03-05"));
    EXPECT_EQ(ReportFormat::_display(march5), s("05/03/2025"));
    // The ISO form pads the year to four digits, but the display form leaves 987 as it is.
    EXPECT_EQ(ReportFormat::_iso(QDate(987, 1, 2)), s("0987-01-02"));
    EXPECT_EQ(ReportFormat::_display(QDate(987, 1, 2)), s("02/01/987"));
    // Stored text is turned round only when it has exactly three hyphenated parts. Two parts, four
    // parts, slashes or nothing come back unchanged.
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {{"2025-04-01", "01-04-2025"},
                 {"2025-03-28", "28-03-2025"},
                 {"", ""},
                 {"01/04/2025", "01/04/2025"},
                 {"2025-04", "2025-04"},
                 {"2025-04-01-x", "2025-04-01-x"}};
    for (const Case& c : cases)
        EXPECT_EQ(ReportFormat::_displayDate(s(c.stored)), s(c.shown)) << c.stored;
}

// Each form of the one date-text module, whatever the locale the toolkit is set to (the program
// sets English, United States, whose short date would be 4/5/25).
TEST(DateText, EachFormWritesDayMonthYearInItsPattern) {
    // The default locale belongs to the whole process, so it is saved here and restored at the
    // end. The checks between are EXPECTs, which carry on after a failure and so still reach the
    // restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QDate date;
        const char *slashed, *hyphenated, *unpadded, *dotted;
    } cases[] = {
        {QDate(2025, 4, 5), "05/04/2025", "05-04-2025", "5/4/2025", "05.04.2025"},
        {QDate(2026, 12, 16), "16/12/2026", "16-12-2026", "16/12/2026", "16.12.2026"},
        {QDate(), "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(date_text::slashed(c.date), s(c.slashed));
        EXPECT_EQ(date_text::hyphenated(c.date), s(c.hyphenated));
        EXPECT_EQ(date_text::unpadded(c.date), s(c.unpadded));
        EXPECT_EQ(date_text::dotted(c.date), s(c.dotted));
    }
    EXPECT_EQ(ReportFormat::_display(QDate()), QString());
    QLocale::setDefault(before);
}

TEST(ReportFormat, FinancialYearBounds) {
    // The year runs from 1 April to 31 March, so January to March belong to the year begun the
    // April before: 10 February 2026 gives 1 April 2025 to 31 March 2026.
    struct Case {
        QDate date, start, end;
    } cases[] = {
        {QDate(2026, 3, 31), QDate(2025, 4, 1), QDate(2026, 3, 31)},
        {QDate(2026, 4, 1), QDate(2026, 4, 1), QDate(2027, 3, 31)},
        {QDate(2025, 5, 10), QDate(2025, 4, 1), QDate(2026, 3, 31)},
        {QDate(2026, 2, 10), QDate(2025, 4, 1), QDate(2026, 3, 31)},
        {QDate(2026, 1, 1), QDate(2025, 4, 1), QDate(2026, 3, 31)},
        {QDate(2025, 12, 31), QDate(2025, 4, 1), QDate(2026, 3, 31)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportFormat::_fyStartFor(c.date), c.start) << c.date.toString().toStdString();
        EXPECT_EQ(ReportFormat::_fyEndFor(c.date), c.end) << c.date.toString().toStdString();
    }
    // An invalid date has no financial year, and both bounds come back invalid too.
    EXPECT_FALSE(ReportFormat::_fyStartFor(QDate()).isValid());
    EXPECT_FALSE(ReportFormat::_fyEndFor(QDate()).isValid());
}
