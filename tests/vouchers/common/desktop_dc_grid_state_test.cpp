/*
 * Exercises the state behind a debit and credit entry grid without opening a window. The state
 * asks a function for the accounts offered on a side and hands its current lines to a callback
 * after edits; the helper here supplies both and keeps every report. Tests edit rows as a user
 * would and then read the lines, totals, difference and the step Enter leads to. The side is set
 * before the account, because it decides which accounts can be found. Reports pile up, so a test
 * that counts them clears them first.
 */
#include <gtest/gtest.h>

#include "vouchers/common/grids/desktop_dc_grid_state.h"
#include "fakes/utf8_text.h"

using namespace orvanta;
using DcCell = DesktopDcGridState::Cell;

namespace {

QVariantMap account(const char* code, const char* name) {
    return {{s("account_code"), s(code)}, {s("name_en"), s(name)}};
}

// Debit side: expenses and parties; credit side: cash and bank, and the parties too.
std::vector<QVariantMap> accountsFor(const QString& side) {
    std::vector<QVariantMap> out{account("P1", "Party One"), account("P2", "Party Two")};
    if (side == QLatin1String("C")) {
        out.push_back(account("CASH", "Cash"));
        out.push_back(account("BANK", "Bank"));
    } else {
        out.push_back(account("RENT", "Rent"));
    }
    return out;
}

// The callback holds the address of this object, so a DcGrid has to stay where it was built. The
// state is constructed before the list of reports, which works because filling in the initial
// lines reports nothing.
struct DcGrid {
    explicit DcGrid(const char* firstSide = "D", int rows = 10, std::vector<DcLine> initial = {})
        : state(accountsFor, s(firstSide), rows, initial,
                [this](const std::vector<DcLine>& l) { reports.push_back(l); }) {}
    // Enters a row in the order a user does. Submitting the account may fill a blank amount with
    // the balancing figure, so the amount is typed last, and an empty one is not set at all, which
    // leaves that figure in place.
    void line(int row, const char* side, const char* name, const char* amount) {
        state.setSideText(row, s(side));
        state.setAccountText(row, s(name));
        state.submitAccount(row);
        if (*amount) state.setAmountText(row, s(amount));
    }
    DesktopDcGridState state;
    std::vector<std::vector<DcLine>> reports;
};

// Balanced: 1,000 debit against 600 + 400 credit.
std::vector<DcLine> threeLines() {
    return {{s("D"), s("RENT"), s("Rent"), 1000, s("June")},
            {s("C"), s("CASH"), s("Cash"), 600, QString()},
            {s("C"), s("BANK"), s("Bank"), 400, QString()}};
}

}  // namespace

TEST(DcGridState, RowCounts) {
    std::vector<DcLine> twelve(12, DcLine{s("D"), s("RENT"), s("Rent"), 1, QString()});
    struct Case {
        int rows;
        std::vector<DcLine> lines;
        int expected;
        size_t reported;
    };
    // A grid of 2 rows stays at 2 and holds two of the three lines, while one of 10 rows grows to
    // 12 for twelve lines. Blank rows are not counted in lines().
    for (const Case& c :
         {Case{2, threeLines(), 2, 2}, Case{10, threeLines(), 10, 3}, Case{10, twelve, 12, 12}}) {
        DcGrid g("D", c.rows, c.lines);
        EXPECT_EQ(g.state.rowCount(), c.expected);
        EXPECT_EQ(g.state.lines().size(), c.reported);
        EXPECT_TRUE(g.reports.empty());  // filling reports nothing
    }
}

// The first row takes the side the grid was made with and the rows after it the opposite one.
TEST(DcGridState, DefaultSidesAndTheSideRule) {
    DcGrid c("C");
    EXPECT_EQ(c.state.defaultSide(0), s("C"));
    EXPECT_EQ(c.state.defaultSide(1), s("D"));
    EXPECT_EQ(c.state.defaultSide(5), s("D"));
    DcGrid d("D");
    EXPECT_EQ(d.state.defaultSide(0), s("D"));
    EXPECT_EQ(d.state.defaultSide(3), s("C"));
    d.state.fillBlankSide(2);
    EXPECT_EQ(d.state.row(2).sideText, s("C"));

    using F = DesktopDcGridState;
    // The first argument is the text before the edit, the second the text after it. The last
    // letter typed decides, in capitals: DC becomes C. A letter other than D or C leaves the old
    // side, and clearing the cell is allowed.
    EXPECT_EQ(F::formatSide(s(""), s("d")), s("D"));
    EXPECT_EQ(F::formatSide(s("D"), s("DC")), s("C"));
    EXPECT_EQ(F::formatSide(s("D"), s("cD")), s("D"));
    EXPECT_EQ(F::formatSide(s("D"), s("Dx")), s("D"));
    EXPECT_EQ(F::formatSide(s(""), s("x")), s(""));
    EXPECT_EQ(F::formatSide(s("D"), s("")), s(""));
}

TEST(DcGridState, PickingFillsTheBalancingFigureAboveNineMilli) {
    struct Case {
        const char* debit;
        const char* otherCredit;
        const char* expected;
    };
    // The figure is filled only when more than 0.009 is missing: 1000 - 999.991 = 0.009 leaves the
    // cell blank, 1000 - 999.99 fills 0.01. Whole rupees are written without decimals, others with
    // two.
    for (const Case& c : {Case{"1000", "", "1000"}, Case{"1000", "1000", ""},
                          Case{"1000", "999.991", ""}, Case{"1000", "999.99", "0.01"},
                          Case{"2500.5", "", "2500.50"}, Case{"2500", "", "2500"}}) {
        SCOPED_TRACE(std::string(c.debit) + " " + c.otherCredit);
        DcGrid g("D");
        g.line(0, "D", "rent", c.debit);
        // The other credit goes into row 2, so row 1 is still blank when its account is picked.
        if (*c.otherCredit) g.line(2, "C", "bank", c.otherCredit);
        g.reports.clear();
        g.line(1, "C", "cash", "");
        EXPECT_EQ(g.state.row(1).amountText, s(c.expected));
        EXPECT_FALSE(g.reports.empty());
    }
    // A typed amount stays.
    DcGrid g("D");
    g.line(0, "D", "rent", "1000");
    g.state.setAmountText(1, s("7"));
    g.line(1, "C", "cash", "");
    EXPECT_EQ(g.state.row(1).amountText, s("7"));
}

TEST(DcGridState, BalanceAndDifference) {
    struct Case {
        const char* credit;
        bool balanced;
        const char* difference;
    };
    // Half a paisa still balances (1000 - 999.995), a full paisa does not. The difference is shown
    // without a sign, so 1000.5 on the credit side gives 0.50, and it is blank when the sides
    // balance.
    for (const Case& c :
         {Case{"1000", true, ""}, Case{"999.995", true, ""}, Case{"999.99", false, "0.01"},
          Case{"999.98", false, "0.02"}, Case{"1000.5", false, "0.50"}}) {
        SCOPED_TRACE(c.credit);
        DcGrid g("D");
        g.line(0, "D", "rent", "1000");
        g.line(1, "C", "cash", c.credit);
        EXPECT_EQ(g.state.isBalanced(), c.balanced);
        EXPECT_EQ(g.state.differenceAmountText(), s(c.difference));
    }
    DcGrid g("D");
    g.line(0, "D", "rent", "99999999999999999999");  // beyond the amount limit: counts nothing
    EXPECT_TRUE(g.state.row(0).amountRefused());
    EXPECT_EQ(g.state.debitTotalText(), s("0.00"));
}

TEST(DcGridState, EditsThatDropTheAccount) {
    DcGrid g("D");
    g.line(0, "D", "party", "500");  // Party One, on both sides
    g.line(1, "C", "cash", "");
    ASSERT_EQ(g.state.lines().size(), 2u);
    g.state.setSideText(0, s("C"));  // Party One is offered on C too
    EXPECT_EQ(g.state.row(0).code(), s("P1"));
    g.state.setSideText(1, s("D"));  // Cash is not a debit account here
    EXPECT_FALSE(g.state.row(1).account.has_value());
    EXPECT_EQ(g.state.row(1).accountText, QString());
    g.reports.clear();
    // Changing one letter of the picked name drops the account but keeps the text. Row 1 has
    // already lost its account, so the report is empty, and the 500 still in row 0 no longer
    // counts towards the credit total.
    g.state.setAccountText(0, s("Party Onf"));
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_TRUE(g.reports[0].empty());
    EXPECT_EQ(g.state.creditTotalText(), s("0.00"));
    EXPECT_EQ(g.state.row(0).accountText, s("Party Onf"));
    // An account with an amount of 0 still counts.
    g.line(2, "D", "rent", "");
    EXPECT_EQ(g.state.lines().size(), 1u);
    EXPECT_EQ(g.state.lines()[0].amount, 0.0);
}

TEST(DcGridState, DeleteRepeatAndEnter) {
    DcGrid g("D", 10, threeLines());
    EXPECT_FALSE(g.state.deleteRow(5));
    // Removing Cash moves Bank up into row 1 and leaves row 2 blank.
    EXPECT_TRUE(g.state.deleteRow(1));
    ASSERT_EQ(g.state.lines().size(), 2u);
    EXPECT_EQ(g.state.lines()[1].accountCode, s("BANK"));
    EXPECT_TRUE(g.state.row(2).isEmpty());

    EXPECT_FALSE(g.state.repeatAbove(0, DcCell::account));
    EXPECT_FALSE(g.state.repeatAbove(2, DcCell::side));
    EXPECT_TRUE(g.state.repeatAbove(2, DcCell::account));  // Bank on C, blank amount balances
    EXPECT_EQ(g.state.row(2).code(), s("BANK"));
    // Debit 1,000 less the 400 already on Bank gives 600.
    EXPECT_EQ(g.state.row(2).amountText, s("600"));
    EXPECT_TRUE(g.state.repeatAbove(1, DcCell::narration));
    EXPECT_EQ(g.state.row(1).narrationText, s("June"));
    EXPECT_FALSE(g.state.repeatAbove(3, DcCell::narration));  // the row above has none

    using A = DesktopDcGridState::AmountSubmit;
    g.state.setAmountText(2, s("0"));
    EXPECT_EQ(g.state.submitAmount(2), A::stay);
    // Row 4 has no account, so Enter goes back to that cell first. Row 2 has one, and stays in the
    // amount until it is a readable figure above 0.
    EXPECT_EQ(g.state.submitAmount(4), A::toAccount);
    g.state.setAmountText(2, s("1.2.3"));
    EXPECT_EQ(g.state.submitAmount(2), A::stay);
    g.state.setAmountText(2, s("5"));
    EXPECT_EQ(g.state.submitAmount(2), A::done);
    using N = DesktopDcGridState::NarrationSubmit;
    EXPECT_EQ(g.state.submitNarration(8), N::nextRow);
    // Row 9 is the last of the ten, so there is no next row.
    EXPECT_EQ(g.state.submitNarration(9), N::leaveGrid);

    using S = DesktopDcGridState::AccountSubmit;
    // Enter on a blank account leaves the grid; a name that finds nothing keeps the user there,
    // and a row with its account goes on to the amount.
    EXPECT_EQ(g.state.submitAccount(5), S::leaveGrid);
    g.state.setAccountText(5, s("nothing"));
    EXPECT_EQ(g.state.submitAccount(5), S::notFound);
    EXPECT_EQ(g.state.submitAccount(0), S::toAmount);
}

TEST(DcGridState, ReplaceLinesAndAccountsFromTheHost) {
    DcGrid g("D");
    // GONE is not among the accounts offered, yet a line from the host keeps its code and name.
    // The host made the change, so it gets no report.
    g.state.replaceLines({{s("D"), s("GONE"), s("Old Party"), 2500.5, s("n")}});
    EXPECT_TRUE(g.reports.empty());
    ASSERT_EQ(g.state.lines().size(), 1u);
    EXPECT_EQ(g.state.lines()[0].accountCode, s("GONE"));
    EXPECT_EQ(g.state.row(0).accountText, s("Old Party"));
    EXPECT_EQ(g.state.row(0).amountText, s("2500.50"));

    g.state.setAccountText(1, s(" Party Three "));
    EXPECT_EQ(g.state.proposedNewName(1), s("Party Three"));
    EXPECT_FALSE(g.state.placeAddedAccount(1, s("Party Three")));  // not in the list
    EXPECT_EQ(g.state.row(1).sideText, s("C"));
    // The new name is matched without regard to case.
    EXPECT_TRUE(g.state.placeAddedAccount(1, s("party two")));
    EXPECT_EQ(g.state.row(1).code(), s("P2"));
    EXPECT_FALSE(g.state.placeAddedAccount(1, s("Party One")));  // the row has one already
    EXPECT_TRUE(g.state.applyModifiedAccount(1, s("P2")));
    EXPECT_FALSE(g.state.applyModifiedAccount(1, s("RENT")));  // not offered on C
    EXPECT_EQ(g.state.row(1).code(), s("P2"));
}

// An amount at or beyond what a voucher holds (10^11 rupees) is refused in its row: it counts
// as nothing, the host hears no such figure, and Enter keeps the focus in the cell.
TEST(DcGridState, AnAmountBeyondTheLimitIsRefusedInItsRow) {
    struct Case {
        const char* typed;
        bool refused;
        double counted;
    } cases[] = {
        {"99999999999999999999", true, 0},   // twenty nines: once an abort in the journal
        {"100000000000", true, 0},           // the limit itself
        {"99999999999.99", false, 99999999999.99},
        {"1500.5", false, 1500.5},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DcGrid g;
        g.line(0, "D", "Rent", c.typed);
        const auto& row = g.state.row(0);
        EXPECT_EQ(row.amountRefused(), c.refused);
        EXPECT_EQ(row.amountValue(), c.counted);
        EXPECT_EQ(g.state.debitTotal(), c.counted);
        // -1 stands for no refused row.
        EXPECT_EQ(g.state.refusedAmountRow(), c.refused ? 0 : -1);
        ASSERT_FALSE(g.reports.empty());
        // The line is still reported with its account, but with an amount of 0.
        ASSERT_EQ(g.reports.back().size(), 1u);
        EXPECT_EQ(g.reports.back().front().amount, c.counted);
        if (c.refused) {
            EXPECT_EQ(g.state.submitAmount(0), DesktopDcGridState::AmountSubmit::stay);
            EXPECT_EQ(g.state.differenceAmountText(), QString());
        }
    }
    // The row in use is named first, else the first refused row.
    DcGrid two;
    two.line(0, "D", "Rent", "100000000000");
    two.line(1, "C", "Cash", "100000000000");
    two.state.setActiveRow(1);
    EXPECT_EQ(two.state.refusedAmountRow(), 1);
    // Row 1 is still the active one, but its amount is now accepted, so the search falls back to
    // row 0.
    two.state.setAmountText(1, s("5"));
    EXPECT_EQ(two.state.refusedAmountRow(), 0);
}

// 12.345 once stayed in its cell as typed while it counted as 12.35, without a word. A figure
// with more than two decimals has its note beside the cell at once; the text stays as typed.
TEST(DcGridState, AnAmountWithMoreThanTwoDecimalsHasItsNoteAndStaysAsTyped) {
    const QString note = s("An amount has at most two decimals.");
    struct Case {
        const char* typed;
        bool noted;
        double counted;
    } cases[] = {
        {"12.345", true, 12.345}, {"0.001", true, 0.001},  {"12.340", false, 12.34},
        {"12.34", false, 12.34},  {"१२.३४", false, 12.34}, {"੧੨.੩੪੫", true, 12.345},
    };
    // Digits of other scripts are read as well, and 12.340 gets no note because its third decimal
    // is zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DcGrid g;
        g.line(0, "D", "Rent", c.typed);
        const auto& row = g.state.row(0);
        EXPECT_EQ(row.amountText, s(c.typed));
        EXPECT_EQ(row.amountNote(), c.noted ? note : QString());
        // A noted amount is also named as refused, but unlike one beyond the limit it keeps its
        // value: 12.345 still counts as 12.345.
        EXPECT_EQ(g.state.refusedAmountRow(), c.noted ? 0 : -1);
        EXPECT_EQ(row.amountValue(), c.counted);
    }
}
