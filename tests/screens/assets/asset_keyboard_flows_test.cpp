// The fixed-asset screens in the program's real window, keys pressed wherever the focus is:
// each opened from the Transactions menu, walked with Tab, saved with F2 (or run with Enter),
// and left with Esc back to the shell's keys.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/qstring_print.h"
#include "fakes/report_table_cells.h"
#include "fakes/utf8_text.h"
#include "screens/app_test_fixture.h"
#include "screens/assets/buy_asset_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/sell_asset_screen.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/reports/ledger_report_helper.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

// Runs keyboard scripts for buying, selling and depreciating fixed assets through the shell
// window. Each script is a list of steps holding a key, the focus name expected after it and
// sometimes a check; the harness plays it in order. The menu part comes from a shared helper and
// the screen part is appended to it. Results are read from the open page or straight from the
// company's database, and the scripts end back in the shell. The sale builds on the purchase saved
// before it in the same test.
class AssetKeyFlows : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        SqliteDatabase& db = company_->db();
        db.execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
                     "nature, under_group_code) VALUES (?, 'GRP_PLANT', 'Plant', 'Plant', "
                     "'ASSET', 'GRP_FIXED_ASSETS')"),
                   {company_->id()});
        company_->books().ledger(s("BANK1"), s("State Bank"), s("GRP_BANK_ACCOUNTS"));
        // Generator has an opening value of 85,000 and a purchase date; Lathe Machine has neither,
        // and its empty date is stored as NULL. Both openings are written as doubles because the
        // two tuples must have the same type to share one list.
        for (const auto& [code, name, opening, bought] :
             {std::tuple{"GEN", "Generator", 85000.0, "2025-03-31"},
              std::tuple{"LATHE", "Lathe Machine", 0.0, ""}})
            db.execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                         "group_code, opening_balance, asset_code, block_id, depreciation_rate, "
                         "purchase_date) VALUES (?, ?, ?, ?, 'GRP_PLANT', ?, 'PM', 'PM15', 15, ?)"),
                       {company_->id(), s(code), s(name), s(name), opening,
                        *bought ? QVariant(s(bought)) : QVariant()});
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), s("Shree Traders"));
    }
    void TearDown() override {
        // The shell goes before the company it has open, and both go before the base fixture
        // resets the services. Leaving this to the member destructors would be too late, since
        // they run after TearDown.
        h_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }
    // The Transactions menu opened with the pointer, down to the fixed-asset branch and into
    // its `leaf` (0 buy, 1 sell, 2 schedule; Right opens the branch on itself), ending on `focus`.
    std::vector<Step> openLeaf(int leaf, const char* focus) {
        // The click happens as soon as this helper is called, while the keys wait for the returned
        // steps to be run. Call it right before running them, with the shell in front.
        QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::transactions),
                          Qt::LeftButton);
        HomeShellHarness::settle();
        // Focus stays on the menu while its entries are walked, so the name read here is the
        // expected focus until Return opens the page.
        const std::string menu = HomeShellHarness::focusName().toStdString();
        std::vector<Step> steps{{"End", menu}, {"Right", menu}};
        // One Down more than the leaf number, because the highlight starts on the branch itself:
        // leaf 0 takes one Down, leaf 2 takes three.
        for (int i = 0; i <= leaf; ++i) steps.push_back({"Down", menu});
        steps.push_back({"Return", focus});
        return steps;
    }
    // Gives null when the page on top is of another type, which also makes it a check of which
    // page is open.
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }
    // The result is dereferenced at once, so pass queries that return a row, as COUNT(*) does even
    // when nothing matches.
    qint64 count(const char* sql) { return company_->db().scalar(s(sql))->toLongLong(); }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

TEST_F(AssetKeyFlows, ABuyIsTypedAndSavedWithF2AndTheSaleThenShowsItsBookValue) {
    std::vector<Step> steps = openLeaf(0, "buyAsset");
    // Typing L picks Lathe Machine, index 1 after Generator. Down in the credit field then picks
    // index 0.
    const std::vector<Step> buy{
        {"\"L\"", "buyAsset",
         [&] { EXPECT_EQ(top<BuyAssetScreen>()->state().selectedAsset(), 1); }},
        {"Tab*buyAmount", "buyAmount"},
        {"\"100000\"", "buyAmount"},
        {"Tab*buyCredit", "buyCredit"},
        {"Down", "buyCredit",
         [&] { EXPECT_EQ(top<BuyAssetScreen>()->state().selectedCredit(), 0); }},
        {"F2", "dsk_nav_company",
         [&] {
             // Depth 1 means that saving also closed the page and the shell is in front again.
             EXPECT_EQ(h_->depth(), 1);
             EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'ASP-%'"), 1);
             // An opening balance asked for at a far future date takes in the vouchers posted so
             // far, so it serves as the current balance: 0 + 100,000.
             EXPECT_EQ(LedgerReportHelper::getOpeningBalance(company_->db(), s("LATHE"),
                                                             company_->id(), s("9999-12-31")),
                       100000);
         }},
    };
    steps.insert(steps.end(), buy.begin(), buy.end());
    h_->run(steps);
    // The sale needs the purchased Lathe Machine and a shell in front, so going on after a failure
    // would only add misleading errors.
    if (HasFailure()) return;

    steps = openLeaf(1, "sellAsset");
    const std::vector<Step> sell{
        {"\"L\"", "sellAsset",
         [&] {
             auto* label = top<SellAssetScreen>()->bookValueLabel();
             // The book value equals the purchase just saved, as no depreciation was run in
             // between.
             EXPECT_EQ(label->text(), s("Current book value (WDV): ₹ 100000.00"));
         }},
        {"Tab*sellValue", "sellValue"},
        {"\"50000\"", "sellValue"},
        {"Tab*sellAccount", "sellAccount"},
        {"Down", "sellAccount"},
        {"F2", "dsk_nav_company",
         [&] {
             // A sale leaves two traces, checked separately: the disposal value on the asset's
             // ledger row and one voucher of its own.
             EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE account_code = 'LATHE' AND "
                             "disposal_value = 50000"),
                       1);
             EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'ASD-%'"), 1);
         }},
    };
    steps.insert(steps.end(), sell.begin(), sell.end());
    h_->run(steps);
}

// Enter (either key) on the focused "+" beside the asset opens the account master, as Space
// does; Esc there comes back to the "+".
TEST_F(AssetKeyFlows, EnterOnTheNewAssetButtonOpensTheAccountMasterAsSpaceDoes) {
    // Return and the keypad's Enter are different keys in Qt, so both are tried next to Space.
    // Each round ends in the shell at depth 1, where the next one starts.
    for (const char* key : {"Space", "Return", "Enter"}) {
        SCOPED_TRACE(key);
        std::vector<Step> steps = openLeaf(0, "buyAsset");
        const std::vector<Step> add{
            {"Tab*buyNewAsset", "buyNewAsset"},
            {key, "nameField",
             [&] {
                 // Three pages deep: the shell, the buy screen and the account master.
                 EXPECT_EQ(h_->depth(), 3);
                 EXPECT_NE(top<AddAccountScreen>(), nullptr);
             }},
            {"Esc", "buyNewAsset", [&] { EXPECT_NE(top<BuyAssetScreen>(), nullptr); }},
            {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
        };
        steps.insert(steps.end(), add.begin(), add.end());
        h_->run(steps);
        // Leaves the test instead of trying the next key, since a failed round may leave pages
        // open above the shell.
        if (HasFailure()) return;
    }
}

TEST_F(AssetKeyFlows, TheScheduleIsCalculatedWithEnterAndReadBackThenLeftWithEsc) {
    std::vector<Step> steps = openLeaf(2, "deprCalculate");
    // The table is looked up at each call because the schedule page is not open yet when this
    // lambda is made.
    auto cell = [&](int row, int col) {
        return tableCell(top<DepreciationScheduleScreen>()->table(), row, col, s("(none)"));
    };
    const std::vector<Step> run{
        {"Return", "deprRecalculate",
         [&] {
             // 15% of 85,000 is 12,750, leaving 72,250.
             EXPECT_EQ(cell(0, 0), s("Generator"));
             EXPECT_EQ(cell(0, 2), s("85,000"));
             EXPECT_EQ(cell(0, 7), s("12,750"));
             EXPECT_EQ(cell(0, 8), s("72,250"));
             // Held without a value: a row of dashes.
             EXPECT_EQ(cell(1, 0), s("Lathe Machine"));
             EXPECT_EQ(cell(1, 8), s("-"));
             // The Total follows the two assets at row 2, and its depreciation is the Generator's
             // alone.
             EXPECT_EQ(cell(2, 0), s("Total"));
             EXPECT_EQ(cell(2, 7), s("12,750"));
         }},
        {"Return", "deprRecalculate",
         [&] {
             // The second Return calculates again, yet one active voucher remains: a rerun must
             // not post the depreciation twice. Cancelled vouchers are left out of the count.
             EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'DEP-%' "
                             "AND is_cancelled = 0"),
                       1);
         }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
        {"Alt+F2", "itemName"},
    };
    steps.insert(steps.end(), run.begin(), run.end());
    h_->run(steps);
}
