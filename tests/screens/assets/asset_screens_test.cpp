// The fixed-asset screens drawn in English and Hindi and kept as pictures for review: the
// schedule before and after a run, the buy screen with IGST and the sell screen with its book
// value; each must be legible and show the texts of its language.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include "fakes/app_theme_scope.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/report_table_cells.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/assets/buy_asset_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/sell_asset_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Draws the depreciation, buy and sell screens at a fixed size in both languages, checks their
// figures and saves pictures. Here the screens are built directly and driven through their state
// objects, without menus or keys. Each pass sets the language first, builds the screens, changes
// their state, lets the event loop settle and then reads labels, checks legibility and takes the
// screenshot. The fixture's single asset, a Generator worth 85,000 at 15%, supplies the expected
// amounts.
class AssetScreens : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        SqliteDatabase& db = company_->db();
        db.execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
                     "nature, under_group_code) VALUES (?, 'GRP_PLANT', 'Plant', 'Plant', "
                     "'ASSET', 'GRP_FIXED_ASSETS')"),
                   {company_->id()});
        company_->books().ledger(s("BANK1"), s("State Bank"), s("GRP_BANK_ACCOUNTS"));
        db.execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                     "opening_balance, asset_code, block_id, depreciation_rate, purchase_date) "
                     "VALUES (?, 'GEN', 'Generator', 'Generator', 'GRP_PLANT', 85000, 'PM', "
                     "'PM15', 15, '2025-03-31')"),
                   {company_->id()});
    }
    void TearDown() override {
        // The company is released while the fake sync service is still in place, and the base
        // fixture resets the remaining services last.
        company_.reset();
        DriveSyncService::resetForTests();
        appLanguageNotifier().setValue(AppLanguage::english);
        AppTestFixture::TearDown();
    }
    // Waits for exposure and then lets the event loop turn for about 100 ms, so that delayed
    // layout and painting are done before anything is measured or grabbed.
    static void show(QWidget* w) {
        w->resize(1100, 760);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (int i = 0; i < 10; ++i) QTest::qWait(10);
    }
    // Goes into the picture names, so the second language does not overwrite the first one's
    // files.
    static QString tag(AppLanguage l) { return l == AppLanguage::hindi ? s("hi") : s("en"); }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
};

}  // namespace

TEST_F(AssetScreens, TheScheduleBeforeAndAfterARunInEnglishAndHindi) {
    // Lives outside the loop, so the theme covers the screens of both passes and is undone after
    // they are destroyed.
    const AppThemeScope theme;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        // The English pass leaves its calculated schedule in the database. Without this delete the
        // Hindi pass would not start from the empty state with its calculate button.
        company_->db().execute(s("DELETE FROM asset_depreciation_schedule"));
        DepreciationScheduleScreen screen(processReportSources(), company_->id());
        show(&screen);
        ASSERT_TRUE(screen.calculateButton()->isVisible());
        EXPECT_EQ(screen.calculateButton()->text(), AppStrings::get(s("depr_calculate_now"), language));
        // Comparing with an empty list, instead of testing a flag, makes a failure print the
        // faults found; the language tag says which pass it was.
        EXPECT_EQ(legibilityFaults(&screen), QStringList()) << tag(language).toStdString();
        EXPECT_TRUE(saveScreenshot(&screen, s("depreciation_empty_") + tag(language) + s(".png")));

        // Waits for the calculation itself; the short wait after it lets the screen show the
        // notice and the table.
        QCoro::waitFor(screen.state().run());
        QTest::qWait(20);
        NoticeBar* notice = NoticeBar::of(&screen);
        EXPECT_EQ(notice->shownText(), AppStrings::template_(s("depr_calc_success_template"),
                                                             {{s("fy"), s("2025-26")}}));
        EXPECT_TRUE(saveScreenshot(&screen, s("depreciation_notice_") + tag(language) + s(".png")));
        notice->dismiss();  // the notice lies over the output bar
        QTest::qWait(20);
        ASSERT_TRUE(screen.table()->isVisible());
        // 85,000 at 15% gives 12,750. Digits are the same in both languages, while the column
        // title checked next must follow the language.
        EXPECT_EQ(tableCell(screen.table(), 0, 7), s("12,750"));
        EXPECT_EQ(tableTitle(screen.table(), 0),
                  AppStrings::get(s("depr_particulars_header"), language));
        EXPECT_EQ(legibilityFaults(&screen), QStringList()) << tag(language).toStdString();
        EXPECT_TRUE(saveScreenshot(&screen, s("depreciation_schedule_") + tag(language) + s(".png")));
    }
}

TEST_F(AssetScreens, BuyWithIgstAndSellWithItsBookValueInEnglishAndHindi) {
    const AppThemeScope theme;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        // Built after the language is set, so its texts are in that language from the start.
        BuyAssetScreen buy(*processSources().books, company_->id());
        show(&buy);
        buy.state().selectAsset(0);
        buy.state().selectCredit(0);
        buy.state().setGstType(BuyAssetState::GstType::interState);
        // The round-off is typed before the amount on purpose: entering the amount afterwards must
        // recalculate the total and still keep the -0.47.
        buy.state().setRoundOffText(s("-0.47"));
        buy.state().setAmountText(s("1000.40"));
        QTest::qWait(20);
        // 18% of 1000.40 is 180.072, shown as 180.07. Then 1000.40 + 180.07 - 0.47 = 1180.00, the
        // grand total checked next.
        EXPECT_EQ(buy.taxLineLabel()->text(), s("IGST: ₹180.07"));
        EXPECT_TRUE(buy.grandTotalLabel()->text().endsWith(s(": ₹1180.00")));
        // The amount is checked at the end and the caption at the start, so only the caption
        // depends on the language.
        EXPECT_TRUE(buy.grandTotalLabel()->text().startsWith(
            AppStrings::get(s("buyasset_grand_total"), language)));
        EXPECT_EQ(legibilityFaults(&buy), QStringList()) << tag(language).toStdString();
        EXPECT_TRUE(saveScreenshot(&buy, s("buy_asset_igst_") + tag(language) + s(".png")));

        SellAssetScreen sell(*processSources().books, company_->id());
        show(&sell);
        sell.state().selectAsset(0);
        QTest::qWait(20);
        // The buy screen above was filled in but not saved, and no depreciation was run, so the
        // Generator still stands at its opening value.
        EXPECT_TRUE(sell.bookValueLabel()->text().endsWith(s("85000.00")));
        EXPECT_EQ(legibilityFaults(&sell), QStringList()) << tag(language).toStdString();
        EXPECT_TRUE(saveScreenshot(&sell, s("sell_asset_") + tag(language) + s(".png")));
    }
}
