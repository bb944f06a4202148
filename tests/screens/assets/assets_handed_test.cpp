// The asset pages handed their books and preferences, with nothing of the process set up: no
// selected company and no process-wide preferences. A lathe is bought through the buy page's own
// save into a company of the test's own; the sell page offers it at its ledger balance and the
// schedule shows the year's row and prints its letterhead, each from what it was handed.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <algorithm>

#include "fakes/own_company.h"
#include "fakes/report_books.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "screens/assets/buy_asset_state.h"
#include "screens/assets/depreciation_schedule_state.h"
#include "screens/assets/sell_asset_state.h"
#include "services/accounts/account_master_store.h"
#include "services/accounts/default_accounts_data.h"
#include "services/assets/depreciation_engine.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// 2,50,000.50 rupees in paise, the same figure the test types as text. Comparing in paise avoids
// comparing doubles.
constexpr qint64 kLathePaise = 25000050;

class AssetsHanded : public ::testing::Test {
  protected:
    void SetUp() override {
        // 12 June 2025 lies in the financial year 2025-26 and after the purchase day of 2 June.
        // The clock is shared by the process, which is why TearDown resets it.
        Clock::setFixed(QDateTime(QDate(2025, 6, 12), QTime(11, 0)));
        DefaultAccountsData::seedCompany(*company_.db, kCo);
        bank_ = ledger("Northbank Current", "GRP_BANK_ACCOUNTS", FixedAssetPart{});
        lathe_ = ledger("Lathe Machine", "GRP_FIXED_ASSETS",
                        FixedAssetPart{s("PM"), s("PM15"), 15, QString(), 0});
        company_.sources->prefs.setString(kCo + s("_name"), s("Shree Ganesh Traders"));
        // Read at the end of SetUp, so that TearDown measures only what the test body does.
        unitsBefore_ = company_.sources->books.units;
    }
    void TearDown() override {
        // The counter must have moved, which shows that the pages worked through the books they
        // were handed; the next check covers the other half, that the process-wide state was left
        // alone.
        EXPECT_GT(company_.sources->books.units, unitsBefore_);
        company_.expectProcessUntouched();
        Clock::reset();
    }

    // Creates the account through the master store and returns the code the store gave it. No code
    // is set here, so tests must use the returned one.
    QString ledger(const char* name, const char* group, const FixedAssetPart& asset) {
        LedgerAccount account;
        account.companyId = kCo;
        account.name = s(name);
        account.groupCode = s(group);
        // A part without an asset code means an ordinary ledger, such as the bank, and is not
        // attached.
        if (!asset.assetCode.isEmpty()) account.asset = asset;
        const AccountMasterStore::Saved saved = AccountMasterStore::save(*company_.db, account);
        EXPECT_EQ(saved.kind, AccountMasterStore::Saved::Kind::inserted) << name;
        return saved.code;
    }
    // Gives -1 when the code is absent; callers check for that before using the result as an index
    // to select.
    static int indexOf(const std::vector<QVariantMap>& rows, const QString& code) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const QVariantMap& r) {
            return r.value(s("account_code")).toString() == code;
        });
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    OwnCompany company_;
    QString bank_;
    QString lathe_;
    int unitsBefore_ = 0;
};

}  // namespace

TEST_F(AssetsHanded, ThePagesReadAndSaveTheBooksAndPreferencesTheyAreHanded) {
    BuyAssetState buy(company_.sources->books, kCo);
    QCoro::waitFor(buy.load());
    const int asset = indexOf(buy.assets(), lathe_);
    const int bank = indexOf(buy.creditAccounts(), bank_);
    ASSERT_GE(asset, 0);
    ASSERT_GE(bank, 0);
    buy.selectAsset(asset);
    buy.selectCredit(bank);
    buy.setPurchaseDay(QDate(2025, 6, 2));
    buy.setAmountText(s("250000.50"));
    ASSERT_TRUE(QCoro::waitFor(buy.save())) << buy.notice().toStdString();
    EXPECT_FALSE(buy.noticeIsError());

    SellAssetState sell(company_.sources->books, kCo);
    QCoro::waitFor(sell.load());
    ASSERT_EQ(sell.assets().size(), 1u);
    sell.selectAsset(0);
    // The lathe has no opening balance, so its whole value is the purchase just saved.
    EXPECT_EQ(money::toPaise(sell.bookValue()), kLathePaise);
    EXPECT_GE(indexOf(sell.bankCash(), bank_), 0);

    // The schedule's load() reads stored rows, so the year has to be calculated first.
    DepreciationEngine::runYear(company_.db, kCo, s("2025-26"));
    DepreciationScheduleState schedule(reportSourcesOf(*company_.sources), kCo);
    QCoro::waitFor(schedule.load());
    ASSERT_EQ(schedule.rows().size(), 1u);
    EXPECT_EQ(schedule.rows()[0].name, s("Lathe Machine"));
    // Index 1 holds additions that bear the full year's rate. An asset bought on 2 June is in use
    // for more than 180 days of the year, so it belongs there and not in index 2.
    EXPECT_EQ(money::toPaise(schedule.rows()[0].amounts[1]), kLathePaise) << "bought in June";
    // The name comes from the handed preferences, where SetUp stored it under the company id
    // followed by _name.
    EXPECT_EQ(schedule.printInput().companyName, s("Shree Ganesh Traders"));
}
