// The transactions dashboard: its six figures read from a company database, their formats and
// notices, the fallbacks of a failing database, and the card as it follows flags and returns.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "fakes/dashboard_company.h"
#include "fakes/debug_capture.h"
#include "fakes/desktop_sources.h"
#include "fakes/pictures_only.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "reports/reports_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "screens/desktop/welcome/desktop_welcome_page.h"
#include "screens/desktop/welcome/transactions_screen.h"
#include "screens/desktop/welcome/transactions_state.h"
#include "screens/desktop/welcome/welcome_screen.h"
#include "screens/shell/my_app.h"
#include "services/config/deployment_settings.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/app_data_store.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Narrow literals here hold UTF-8, rupee signs and Hindi among them, so they are decoded as UTF-8
// before any comparison with a label's text.
QString dt(const char* s) {
    return QString::fromUtf8(s);
}

using State = TransactionsState;

// Runs the event loop for up to five seconds until the state reports all its figures loaded. A
// timeout fails the test but leaves only this helper, so the lines after the call still run.
void waitLoaded(const State& state) {
    ASSERT_TRUE(QTest::qWaitFor([&]() { return state.allLoaded(); }, 5000));
}

// Collects the non-empty texts of the labels with this object name, at any depth under root, in
// the order findChildren gives them. Callers compare whole lists, so a changed order of cells
// fails as well as a changed text. Visibility is not looked at: a hidden label counts too.
QStringList texts(const QWidget* root, const char* objectName) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>(dt(objectName)))
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Matches the whole text of a label exactly, so a sentence split over two labels or with one more
// space is not found. A hidden label also counts as shown.
bool shows(const QWidget* root, const QString& text) {
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

// Writes the column directly and takes any value, which lets a test store text that is not JSON at
// all.
void snapshot(DashboardCompany& c, qint64 bill, const QVariant& json) {
    c.db().execute(dt("UPDATE invoice_master SET party_snapshot_json = ? WHERE id = ?"),
                   {json, bill});
}

// A TDS journal of the party against a bill: DEBIT the party, CREDIT the TDS ledger.
void tdsJournal(DashboardCompany& c, qint64 bill, double amount, const char* date,
                bool cancelled = false) {
    // The two lines carry the same amount on opposite sides, so the journal balances. The bill's
    // id goes into tdsAgainstInvoice, which ties the tax to that one bill.
    c.books().journal({.no = dt("TDS"),
                       .date = dt(date),
                       .lines = {{dt("ACC_ASHA"), dt("DEBIT"), amount},
                                 {dt("ACC_TDS_JOB_WORK"), dt("CREDIT"), amount}},
                       .cancelled = cancelled,
                       .tdsAgainstInvoice = bill});
}

// The TDS, GST, year and language notifiers outlive a single test, and several tests here change
// them. Resetting them after each one keeps a Hindi language or a raised TDS flag from leaking
// into the next test.
class Dashboard : public ::testing::Test {
  protected:
    void TearDown() override {
        resetAppNotifiersForTests();
        AppLanguageNotifier::resetForTests();
    }
};

}  // namespace

TEST_F(Dashboard, RecentKeepsTodaysVouchersOfEachTypeThenTheLatestEarlierOne) {
    DashboardCompany c;
    const qint64 s1 = c.bill("SALE", "S-1", "2026-03-05", 100);
    const qint64 s2 = c.bill("SALE", "S-2", "2026-03-05", 200);
    // The empty last argument leaves this bill without a party ledger, so once its snapshot has no
    // usable name there is nothing to fall back on.
    const qint64 s3 = c.bill("SALE", "S-3", "2026-03-05", 300, 0, "");
    // S-0 is the latest sale before today and has to appear; S-00 is older still and has to be
    // left out. S-X is dated today but cancelled, so it must not show either.
    c.bill("SALE", "S-0", "2026-03-01", 50);
    c.bill("SALE", "S-00", "2026-02-20", 40);
    c.bill("SALE", "S-X", "2026-03-05", 999, 0, "ACC_ASHA", true);
    c.bill("PURCHASE", "P-1", "2026-03-01", 70, 0, "ACC_BALAJI");
    c.bill("PURCHASE", "P-2", "2026-03-02", 80, 0, "ACC_BALAJI");
    c.books().payment({.type = dt("RECEIPT"),
                       .no = dt("R-1"),
                       .date = dt("2026-03-04"),
                       .party = dt("ACC_ASHA"),
                       .total = 12345.5});
    // The journal and the contra are dated today like the sales, yet the test expects three groups
    // only: neither type gets one.
    c.books().journal({.no = dt("J-1"),
                       .date = dt("2026-03-05"),
                       .lines = {{dt("ACC_CASH"), dt("DEBIT"), 5}, {dt("ACC_ASHA"), dt("CREDIT"), 5}}});
    c.books().contra(dt("C-1"), dt("2026-03-05"), dt("ACC_CASH"), dt("ACC_CASH"), 5);
    // Three snapshots for the three ways to a name: a usable one, text that does not parse, and
    // valid JSON whose name is empty.
    snapshot(c, s1, dt(R"j({"name": "Asha (snapshot)"})j"));
    snapshot(c, s2, dt("not json"));
    snapshot(c, s3, dt(R"({"name": ""})"));

    const auto groups = State::fetchRecentTransactions(c.db(), c.id(), QDate(2026, 3, 5));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].voucherType, dt("SALE"));
    QStringList numbers, parties;
    for (const RecentVoucher& v : groups[0].rows) {
        numbers << v.voucherNo;
        parties << v.partyName;
    }
    // Vouchers of the same day come with the last entered first, S-3 before S-1, and the single
    // earlier one closes the list.
    EXPECT_EQ(numbers, QStringList({dt("S-3"), dt("S-2"), dt("S-1"), dt("S-0")}));
    EXPECT_EQ(parties,
              QStringList({QString(), dt("Asha Traders"), dt("Asha (snapshot)"), dt("Asha Traders")}))
        << "snapshot name, else the ledger's (also for text that is not JSON), else none";
    EXPECT_EQ(groups[1].voucherType, dt("PURCHASE"));
    ASSERT_EQ(groups[1].rows.size(), 1u) << "no purchase today: the latest earlier one";
    EXPECT_EQ(groups[1].rows[0].voucherNo, dt("P-2"));
    EXPECT_EQ(groups[2].voucherType, dt("RECEIPT"));
    EXPECT_EQ(groups[2].rows[0].partyName, dt("Asha Traders"));
    // The recent list shows whole rupees: 12345.50 is rounded up to 12346 and carries no digit
    // grouping.
    EXPECT_EQ(State::formatRecentAmount(groups[2].rows[0].amount), dt("₹12346"));
}

TEST_F(Dashboard, WeekCountsFromSevenDaysBackAndPendingIsWhatSaleBillsStillOwe) {
    DashboardCompany c;
    // The dates sit on both sides of the edge. With today at 5 March 2026, seven days back is 26
    // February, so S-1 is just inside and S-3, a day older, just outside. S-2 lies in the future
    // and still counts.
    c.bill("SALE", "S-1", "2026-02-26", 1000);
    c.bill("SALE", "S-2", "2026-03-09", 2000);
    c.bill("SALE", "S-3", "2026-02-25", 4000);
    c.bill("SALE", "S-X", "2026-03-01", 8000, 0, "ACC_ASHA", true);
    c.bill("PURCHASE", "P-1", "2026-02-26", 500, 0, "ACC_BALAJI");
    c.bill("PURCHASE", "P-2", "2026-02-25", 700, 0, "ACC_BALAJI");

    WeekSummary week = State::fetchWeekSummary(c.db(), c.id(), Clock::now());
    // Sales are 1000 + 2000 = 3000 rupees, or 300000 paise. Comparing in paise keeps
    // floating-point noise out of the check.
    EXPECT_EQ(money::toPaise(week.sales), 300000) << "26 Feb and a later date count, 25 Feb not";
    EXPECT_EQ(money::toPaise(week.purchase), 50000);
    // Pending has no date limit, so S-3 joins in: 1000 + 2000 + 4000 = 7000 rupees. The cancelled
    // S-X stays out.
    EXPECT_EQ(money::toPaise(week.pending), 700000) << "nothing received: the sum of the sales";

    // An old bill, outside the week, that is partly settled in two ways. Of its 10000 rupees, the
    // receipt clears 4000 and the TDS journal 100, which leaves 5900.
    const qint64 big = c.bill("SALE", "S-4", "2026-01-10", 10000, 0, "ACC_BALAJI");
    const qint64 receipt = c.books().payment({.type = dt("RECEIPT"),
                                              .no = dt("R-1"),
                                              .date = dt("2026-02-01"),
                                              .party = dt("ACC_BALAJI"),
                                              .total = 4000});
    c.books().clearance(receipt, dt("AGAINST_INVOICE"), dt("against_invoice_id"), big, 4000);
    const qint64 cancelled = c.books().payment({.type = dt("RECEIPT"),
                                                .no = dt("R-2"),
                                                .date = dt("2026-02-02"),
                                                .party = dt("ACC_BALAJI"),
                                                .total = 1000,
                                                .cancelled = true});
    // The cancelled receipt has a clearance row against the bill like the live one, so this 1000
    // must be left out because of the receipt's own state.
    c.books().clearance(cancelled, dt("AGAINST_INVOICE"), dt("against_invoice_id"), big, 1000);
    c.books().journal(
        {.no = dt("TDS-1"),
         .date = dt("2026-02-01"),
         .lines = {{dt("ACC_BALAJI"), dt("DEBIT"), 100}, {dt("ACC_TDS_JOB_WORK"), dt("CREDIT"), 100}},
         .tdsAgainstInvoice = big});
    // More received than the bill asks never makes the pending figure smaller.
    const qint64 over = c.bill("SALE", "S-5", "2026-01-11", 300);
    const qint64 r3 = c.books().payment({.type = dt("RECEIPT"),
                                         .no = dt("R-3"),
                                         .date = dt("2026-02-01"),
                                         .party = dt("ACC_ASHA"),
                                         .total = 500});
    // 500 is cleared against a bill of 300. The bill adds 0 to pending, not -200, which would eat
    // into what other bills owe.
    c.books().clearance(r3, dt("AGAINST_INVOICE"), dt("against_invoice_id"), over, 500);
    tdsJournal(c, over, 10, "2026-02-01", true);

    week = State::fetchWeekSummary(c.db(), c.id(), Clock::now());
    // The first 7000 rupees are untouched, the old bill adds 5900 and the overpaid one nothing:
    // 12900 in all.
    EXPECT_EQ(money::toPaise(week.pending), 700000 + 590000);
    EXPECT_EQ(State::formatIndianAmount(5900, AppLanguage::english), dt("₹6k"));

    // Works out the same figure by another road: the bill-wise items of both parties used above,
    // sale bills only, each balance turned into paise before it is added.
    qint64 billWise = 0;
    for (const char* party : {"ACC_ASHA", "ACC_BALAJI"})
        for (const QVariantMap& item :
             VoucherDbHelper::getBillWiseItems(dt(party), c.id(), dt("RECEIPT")))
            if (item.value(dt("v_type")).toString() == dt("SALE"))
                billWise += money::toPaise(item.value(dt("balance_due")).toDouble());
    EXPECT_EQ(money::toPaise(week.pending), billWise) << "the bill-wise rule, not a copy of it";
}

TEST_F(Dashboard, MonthGstIsSalesLessReturnsAgainstPurchasesLessReturns) {
    DashboardCompany c;
    // The bill's fifth argument is the tax within its total. Output is 1000 on the sale less 200
    // on the credit note, 800; input is 1500 on the purchase.
    c.bill("SALE", "S-1", "2026-03-01", 11000, 1000);
    // The last day of March, later than the date asked about, still belongs to the month. The
    // bills of 28 February and 1 April mark the two edges from outside.
    c.bill("CREDIT_NOTE", "CN-1", "2026-03-31", 2200, 200);
    c.bill("PURCHASE", "P-1", "2026-03-04", 16500, 1500, "ACC_BALAJI");
    c.bill("SALE", "S-0", "2026-02-28", 3300, 300);
    c.bill("SALE", "S-2", "2026-04-01", 3300, 300);
    c.bill("SALE", "S-X", "2026-03-02", 550, 50, "ACC_ASHA", true);

    const GstMonthSummary gst = State::fetchGstSummary(c.db(), c.id(), QDate(2026, 3, 5));
    EXPECT_EQ(State::formatGstAmount(gst.gstOutput), dt("₹800.00"));
    EXPECT_EQ(State::formatGstAmount(gst.gstInput), dt("₹1,500.00"));
    // Output 800 less input 1500 is -700. The negative balance is a credit to carry forward, and
    // the amount is shown without its sign.
    EXPECT_FALSE(State::gstPayable(gst)) << "ITC Carry-forward";
    EXPECT_EQ(State::formatGstAmount(std::abs(gst.gstBalance)), dt("₹700.00"));
    // A balance of exactly zero is on the payable side, which is why a company with no vouchers
    // gets the payable heading.
    EXPECT_TRUE(State::gstPayable(GstMonthSummary{}));
}

TEST_F(Dashboard, TdsListsLedgersWithHalfARupeeOrMoreAndTotalsMoreThanOne) {
    DashboardCompany c;
    int number = 0;
    // Posts the amount to the given ledger and the opposite side to the party, so each journal
    // balances whichever side is asked for.
    auto journal = [&](const char* account, const char* side, double amount, const char* date) {
        const bool credit = QByteArray(side) == "CREDIT";
        c.books().journal({.no = dt("J-") + QString::number(++number),
                           .date = dt(date),
                           .lines = {{dt(account), dt(side), amount},
                                     {dt("ACC_ASHA"), credit ? dt("DEBIT") : dt("CREDIT"), amount}}});
    };
    journal("ACC_TDS_JOB_WORK", "CREDIT", 12345, "2026-03-01");
    journal("ACC_TDS_JOB_WORK", "CREDIT", 999, "2026-03-06");  // after today
    journal("ACC_TDS_RENT", "DEBIT", 500, "2025-12-01");
    // 40 paise on either side is under the half-rupee limit, so neither the credit nor the debit
    // makes a line. The receivable ledger below is left out despite its 1000 rupees.
    journal("ACC_TDS_INTEREST", "CREDIT", 0.40, "2026-03-01");
    journal("ACC_TDS_SALARY", "DEBIT", 0.40, "2026-03-01");
    journal("ACC_TDS_RECEIVABLE", "DEBIT", 1000, "2026-03-01");

    const auto lines = State::fetchTdsPending(c.db(), c.id(), QDate(2026, 3, 5));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, dt("TDS on Job Work"));
    EXPECT_EQ(State::tdsAmountText(lines[0].second), dt("₹12,345.00"));
    EXPECT_EQ(lines[1].first, dt("TDS on Rent"));
    EXPECT_EQ(State::tdsAmountText(lines[1].second), dt("₹500.00 Dr"));
    // Balances are signed, credit as plus and debit as minus, so the total is 12345 - 500 = 11845
    // and not the sum of the two printed amounts.
    EXPECT_EQ(State::tdsAmountText(State::tdsTotal(lines)), dt("₹11,845.00"));

    isTdsApplicableNotifier().setValue(true);
    {
        // The inner block destroys this screen before the books change. The third amount in its
        // list is the total line, present because two ledgers are listed.
        TransactionsScreen screen(processDesktopSources(), c.id(), true);
        waitLoaded(screen.state());
        EXPECT_EQ(texts(&screen, "tdsAmount"),
                  QStringList({dt("₹12,345.00"), dt("₹500.00 Dr"), dt("₹11,845.00")}));
        EXPECT_TRUE(shows(&screen, dt("Total")));
    }
    // This credit brings the rent ledger from 500 Dr to zero, under the limit, so one ledger
    // remains and a total would only repeat it.
    journal("ACC_TDS_RENT", "CREDIT", 500, "2026-03-01");
    TransactionsScreen screen(processDesktopSources(), c.id(), true);
    waitLoaded(screen.state());
    EXPECT_EQ(texts(&screen, "tdsAmount"), QStringList{dt("₹12,345.00")})
        << "one ledger: no total line";
}

TEST_F(Dashboard, ACompanyWithoutVouchersShowsZerosAndItsHints) {
    DashboardCompany c;
    // The TDS block exists only while this flag is on, so without it the hint about no TDS checked
    // at the end would have no place to appear.
    isTdsApplicableNotifier().setValue(true);
    TransactionsScreen screen(processDesktopSources(), c.id(), true);
    waitLoaded(screen.state());
    EXPECT_TRUE(shows(&screen, dt("No recent transactions found.")));
    // With both figures at zero the sales and purchase bars keep their smallest height of 4 pixels
    // and do not vanish.
    for (const QFrame* bar : screen.findChildren<QFrame*>(dt("summaryBar")))
        EXPECT_EQ(bar->height(), 4);
    EXPECT_EQ(screen.findChildren<QFrame*>(dt("summaryBar")).size(), 2);
    EXPECT_EQ(texts(&screen, "summaryChip"),
              QStringList({dt("Sales: ₹0"), dt("Purchases: ₹0"), dt("Pending Payments: ₹0")}));
    EXPECT_EQ(texts(&screen, "gstValue"),
              QStringList({dt("₹0.00"), dt("₹0.00"), dt("₹0.00"), dt("Not yet")}));
    EXPECT_TRUE(shows(&screen, dt("GST Payable")));
    EXPECT_TRUE(shows(&screen, dt("No TDS payable")));
}

TEST_F(Dashboard, TheLastGstr1CellShowsTheCompanysOwnRecordWhenBothTextsAreStored) {
    DashboardCompany c;
    PreferenceStore& prefs = PreferenceStore::instance();
    EXPECT_FALSE(State::fetchLastGstr1Info(prefs, c.id()));
    // Another company's file, and the global keys nothing reads any more, are not this one's.
    prefs.setString(dt("OVCOMP002_last_gstr1_json_date"), dt("2026-02-10"));
    prefs.setString(dt("OVCOMP002_last_gstr1_json_month"), dt("012026"));
    prefs.setString(dt("last_gstr1_json_date"), dt("2026-02-10"));
    prefs.setString(dt("last_gstr1_json_month"), dt("012026"));
    EXPECT_FALSE(State::fetchLastGstr1Info(prefs, c.id()));
    // Both texts must be stored under the company's id before there is a record; a date alone
    // still gives nothing.
    prefs.setString(c.id() + dt("_last_gstr1_json_date"), dt("2026-03-04"));
    EXPECT_FALSE(State::fetchLastGstr1Info(prefs, c.id())) << "the month is missing";
    prefs.setString(c.id() + dt("_last_gstr1_json_month"), dt("022026"));
    const auto info = State::fetchLastGstr1Info(prefs, c.id());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->date, dt("2026-03-04"));
    EXPECT_EQ(info->month, dt("022026"));
    // Both stored forms are rearranged for reading: 2026-03-04 becomes 04-03-2026 and 022026
    // becomes 02-2026. Text that fits neither form, as in the next check, is passed through as it
    // is.
    EXPECT_EQ(State::lastGstr1Text(*info), dt("04-03-2026 for 02-2026"));
    EXPECT_EQ(State::lastGstr1Text({dt("soon"), dt("Feb")}), dt("soon for Feb"));

    TransactionsScreen screen(processDesktopSources(), c.id(), true);
    waitLoaded(screen.state());
    EXPECT_EQ(texts(&screen, "gstValue").back(), dt("04-03-2026 for 02-2026"));
}

// In the short form 250000 is 2.5 lakh, while 12400 drops to 12k and 950 stays whole. 99960 is
// below one lakh, so it remains in thousands and rounds up to 100k, not to 1 Lac.
TEST(DashboardFormats, AmountsInFullShortAndRecentForms) {
    struct Case {
        double amount;
        AppLanguage language;
        const char* shortText;
    } cases[] = {
        {250000, AppLanguage::english, "₹2.5 Lac"}, {250000, AppLanguage::hindi, "₹2.5 लाख"},
        {12400, AppLanguage::english, "₹12k"},      {950, AppLanguage::english, "₹950"},
        {99960, AppLanguage::english, "₹100k"},     {0, AppLanguage::english, "₹0"}};
    for (const Case& c : cases)
        EXPECT_EQ(State::formatIndianAmount(c.amount, c.language), dt(c.shortText)) << c.amount;
    EXPECT_EQ(State::formatGstAmount(1234567.5), dt("₹12,34,567.50"));
    EXPECT_EQ(State::formatGstAmount(-1234), dt("₹-1,234.00"));
    EXPECT_EQ(State::formatRecentAmount(12345.5), dt("₹12346"));
    // The largest figure of the week, 1000, sets the scale and gets 90 pixels. 250 gives 22.5,
    // rounded to 23, and 1 gives 0.09, raised to the minimum of 4.
    const WeekSummary week{1000, 250, 0};
    EXPECT_EQ(State::barHeight(1000, week), 90);
    EXPECT_EQ(State::barHeight(1, week), 4);
    EXPECT_EQ(State::barHeight(250, week), 23);
}

TEST_F(Dashboard, LockNoticesNameTheMonthAndTheYearAboutToLock) {
    struct Case {
        QDate today;
        bool year2025;
        const char* month;  // null: no GSTR-1 notice
        // The month's notice runs up to and including the 11th, so 11 and 12 March sit on either
        // side of its end. In January it must step back into the previous year, to Dec-2025.
        std::optional<int> fy;
    } cases[] = {{QDate(2026, 1, 5), false, "Dec-2025", std::nullopt},
                 {QDate(2026, 3, 11), true, "Feb-2026", std::nullopt},
                 {QDate(2026, 3, 12), true, nullptr, std::nullopt},
                 {QDate(2026, 8, 15), true, nullptr, 2025},
                 {QDate(2026, 8, 15), false, nullptr, std::nullopt},
                 {QDate(2026, 10, 5), true, "Sep-2026", std::nullopt}};
    for (const Case& k : cases) {
        // gstr1NoticeMonth is handed no date, so the moment given to the company here is what
        // makes each case's today. A new company per case also keeps the 2025 year from staying on
        // in the cases without it.
        DashboardCompany c(QDateTime(k.today, QTime(10, 0)));
        if (k.year2025) c.books().year(2025, true);
        const std::optional<QString> month = State::gstr1NoticeMonth();
        EXPECT_EQ(month.value_or(QString()), k.month ? dt(k.month) : QString())
            << k.today.toString().toStdString();
        TransactionsScreen screen(processDesktopSources(), c.id(), true);
        waitLoaded(screen.state());
        EXPECT_EQ(screen.state().fyLockNotice(), k.fy) << k.today.toString().toStdString();
        // The sentence must be on the card exactly when the case expects a year, so a notice shown
        // out of season fails too.
        EXPECT_EQ(shows(&screen, dt("Data for F.Y. 2025-26 will be locked on 30 September at "
                                   "23:59:59 hrs.")),
                  k.fy.has_value());
        if (k.month) {
            EXPECT_TRUE(shows(&screen, dt("Sale & Sales Return entries of ") + dt(k.month) +
                                           dt(" will be locked on 11th at 23:59:59 hrs.")));
        }
    }
}

TEST_F(Dashboard, AFailingDatabaseGivesEveryFallbackWithItsDebugLine) {
    DashboardCompany c;
    c.bill("SALE", "S-1", "2026-03-05", 100);
    c.books().year(2025, true);
    // The company above holds a sale and a year, but the state reads through this other, already
    // closed database. The empty results below therefore come from the fallbacks and not from
    // empty books.
    auto closed = DatabaseHelper::instance().openDatabase(QStringLiteral(":memory:"));
    closed->close();
    // The capture has to be in place before refresh, or the debug lines of the failing reads would
    // go by unseen.
    DebugCapture capture;
    OneDatabaseBooks books(closed);
    DesktopSources sources = processDesktopSources();
    // Only the books are swapped in this copy of the sources. The state works through the pointer,
    // so books is declared first and outlives it.
    sources.books = &books;
    State state(sources, c.id());
    state.refresh();
    // A failed read still counts as loaded; otherwise this wait would run into its time limit.
    waitLoaded(state);
    EXPECT_TRUE(state.recent()->empty());
    EXPECT_EQ(money::toPaise(state.week()->sales + state.week()->pending), 0);
    EXPECT_EQ(money::toPaise(state.gst()->gstOutput), 0);
    EXPECT_TRUE(state.tds()->empty());
    EXPECT_FALSE(state.fyLockNotice());
    for (const char* prefix :
         {"Error fetching recent transactions: ", "Error fetching week summary: ",
          "Error fetching GST/E-Way summary: ", "Error fetching TDS pending: "})
        EXPECT_TRUE(capture.has(dt(prefix))) << prefix;
    EXPECT_EQ(capture.lines().size(), 4) << "the year notice stays silent";

    // Results of a state that went are dropped.
    auto* gone = new State(processDesktopSources(), c.id());
    gone->refresh();
    delete gone;
    QTest::qWait(10);
}

TEST_F(Dashboard, TheCardFollowsTheFlagsAndReloadsOnlyWhenAPushedScreenCloses) {
    DashboardCompany c;
    c.bill("SALE", "S-1", "2026-03-05", 100);
    isGstApplicableNotifier().setValue(false);
    NavigatorStack nav;
    auto* screen = new TransactionsScreen(processDesktopSources(), c.id(), false);
    nav.push(screen);
    nav.resize(900, 900);
    nav.show();
    waitLoaded(screen->state());
    // The two flags work differently: the GST section is built and hidden when its flag is off,
    // while the TDS panel does not exist at all.
    EXPECT_TRUE(screen->findChild<QWidget*>(dt("gstSection"))->isHidden());
    EXPECT_EQ(screen->tdsPanel(), nullptr);
    EXPECT_EQ(screen->state().refreshCount(), 1);

    isTdsApplicableNotifier().setValue(true);
    // No event loop runs between setting the flag and this check, so the panel has to be built
    // within setValue itself.
    ASSERT_NE(screen->tdsPanel(), nullptr) << "the block follows the flag without a reload";
    EXPECT_EQ(screen->state().refreshCount(), 1);

    AppLanguageNotifier::instance().setValue(AppLanguage::hindi);
    MyApp::rebuildTexts();
    EXPECT_EQ(screen->state().refreshCount(), 1) << "a language change only redraws";
    // The Hindi word for a sale beside the old voucher number shows that the loaded data was kept
    // and only its labels were written again.
    EXPECT_TRUE(shows(screen, dt("बिक्री • S-1")));

    // The click opens the report above the dashboard, and closing it is what asks for the second
    // load. That load may start a little later, hence the wait for the count, and then for its
    // figures, so the test does not end halfway through.
    QTest::mouseClick(screen->tdsPanel(), Qt::LeftButton);
    auto* report = dynamic_cast<TdsReportScreen*>(nav.top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->companyId(), c.id());
    nav.pop();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen->state().refreshCount() == 2; }, 2000));
    waitLoaded(screen->state());
}

// Saves the welcome pages, the dashboard and the hub as PNG files under <build>/screenshots for
// a reviewer to look at: the smallest window (its content area beside the shell's panel) and a
// maximised full-HD one.
TEST_F(Dashboard, Screenshots) {
    ORVANTA_PICTURES_ONLY();
    DashboardCompany c;
    c.books().year(2025, true);
    c.bill("SALE", "S-101", "2026-03-05", 11800, 1800);
    // The tax is 18 percent contained in the total, as in the other bills here: 250000 x 18 / 118
    // = 38135.59.
    c.bill("SALE", "S-102", "2026-03-05", 250000, 38135.59);
    c.bill("SALE", "S-099", "2026-03-02", 5900, 900);
    c.bill("PURCHASE", "P-45", "2026-03-03", 23600, 3600, "ACC_BALAJI");
    c.books().payment({.type = dt("RECEIPT"),
                       .no = dt("R-12"),
                       .date = dt("2026-03-04"),
                       .party = dt("ACC_ASHA"),
                       .total = 5000});
    c.books().journal({.no = dt("J-1"),
                       .date = dt("2026-03-01"),
                       .lines = {{dt("ACC_TDS_JOB_WORK"), dt("CREDIT"), 1240},
                                 {dt("ACC_BALAJI"), dt("DEBIT"), 1240}}});
    isTdsApplicableNotifier().setValue(true);
    AppDataStore::setAssetsFolder(qEnvironmentVariable("ORVANTA_SOURCE_DIR"));  // the logos
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    // Showing the widget and running the event loop a few times lets layout and queued repaints
    // settle before the picture is taken. A file that cannot be written fails the test.
    auto save = [&](QWidget& w, const QSize& size, const char* name) {
        w.resize(size);
        w.show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(dt(name))));
    };
    // The content sizes take 340 pixels off the window's width for the shell's panel: 1100 - 340 =
    // 760 and 1920 - 340 = 1580, the widths in the file names.
    const QSize content(1100 - 340, 680), contentMax(1920 - 340, 1040), small(1100, 680),
        max(1920, 1040);
    {
        DesktopWelcomePage none(nullptr, nullptr, DeploymentSettings::instance().maker);
        save(none, content, "welcome_page_none_760x680.png");
        save(none, contentMax, "welcome_page_none_1580x1040.png");
    }
    auto record = std::make_shared<const OpenCompanyInfo>(OpenCompanyInfo{
        c.id(), dt("Shree Ganesh Traders"), dt("ABCDE1234F"), dt("Ravi Kumar"), dt("admin")});
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        // The language is set before the widgets are built, so they take their texts in it from
        // the start.
        AppLanguageNotifier::instance().setValue(language);
        auto* dashboard = new TransactionsScreen(processDesktopSources(), c.id(), true);
        DesktopWelcomePage page(record, dashboard, DeploymentSettings::instance().maker);
        // Without this wait the picture could show a dashboard whose figures are not there yet.
        waitLoaded(dashboard->state());
        const bool en = language == AppLanguage::english;
        save(
            page, content,
            en ? "welcome_page_dashboard_en_760x680.png" : "welcome_page_dashboard_hi_760x680.png");
        save(page, contentMax,
             en ? "welcome_page_dashboard_en_1580x1040.png"
                : "welcome_page_dashboard_hi_1580x1040.png");
        ReportsScreen hub(DeploymentSettings::instance().maker, c.id());
        save(hub, small, en ? "reports_hub_en_1100x680.png" : "reports_hub_hi_1100x680.png");
    }
    AppLanguageNotifier::instance().setValue(AppLanguage::english);
    {
        TransactionsScreen full(processDesktopSources(), c.id(), false);
        waitLoaded(full.state());
        save(full, small, "dashboard_full_1100x680.png");
        save(full, max, "dashboard_full_1920x1040.png");
    }
    // WelcomeScreen is given no company as an argument, so the active company and year are put in
    // place before it is built.
    PreferenceStore::instance().setString(dt("active_company_id"), c.id());
    PreferenceStore::instance().setString(dt("active_company_name"), dt("Shree Ganesh Traders"));
    activeFYStartYearNotifier().setValue(2025);
    WelcomeScreen welcome(processDesktopSources());
    save(welcome, small, "welcome_screen_1100x680.png");
    save(welcome, max, "welcome_screen_1920x1040.png");
}
