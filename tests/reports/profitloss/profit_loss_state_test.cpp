// The profit and loss screen's state and the drill-down's: presets by a fixed clock and the
// active year, the closing-stock field and its lock, the view that books the typed stock, the
// rows of both blocks, what a drill-down lists and opens, and the print of the result shown.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/pl_books_fixture.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/profitloss/pl_group_drill_down_state.h"
#include "reports/profitloss/profit_loss_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kPlsCo = s("OVCOMP001");

QString shownRange(const ProfitLossScreenState& state) {
    return state.fromDate().toString(s("dd/MM/yyyy")) + s(" - ") +
           state.toDate().toString(s("dd/MM/yyyy"));
}

// "label amount" of every row of a side, amounts in the money format.
QStringList lines(const std::vector<PlScreenRow>& rows) {
    // Amounts are rounded to paise before printing, so 100.004 reads 100.00. There is no digit
    // grouping: 1,25,000 reads 125000.00.
    QStringList out;
    for (const PlScreenRow& r : rows)
        out << r.label + s(" ") + QString::number(money::toPaise(r.amount) / 100.0, 'f', 2);
    return out;
}

PLHeading heading(const char* title, std::vector<PLLineItem> items, std::vector<PLLineItem> flipped = {}) {
    PLHeading h;
    h.title = s(title);
    // Summed before the moves below, which leave both parameters without dependable contents.
    // Flipped lines count towards flippedTotal and never towards total.
    for (const PLLineItem& i : items) h.total += i.amount;
    for (const PLLineItem& i : flipped) h.flippedTotal += i.amount;
    h.items = std::move(items);
    h.flippedItems = std::move(flipped);
    return h;
}

class ProfitLossStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    void TearDown() override {
        Clock::reset();
        resetAppNotifiersForTests();
    }
    // Opens the company on first use, so tests that need no books skip that work. Later calls
    // return the same Books over the same database.
    Books& books() {
        if (!books_) {
            DatabaseHelper::instance().selectCompany(kPlsCo);
            db_ = DatabaseHelper::instance().database();
            books_ = std::make_unique<Books>(*db_, kPlsCo, true);
        }
        return *books_;
    }
    // Counts the stock journals booked so far. It reads db_, which is null until books() has been
    // called once in the test.
    qint64 journals() {
        return db_->scalar(s("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'STOCKADJ-%'"))
            ->toLongLong();
    }

    // Members are destroyed in reverse order: Books goes first, then the database handle it was
    // built on, and the environment last. Keep this order of declaration.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_F(ProfitLossStateTest, PresetsFollowTodayAndTheActiveYear) {
    struct Case {
        QDate today;
        ProfitLossPreset preset;
        const char* range;
    };
    // The year runs from April to March, so 15 March 2025 still belongs to the one begun in 2024.
    // The last two cases cross a year's end, January back to December, and meet the 29 days of
    // February 2028.
    const Case cases[] = {
        {{2025, 3, 15}, ProfitLossPreset::currentFy, "01/04/2024 - 31/03/2025"},
        {{2025, 3, 15}, ProfitLossPreset::previousFy, "01/04/2023 - 31/03/2024"},
        {{2025, 12, 5}, ProfitLossPreset::currentMonth, "01/12/2025 - 31/12/2025"},
        {{2026, 1, 20}, ProfitLossPreset::previousMonth, "01/12/2025 - 31/12/2025"},
        {{2028, 3, 10}, ProfitLossPreset::previousMonth, "01/02/2028 - 29/02/2028"},
    };
    for (const Case& c : cases) {
        // The clock moves before the state is built, so the starting preset and the chosen one are
        // both reckoned from the case's day.
        Clock::setFixed(QDateTime(c.today, QTime(10, 0)));
        ProfitLossScreenState state(processReportSources(), kPlsCo);
        EXPECT_EQ(state.preset(), ProfitLossPreset::currentFy);
        state.choosePreset(c.preset);
        EXPECT_EQ(shownRange(state), s(c.range)) << c.range;
    }
    // A year change moves the current-year preset only; every change refills the stock field.
    Clock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    books();
    setStockOpening(books(), 1234.5);
    activeFYStartYearNotifier().setValue(2024);
    ProfitLossScreenState fy(processReportSources(), kPlsCo);
    ProfitLossScreenState custom(processReportSources(), kPlsCo);
    // Setting a date by hand turns the preset to custom and keeps the from date of 1 April 2024,
    // as the range below shows.
    custom.setToDate(QDate(2024, 12, 31));
    EXPECT_EQ(custom.preset(), ProfitLossPreset::custom);
    custom.setStockText(s("999"));
    // One state follows the year to 2025-26, while the custom one keeps its dates. The typed 999
    // is lost all the same, since the refill puts the books' 1,234.50 back.
    activeFYStartYearNotifier().setValue(2025);
    EXPECT_EQ(shownRange(fy), s("01/04/2025 - 31/03/2026"));
    EXPECT_EQ(shownRange(custom), s("01/04/2024 - 31/12/2024"));
    QCoro::waitFor(custom.refreshStockFields());
    EXPECT_EQ(custom.stockText(), s("1234.50"));
}

TEST_F(ProfitLossStateTest, TheClosingStockTextReadsGroupedRupeesAndRefusesTheRest) {
    // Rupee sign, blanks, lakh grouping and Devanagari digits are all read. A blank field means 0,
    // not an error. Words, infinities, NaN, overflow such as 1e400 and figures beyond the limit
    // give no value.
    const std::pair<const char*, std::optional<double>> table[] = {
        {"₹ 1,25,000.50", 125000.50},
        {"1,25,000", 125000.0},
        {"  42500 ", 42500.0},
        {"", 0.0},
        {"   ", 0.0},
        {"-300.25", -300.25},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
        {"₹ १,२५,०००", 125000.0},
        {"99999999999999999999", std::nullopt}};
    for (const auto& [text, value] : table) {
        const auto read = ProfitLossScreenState::readClosingStock(s(text));
        // Fatal, so that the value is not read from an empty optional below.
        ASSERT_EQ(read.has_value(), value.has_value()) << text;
        if (value) {
            // Comparing whole paise keeps tiny floating-point differences out of the result.
            EXPECT_EQ(money::toPaise(*read), money::toPaise(*value)) << text;
        }
    }
}

TEST_F(ProfitLossStateTest, TheStockFieldAndItsLockFollowTheToDate) {
    setStockOpening(books(), 42500);
    // Dated the last day of the previous year, this lifts the stock from 42,500 to 42,600 for
    // every to date from 31 March 2025 onwards.
    plJournal(books(), s("J1"), s("2025-03-31"), s("ACC_STOCK_IN_HAND"), s("ACC_STOCK_ADJUSTMENT"), 100);
    ProfitLossScreenState state(processReportSources(), kPlsCo);
    QCoro::waitFor(state.start());
    EXPECT_EQ(state.stockText(), s("42600.00"));
    EXPECT_FALSE(state.stockLocked());
    // The previous year ended on 31 March 2025: its stock is locked.
    state.choosePreset(ProfitLossPreset::previousFy);
    QCoro::waitFor(state.refreshStockFields());
    EXPECT_EQ(state.stockText(), s("42600.00"));
    EXPECT_TRUE(state.stockLocked());
    state.setStockText(s("1"));
    EXPECT_EQ(state.stockText(), s("42600.00")) << "a locked field takes no text";
    state.setFromDate(QDate(2024, 4, 1));
    // One day before the journal: the stock is read as on the to date, so the 100 is not in it yet
    // and the field falls back to 42,500.
    state.setToDate(QDate(2025, 3, 30));
    QCoro::waitFor(state.refreshStockFields());
    EXPECT_EQ(state.stockText(), s("42500.00"));
}

TEST_F(ProfitLossStateTest, AViewBooksTheTypedStockUnlessLockedAndKeepsItsPeriod) {
    seedWorkedBooks(books());
    ProfitLossScreenState state(processReportSources(), kPlsCo);
    QCoro::waitFor(state.start());
    EXPECT_EQ(state.stockText(), s("20000.00"));
    // Starting the screen fills the stock field but computes no report; that waits for a view.
    EXPECT_FALSE(state.result().has_value());

    // Text that is no number is reported in the notice, leaves the note beside the field empty,
    // and ends the view before anything is booked or computed.
    state.setStockText(s("abc"));
    QCoro::waitFor(state.view());
    EXPECT_EQ(state.notice(), uiText("pl_closing_stock_invalid"));
    EXPECT_EQ(state.stockNote(), QString());
    EXPECT_FALSE(state.result().has_value());
    EXPECT_EQ(journals(), 0);

    // A figure too large once said "Closing Stock must be a number" in the notice bar: it says
    // that it is too large, beside the field, and books nothing.
    int refused = 0;
    // Connected after the view of "abc", so the count covers the too-large figure alone.
    QObject::connect(&state, &ProfitLossScreenState::stockRefused, [&refused] { ++refused; });
    state.setStockText(s("99999999999999999999"));
    QCoro::waitFor(state.view());
    EXPECT_EQ(state.stockNote(), s("An amount must stay below Rs. 1,00,00,00,00,000."));
    // The message left by "abc" must be gone, or the user would see two complaints for one field.
    EXPECT_TRUE(state.notice().isEmpty());
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(state.result().has_value());
    EXPECT_EQ(journals(), 0);

    state.setStockText(s("₹ 30,000"));
    QCoro::waitFor(state.view());
    EXPECT_TRUE(state.notice().isEmpty());
    ASSERT_TRUE(state.result().has_value());
    EXPECT_EQ(money::toPaise(state.result()->grossProfit), 3000000);
    // 30,000 + 800.10 - 19,500 = 11,300.10, which is 1,130,010 paise.
    EXPECT_EQ(money::toPaise(state.result()->netProfit), 1130010);
    // The books held 20,000, so a single journal brings them to the typed 30,000.
    EXPECT_EQ(journals(), 1);
    QCoro::waitFor(state.view());
    EXPECT_EQ(journals(), 1) << "the books already hold 30,000";

    // A new period keeps the result and the period it was computed for.
    state.choosePreset(ProfitLossPreset::currentMonth);
    EXPECT_EQ(state.result()->toDate, s("2026-03-31"));
    const auto drill = state.drillDown(PlHeadingKey::sales);
    ASSERT_TRUE(drill);
    // March 2026 ends on the same day as the full year, so the from date is what tells the two
    // periods apart: the new preset would give 1 March.
    EXPECT_EQ(drill->fromDate, s("2025-04-01"));
    EXPECT_EQ(drill->toDate, s("2026-03-31"));
    EXPECT_EQ(state.printInput().periodEnd, s("31/03/2026"));

    // A failure ends loading, shows its message and keeps the last result.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("ledgers")) ? s("database disk image is malformed") : QString();
    });
    state.setStockText(s("30000"));
    QCoro::waitFor(state.view());
    // Lifted before the next steps, which read the ledgers again.
    db_->setFailureHook({});
    EXPECT_FALSE(state.loading());
    EXPECT_TRUE(state.notice().contains(s("malformed"))) << state.notice().toStdString();
    EXPECT_EQ(state.result()->toDate, s("2026-03-31"));

    // The previous year is locked: a view books nothing, whatever the field holds.
    state.choosePreset(ProfitLossPreset::previousFy);
    QCoro::waitFor(state.refreshStockFields());
    ASSERT_TRUE(state.stockLocked());
    QCoro::waitFor(state.view());
    EXPECT_EQ(journals(), 1);
    // A successful view does replace the result, in contrast to the failed one above that kept the
    // earlier one.
    EXPECT_EQ(state.result()->toDate, s("2025-03-31"));

    // Back in the open year, an emptied field books the stock down to 0.
    state.choosePreset(ProfitLossPreset::currentFy);
    // The lock of the previous year has to be lifted first, because a locked field ignores
    // setStockText.
    QCoro::waitFor(state.refreshStockFields());
    state.setStockText(QString());
    QCoro::waitFor(state.view());
    // An empty text reads as 0, so a second journal takes the stock from 30,000 down to nothing.
    EXPECT_EQ(journals(), 2);
    EXPECT_EQ(money::toPaise(state.result()->closingStock), 0);
}

TEST_F(ProfitLossStateTest, TheBlocksListTheWorkedBooksInTheirOrder) {
    seedWorkedBooks(books());
    ProfitLossScreenState state(processReportSources(), kPlsCo);
    QCoro::waitFor(state.start());
    EXPECT_EQ(state.tradingBlock().debit.size(), 0u) << "no result, no rows";
    state.setStockText(s("30000"));
    QCoro::waitFor(state.view());
    const PlScreenBlock trading = state.tradingBlock();
    // 20,000 + 70,000 + 3,000 + 2,000 + 30,000 = 1,25,000, equal to the credits of 30,000 +
    // 95,000, so the block has no difference. The empty direct income heading gets no row on
    // screen, unlike in the PDF.
    EXPECT_EQ(lines(trading.debit),
              (QStringList{s("Opening Stock 20000.00"), s("Purchase 70000.00"),
                           s("Expenses (Direct/Mfg.) 3000.00"), s("Sales Export 2000.00"),
                           s("Gross Profit 30000.00")}));
    EXPECT_EQ(lines(trading.credit), (QStringList{s("Closing Stock 30000.00"), s("Sale 95000.00")}));
    EXPECT_EQ(trading.debit[1].opens, PlHeadingKey::purchase);
    // The export line comes from the flipped side of another heading and is a plain row, so there
    // is no drill-down behind it.
    EXPECT_EQ(trading.debit[3].opens, std::nullopt);
    EXPECT_EQ(trading.debit[4].tint, PlTint::green);
    EXPECT_FALSE(trading.difference.has_value());
    EXPECT_EQ(money::toPaise(trading.total.amount), 12500000);
    const PlScreenBlock pl = state.profitLossBlock();
    EXPECT_EQ(lines(pl.debit), (QStringList{s("Expenses (Indirect/Admn.) 19500.00"),
                                            s("Nett Profit 11300.10")}));
    EXPECT_EQ(lines(pl.credit), (QStringList{s("Gross Profit b/d 30000.00"),
                                             s("Income (Indirect) 800.10")}));
    // 19,500 + 11,300.10 on the debit side and 30,000 + 800.10 on the credit side both give
    // 30,800.10.
    EXPECT_EQ(money::toPaise(pl.total.amount), 3080010);
    EXPECT_EQ(pl.credit[1].opens, PlHeadingKey::indirectIncome);
}

TEST_F(ProfitLossStateTest, EdgeRowsOfTheBlocks) {
    // One set of figures with the rows each side should show. An empty diffPaise means that no
    // difference row is expected.
    struct Case {
        const char* what;
        double opening, closing, purchase, sale, gross;
        std::vector<PLLineItem> directFlipped;
        QStringList debit, credit;
        std::optional<qint64> diffPaise;
    };
    // A gap of 0.004 counts as level and one of 0.01 gives a difference of 1 paisa. In the last
    // case the flipped refund moves to the credit side, where 50 + 0 + 10 meets the gross profit
    // of 60.
    const Case cases[] = {
        {"balanced", 0, 0, 100, 100, 0, {}, {s("Opening Stock 0.00"), s("Purchase 100.00")},
         {s("Closing Stock 0.00"), s("Sale 100.00")}, std::nullopt},
        {"0.004 apart", 0, 0, 100.004, 100, 0, {}, {s("Opening Stock 0.00"), s("Purchase 100.00")},
         {s("Closing Stock 0.00"), s("Sale 100.00")}, std::nullopt},
        {"0.01 apart", 0, 0, 100.01, 100, 0, {}, {s("Opening Stock 0.00"), s("Purchase 100.01")},
         {s("Closing Stock 0.00"), s("Sale 100.00")}, 1},
        {"no purchases, flipped direct expenses", 0, 50, 0, 0, 60,
         {{s("E1"), s("Freight Refund"), 10, false}},
         {s("Opening Stock 0.00"), s("Purchase 0.00"), s("Gross Profit 60.00")},
         {s("Closing Stock 50.00"), s("Sale 0.00"), s("Freight Refund 10.00")}, std::nullopt},
    };
    for (const Case& c : cases) {
        ProfitLossResult r;
        r.fromDate = s("2025-04-01");
        r.toDate = s("2026-03-31");
        r.openingStock = c.opening;
        r.closingStock = c.closing;
        // A figure of 0 becomes a heading without items. Purchase and Sale keep their rows at 0.00
        // even so, while the other empty headings drop out.
        r.purchase = heading("Purchase", c.purchase > 0 ? std::vector<PLLineItem>{{s("P"), s("Purchase"), c.purchase, false}}
                                                        : std::vector<PLLineItem>{});
        r.sales = heading("Sale", c.sale > 0 ? std::vector<PLLineItem>{{s("S"), s("Sales"), c.sale, false}}
                                             : std::vector<PLLineItem>{});
        r.directExpenses = heading("Expenses (Direct/Mfg.)", {}, c.directFlipped);
        r.directIncome = heading("Income (Direct/Opr.)", {});
        r.indirectExpenses = heading("Expenses (Indirect/Admn.)", {});
        r.indirectIncome = heading("Income (Indirect)", {});
        // Taken from the case and not worked out, so a gap between the sides stays visible as a
        // difference instead of being absorbed into a gross profit.
        r.grossProfit = c.gross;
        r.netProfit = c.gross;
        const PlScreenBlock t = ProfitLossScreenState::tradingBlockOf(r);
        EXPECT_EQ(lines(t.debit), c.debit) << c.what;
        EXPECT_EQ(lines(t.credit), c.credit) << c.what;
        EXPECT_EQ(t.difference.has_value(), c.diffPaise.has_value()) << c.what;
        // The check above does not stop the test, so both optionals are tested again before they
        // are read.
        if (c.diffPaise && t.difference) {
            EXPECT_EQ(money::toPaise(t.difference->amount), *c.diffPaise);
        }
        EXPECT_EQ(t.debit[1].opens, PlHeadingKey::purchase) << "purchase opens even at 0";
        const PlScreenBlock pl = ProfitLossScreenState::profitLossBlockOf(r);
        // Without a gross figure to bring down and without indirect lines the second block has no
        // rows at all, not rows of 0.00.
        if (c.gross == 0) {
            EXPECT_TRUE(pl.debit.empty() && pl.credit.empty()) << c.what;
        }
    }
}

TEST(PlGroupDrillDown, ListsTheOwnLinesAndOpensEachByItsKind) {
    PLHeading h = heading("Expenses (Indirect/Admn.)",
                          {{s("DEP"), s("Depreciation on Machinery"), 1500, true},
                           {s("ACC_SALARY"), s("Salary"), 12000, false},
                           {s("ACC_ROUND_OFF"), s("Rounded Off"), 3.4, false}},
                          {{s("X"), s("Refund"), 5, false}});
    // Needs no fixture or database, because the heading and the period are handed in complete. The
    // first line alone has its fourth field set to true; the flipped refund must show up neither
    // in the list nor in the total.
    const PlGroupDrillDownState state(kPlsCo, h, s("2025-04-01"), s("2026-03-31"));
    EXPECT_EQ(state.title(), s("Expenses (Indirect/Admn.)"));
    // 1,500 + 12,000 + 3.40 = 13,503.40; the flipped 5 is left out.
    EXPECT_EQ(state.totalText(), s("Total: 13,503.40"));
    ASSERT_EQ(state.lines().size(), 3u);
    EXPECT_EQ(state.lines().back().nameEn, s("Rounded Off"));
    const auto dep = state.targetOf(0);
    ASSERT_TRUE(dep);
    EXPECT_EQ(dep->kind, PlDrillTarget::Kind::depreciationSchedule);
    const auto salary = state.targetOf(1);
    ASSERT_TRUE(salary);
    EXPECT_EQ(salary->kind, PlDrillTarget::Kind::ledgerStatement);
    EXPECT_EQ(salary->accountCode, s("ACC_SALARY"));
    EXPECT_EQ(salary->accountName, s("Salary"));
    EXPECT_EQ(salary->fromDate, s("2025-04-01"));
    EXPECT_EQ(salary->toDate, s("2026-03-31"));
    // The rounding line is listed and counted in the total, yet there is nothing to open behind
    // it.
    EXPECT_FALSE(state.opensSomething(2));
    // There are three lines, so index 3 is past the end and yields no target instead of reaching
    // the flipped line.
    EXPECT_FALSE(state.targetOf(3));

    const PlGroupDrillDownState empty(kPlsCo, heading("Purchase", {}), s("2025-04-01"), s("2026-03-31"));
    EXPECT_EQ(empty.totalText(), s("Total: 0.00"));
    EXPECT_TRUE(empty.lines().empty());
}

TEST_F(ProfitLossStateTest, ALossStandsOnTheCreditSideAndIsBroughtDownToTheDebit) {
    // An opening stock of 50,000 turns the simple books into a loss: the credits of 15,000 +
    // 80,000 = 95,000 fall 15,000 short of the debits of 1,10,000.
    seedSimpleBooks(books(), 50000);
    ProfitLossScreenState state(processReportSources(), kPlsCo);
    QCoro::waitFor(state.start());
    state.setStockText(s("15000"));
    QCoro::waitFor(state.view());
    ASSERT_TRUE(state.result());
    const PlScreenBlock trading = state.tradingBlock();
    EXPECT_EQ(lines(trading.credit), (QStringList{s("Closing Stock 15000.00"), s("Sale 80000.00"),
                                                  s("Gross Loss 15000.00")}));
    EXPECT_EQ(trading.credit.back().tint, PlTint::red);
    // The loss row closes the gap, 95,000 + 15,000 = 1,10,000, so the total is 11,000,000 paise.
    EXPECT_EQ(money::toPaise(trading.total.amount), 11000000);
    const PlScreenBlock pl = state.profitLossBlock();
    EXPECT_EQ(lines(pl.debit), QStringList{s("Gross Loss b/d 15000.00")});
    // The loss brought down is an ordinary row here, not set in bold.
    EXPECT_FALSE(pl.debit[0].bold);
    // There are no indirect figures, so the gross loss passes through unchanged as the nett loss,
    // and the block totals 15,000 on both sides.
    EXPECT_EQ(lines(pl.credit), QStringList{s("Nett Loss 15000.00")});
    EXPECT_EQ(money::toPaise(pl.total.amount), 1500000);
}
