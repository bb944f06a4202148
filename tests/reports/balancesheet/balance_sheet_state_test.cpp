// The balance sheet screen's state: presets by a fixed clock and the active year, a picked date
// that no year change moves, a view as a unit of work on the company, the lines drawn from the
// result (the Diff in Books side, the current year's result, links), a result that keeps its
// date for the links and the print, and a failed view that keeps the last result.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/balance_sheet_books.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/balancesheet/balance_sheet_pdf.h"
#include "reports/balancesheet/balance_sheet_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "services/reports/balance_sheet_helper.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/report_format.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kBssCo = s("OVCOMP001");

// Writes a date as the screen and the print show it, so the expected values can be read as plain
// text.
QString shown(const QDate& d) { return d.toString(s("dd/MM/yyyy")); }

// One text per line: "# band", "heading amount", "  item amount", "* result", "! diff",
// "= total", a link as " -> creditors".
QStringList described(const std::vector<BalanceSheetLine>& lines) {
    using L = BalanceSheetLine;
    // Turns the typed lines into text, so that one comparison covers kind, label, amount, link and
    // order together.
    QStringList out;
    for (const L& l : lines) {
        QString t;
        switch (l.kind) {
            case L::Kind::band: t = s("# "); break;
            case L::Kind::heading: break;
            case L::Kind::item: t = s("  "); break;
            // The tint is read for result lines alone, and anything that is not a loss is written
            // as profit.
            case L::Kind::result: t = l.tint == L::Tint::loss ? s("*loss ") : s("*profit "); break;
            case L::Kind::difference: t = s("! "); break;
            case L::Kind::total: t = s("= "); break;
        }
        t += l.label;
        if (l.amount) t += s(" ") + money::formatIndian(*l.amount);
        // A line without one of these links gets no suffix, so an expected text with no arrow also
        // proves that the line cannot be opened.
        if (l.link == L::Link::creditors) t += s(" -> creditors");
        if (l.link == L::Link::debtors) t += s(" -> debtors");
        if (l.link == L::Link::fixedAssets) t += s(" -> fixed assets");
        out << t;
    }
    return out;
}

// Works on the state without any widgets. Tests that need data call books() first, which selects
// the company and fills db_ and books_. The preset tests do without it because they never run a
// view.
class BalanceSheetStateTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAppNotifiersForTests(); }
    void TearDown() override {
        // A clock fixed by one test would otherwise decide the dates of the next.
        Clock::reset();
        resetAppNotifiersForTests();
    }
    // With seed the books start with standard ledgers such as ACC_CASH and ACC_SALARY. Without it
    // there are no ledgers at all, and a test adds its own. db_ is null until this has been
    // called.
    Books& books(bool seed = true) {
        DatabaseHelper::instance().selectCompany(kBssCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kBssCo, seed);
        return *books_;
    }
    // The lines of a view as on the date.
    QStringList viewed(const QDate& date) {
        // Makes a new state for each call, so a second view in the same test cannot show anything
        // kept from the first. An unexpected failure shows up through the notice.
        BalanceSheetScreenState state(processReportSources(), kBssCo);
        state.setAsOnDate(date);
        QCoro::waitFor(state.view());
        EXPECT_TRUE(state.notice().isEmpty()) << state.notice().toStdString();
        return described(state.lines());
    }

    // The environment comes first and so is destroyed last, after the books and the database
    // handle.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_F(BalanceSheetStateTest, PresetsFollowTodayAndTheActiveYear) {
    struct Case {
        QDate today;
        BalanceSheetPreset preset;
        const char* date;
    };
    // February 2028 has 29 days, which tests the month end in a leap year. May 2025 and February
    // 2026 give the same year ends, because the year runs from April to March and January to March
    // belong to the year begun the April before.
    const Case cases[] = {
        {{2028, 2, 15}, BalanceSheetPreset::currentMonthEnd, "29/02/2028"},
        {{2025, 5, 10}, BalanceSheetPreset::currentFyEnd, "31/03/2026"},
        {{2025, 5, 10}, BalanceSheetPreset::previousFyEnd, "31/03/2025"},
        {{2026, 2, 10}, BalanceSheetPreset::currentFyEnd, "31/03/2026"},
        {{2026, 2, 10}, BalanceSheetPreset::previousFyEnd, "31/03/2025"},
        {{2026, 2, 10}, BalanceSheetPreset::today, "10/02/2026"},
    };
    for (const Case& c : cases) {
        // The clock must be fixed before the state is made, since the state takes its first date
        // on construction.
        Clock::setFixed(QDateTime(c.today, QTime(10, 0)));
        BalanceSheetScreenState state(processReportSources(), kBssCo);
        // Before any choice the date is the end of the current financial year. No active year is
        // set here, so it follows the clock.
        EXPECT_EQ(shown(state.asOnDate()), s("31/03/") + QString::number(
                                                             ReportFormat::_fyEndFor(c.today).year()));
        state.choosePreset(c.preset);
        EXPECT_EQ(shown(state.asOnDate()), s(c.date)) << c.date;
        EXPECT_EQ(state.preset(), c.preset);
    }
}

// Three states share one notifier but hold different presets: the year end, today and a picked
// date. One change of the active year shows which of them moves.
TEST_F(BalanceSheetStateTest, TheActiveYearMovesOnlyTheCurrentYearEnd) {
    Clock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    activeFYStartYearNotifier().setValue(2024);
    BalanceSheetScreenState fyEnd(processReportSources(), kBssCo);
    BalanceSheetScreenState today(processReportSources(), kBssCo);
    BalanceSheetScreenState picked(processReportSources(), kBssCo);
    EXPECT_EQ(fyEnd.preset(), BalanceSheetPreset::currentFyEnd);
    EXPECT_EQ(shown(fyEnd.asOnDate()), s("31/03/2025"));
    // dateOf gives the date that a preset would set without choosing it, so fyEnd keeps its own
    // preset.
    EXPECT_EQ(shown(fyEnd.dateOf(BalanceSheetPreset::previousFyEnd)), s("31/03/2024"));
    today.choosePreset(BalanceSheetPreset::today);
    picked.setAsOnDate(QDate(2024, 12, 31));
    // Picking a date drops the preset, and this is what keeps a later change of year from
    // overwriting the pick.
    EXPECT_EQ(picked.preset(), BalanceSheetPreset::custom);

    activeFYStartYearNotifier().setValue(2025);
    // The year that starts in 2025 ends on 31/03/2026. The state for today stays on the clock's
    // 15/03/2025.
    EXPECT_EQ(shown(fyEnd.asOnDate()), s("31/03/2026"));
    EXPECT_EQ(shown(today.asOnDate()), s("15/03/2025"));
    EXPECT_EQ(shown(picked.asOnDate()), s("31/12/2024"));
    // The state with a picked date still learns the new year, although its own date stays.
    EXPECT_EQ(picked.activeFyStartYear(), 2025);
    // No active year any more: the year end stays where it was.
    activeFYStartYearNotifier().setValue(std::nullopt);
    // Falling back on the clock would give 31/03/2025, the end of the year that holds 15/03/2025,
    // so this value proves that the date was left alone.
    EXPECT_EQ(shown(fyEnd.asOnDate()), s("31/03/2026"));
}

// Follows one state through four stages: the first view, a newly picked date, a view that fails
// and one that succeeds. Through them the picked date and the date of the shown result must be
// kept apart.
TEST_F(BalanceSheetStateTest, TheWorkedSheetAndAResultThatKeepsItsDate) {
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    writeBalanceSheetBooks(books());
    // The company's details are read from preferences under the company id plus a suffix. The
    // street has spaces at both ends, and the print must come without them.
    PreferenceStore::instance().setString(kBssCo + s("_name"), s("Shree Ganesh Traders"));
    PreferenceStore::instance().setString(kBssCo + s("_gstin"), s("03AAACG1234A1Z5"));
    PreferenceStore::instance().setString(kBssCo + s("_street"), s(" 12 Mall Rd "));

    BalanceSheetScreenState state(processReportSources(), kBssCo);
    EXPECT_TRUE(state.lines().empty());
    int changes = 0;
    // Connected before the view, so that no signal is missed. The count is a minimum, and further
    // signals would not fail the test.
    QObject::connect(&state, &BalanceSheetScreenState::changed, [&changes] { ++changes; });
    QCoro::waitFor(state.view());
    EXPECT_GE(changes, 2);
    EXPECT_FALSE(state.loading());
    // Ten lines for each side, with the band and the total included. The liabilities add up as
    // 5,00,000 + 26,000 + 0 + 9,000 + 77,000 = 6,12,000.
    EXPECT_EQ(described(state.lines()),
              (QStringList{s("# LIABILITIES"),
                           s("Capital Account 5,00,000.00"),
                           s("  Proprietor's Capital 5,00,000.00"),
                           s("*profit Profit & Loss (Current Year) 26,000.00"),
                           s("Loans (Liability) 0.00"),
                           s("Duties & Taxes 9,000.00"),
                           s("  CGST 4,500.00"),
                           s("  SGST 4,500.00"),
                           s("Sundry Creditors 77,000.00 -> creditors"),
                           s("= Total 6,12,000.00"),
                           s("# ASSETS"),
                           s("Fixed Assets 1,20,000.00 -> fixed assets"),
                           s("Bank Accounts 2,80,000.00"),
                           s("  Sample Bank A/c 1234 2,80,000.00"),
                           s("Cash-in-hand 76,000.00"),
                           s("  Cash 76,000.00"),
                           s("Stock-in-hand 50,000.00"),
                           s("  Stock 50,000.00"),
                           s("Sundry Debtors 86,000.00 -> debtors"),
                           s("= Total 6,12,000.00")}));

    // A date picked after the view: the shown result, its links and its print keep 31/03/2026.
    state.setAsOnDate(QDate(2026, 2, 1));
    // resultDate belongs to the loaded result and asOnDate to the date box. The links and the
    // print must use the first, or they would put a date on figures that were not computed for it.
    EXPECT_EQ(state.resultDate(), QDate(2026, 3, 31));
    EXPECT_EQ(BalanceSheetScreenState::outstandingGroupOf(BalanceSheetLine::Link::debtors),
              s("GRP_SUNDRY_DEBTORS"));
    const BalanceSheetPdfInput in = state.printInput();
    EXPECT_EQ(in.asOnText, s("31/03/2026"));
    EXPECT_EQ(in.companyName, s("Shree Ganesh Traders"));
    EXPECT_EQ(in.gstin, s("03AAACG1234A1Z5"));
    EXPECT_EQ(in.address, s("12 Mall Rd"));
    // The two liability groups are duties and creditors, and the four asset groups are bank, cash,
    // stock and debtors. Capital, loans and fixed assets come from the result itself.
    EXPECT_EQ(in.liabilitiesAnnexure.size(), 2u);
    EXPECT_EQ(in.assetsAnnexure.size(), 4u);

    // A failed view ends loading, shows its notice and keeps the last result and its date.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("ledgers")) ? s("database disk image is malformed") : QString();
    });
    QCoro::waitFor(state.view());
    // Cleared before the last view, which has to read the ledgers again.
    db_->setFailureHook({});
    EXPECT_FALSE(state.loading());
    EXPECT_TRUE(state.notice().contains(s("malformed"))) << state.notice().toStdString();
    EXPECT_EQ(state.failures(), 1);
    // The failed view was for 01/02/2026. The result must still carry 31/03/2026, since the 20
    // lines on show are from that date.
    EXPECT_EQ(state.resultDate(), QDate(2026, 3, 31));
    EXPECT_EQ(state.lines().size(), 20u);

    QCoro::waitFor(state.view());
    // A view that succeeds clears the old notice, and only now does the result move on to
    // 01/02/2026.
    EXPECT_TRUE(state.notice().isEmpty());
    EXPECT_EQ(state.resultDate(), QDate(2026, 2, 1));
}

// After the year is closed, a date in the next year shows its result as the Profit & Loss
// Account after the capital's lines, and no current-year line.
TEST_F(BalanceSheetStateTest, AClosedYearFollowsTheCapital) {
    writeBalanceSheetBooks(books());
    // The year that starts in 2025 is entered as closed before 2026 is made active, and the date
    // viewed below falls in that next year.
    books_->year(2025, true);
    ASSERT_TRUE(FinancialYearHelper::setActiveFY(*db_, kBssCo, 2026).has_value());
    const QStringList lines = viewed(QDate(2026, 4, 30));
    ASSERT_GE(lines.size(), 6);
    // Starts at 1 to leave out the band. The 26,000 that was the current year's profit now stands
    // in the Profit & Loss Account, so the total is still 6,12,000.
    EXPECT_EQ(lines.mid(1, 5), (QStringList{s("Capital Account 5,00,000.00"),
                                            s("  Proprietor's Capital 5,00,000.00"),
                                            s("Profit & Loss Account 26,000.00"),
                                            s("  Profit & Loss 26,000.00"),
                                            s("Loans (Liability) 0.00")}));
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("= Total 6,12,000.00"),
                                                     s("= Total 6,12,000.00")}));
    EXPECT_TRUE(lines.filter(s("Diff")).isEmpty());
    // Nothing is entered after 31/03/2026, so the new year has no result, and a result of 0 gets
    // no line.
    EXPECT_TRUE(lines.filter(s("Current Year")).isEmpty());
}

// The books hold just three ledgers, so the sides are plain to see: capital of 5,00,000 against
// cash of 4,99,000, with 1,000 missing on the assets.
TEST_F(BalanceSheetStateTest, TheDifferenceStandsOnTheSmallerSide) {
    Books& b = books(false);
    b.ledger(s("CAP"), s("Capital"), s("GRP_CAPITAL"), -500000);
    b.ledger(s("CASH"), s("Cash"), s("GRP_CASH_IN_HAND"), 499000);
    b.ledger(s("INV"), s("Shares"), s("GRP_INVESTMENTS"), 0);
    QStringList lines = viewed(QDate(2026, 3, 31));
    // A single line is expected. On screen the larger side has no bare "Diff in Books" label as
    // the printed table does.
    EXPECT_EQ(lines.filter(s("Diff")), QStringList{s("! Diff in Books 1,000.00")});
    EXPECT_GT(lines.indexOf(s("! Diff in Books 1,000.00")), lines.indexOf(s("# ASSETS")));
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("= Total 5,00,000.00"),
                                                     s("= Total 5,00,000.00")}));
    // Fixed assets of 0 show 0.00 without a link; investments of 0 show nothing.
    EXPECT_TRUE(lines.contains(s("Fixed Assets 0.00")));
    EXPECT_TRUE(lines.filter(s("Investments")).isEmpty());

    // Now 0.004 is missing, less than half a paisa. There is no difference line, and both totals
    // round to 5,00,000.00.
    db_->execute(s("UPDATE ledgers SET opening_balance = 499999.996 WHERE account_code = 'CASH'"));
    lines = viewed(QDate(2026, 3, 31));
    EXPECT_TRUE(lines.filter(s("Diff")).isEmpty());
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("= Total 5,00,000.00"),
                                                     s("= Total 5,00,000.00")}));
}

TEST_F(BalanceSheetStateTest, NoLedgersShowHeadingsAndTotalsOfNothing) {
    // Called for its effect alone: it selects the company and opens its database, without which
    // the view has nothing to read.
    books(false);
    EXPECT_EQ(viewed(QDate(2026, 3, 31)),
              (QStringList{s("# LIABILITIES"), s("Capital Account 0.00"), s("Loans (Liability) 0.00"),
                           s("= Total 0.00"), s("# ASSETS"), s("Fixed Assets 0.00"),
                           s("= Total 0.00")}));
}

// Cash falls from 1,00,000 to 88,000 by the salary paid. The loss of 12,000 fills the gap on the
// assets, so both sides come to 1,00,000 with no difference line.
TEST_F(BalanceSheetStateTest, ALossHeadsTheAssets) {
    Books& b = books();
    b.ledger(s("USR_ACC_CAPITAL"), s("Owner"), s("GRP_CAPITAL"), -100000);
    db_->execute(s("UPDATE ledgers SET opening_balance = 100000 WHERE account_code = 'ACC_CASH'"));
    b.journal({.no = s("J1"), .date = s("2025-06-01"),
               .lines = {{s("ACC_SALARY"), s("DEBIT"), 12000}, {s("ACC_CASH"), s("CREDIT"), 12000}}});
    const QStringList lines = viewed(QDate(2026, 3, 31));
    const qsizetype assets = lines.indexOf(s("# ASSETS"));
    ASSERT_GT(assets, 0);
    EXPECT_EQ(lines.value(assets + 1), s("*loss Profit & Loss (Current Year) 12,000.00"));
    // The result must stand on one side only. A second line among the liabilities would count it
    // twice.
    EXPECT_EQ(lines.filter(s("Current Year")).size(), 1);
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("= Total 1,00,000.00"),
                                                     s("= Total 1,00,000.00")}));
}

// A loss that an earlier year left unclosed stands in the Profit & Loss Account as the debit it
// is: under the liabilities it reads negative, so the column adds up to its total on screen and
// in print alike.
TEST_F(BalanceSheetStateTest, AnEarlierYearsLossReadsAsADebitAndTheColumnAddsUp) {
    Books& b = books();
    b.ledger(s("USR_ACC_CAPITAL"), s("Owner"), s("GRP_CAPITAL"), -100000);
    db_->execute(s("UPDATE ledgers SET opening_balance = 100000 WHERE account_code = 'ACC_CASH'"));
    b.journal({.no = s("J1"), .date = s("2025-06-01"),
               .lines = {{s("ACC_SALARY"), s("DEBIT"), 12000}, {s("ACC_CASH"), s("CREDIT"), 12000}}});
    // Both years are entered before 2026 is made active, and the loss stays under "Earlier Years
    // not Closed". In the closed-year test above, where 2026 is not entered first, the same call
    // returns a value.
    b.year(2025, true);
    b.year(2026, false);
    ASSERT_FALSE(FinancialYearHelper::setActiveFY(*db_, kBssCo, 2026).has_value());
    const QStringList lines = viewed(QDate(2026, 4, 30));
    const qsizetype assets = lines.indexOf(s("# ASSETS"));
    ASSERT_GT(assets, 0);
    // Takes the whole liabilities column up to the assets band: 1,00,000 - 12,000 + 0 = 88,000,
    // which is also the cash left after the salary.
    EXPECT_EQ(lines.mid(0, assets),
              (QStringList{s("# LIABILITIES"), s("Capital Account 1,00,000.00"),
                           s("  Owner 1,00,000.00"), s("Profit & Loss Account -12,000.00"),
                           s("  Earlier Years not Closed -12,000.00"), s("Loans (Liability) 0.00"),
                           s("= Total 88,000.00")}));
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("= Total 88,000.00"),
                                                     s("= Total 88,000.00")}));

    BalanceSheetPdfInput in;
    // The annexures stay empty because only the liabilities column is read, and in these books its
    // rows come from the result alone.
    in.result = BalanceSheetHelper::getBalanceSheet(s("2026-04-30"), kBssCo);
    QStringList printed;
    for (const auto& row : BalanceSheetPdfGenerator::table(in).liabilities)
        if (row.amount) printed << row.label + s(" ") + money::formatIndian(*row.amount);
    EXPECT_EQ(printed, (QStringList{s("Capital Account 1,00,000.00"), s("Owner 1,00,000.00"),
                                    s("Profit & Loss Account -12,000.00"),
                                    s("Earlier Years not Closed -12,000.00"),
                                    s("Loans (Liability) 0.00"), s("Total 88,000.00")}));
}
