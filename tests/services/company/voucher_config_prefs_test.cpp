/*
 * Checks how voucher settings get a key per company and how old global settings are handed to the
 * companies. The first test pins the key format that the other tests spell out as literals. Those
 * write old keys into the store of a CompanyTestEnv, run the move and read the store back; a flag
 * kept in that same store marks the move as done.
 */
#include <gtest/gtest.h>

#include "company_test_env.h"
#include "services/prefs/voucher_config_prefs.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;
using test::CompanyTestEnv;

TEST(VoucherConfigPrefs, KeyIsPrefixedByTheCompany) {
    EXPECT_EQ(VoucherConfigPrefs::key(u"OVCOMP001"_s, u"sales_prefix"_s),
              u"OVCOMP001_sales_prefix"_s);
    // Without a company the bare name comes back, with no leading underscore.
    EXPECT_EQ(VoucherConfigPrefs::key(QString(), u"sales_prefix"_s), u"sales_prefix"_s);
}

TEST(VoucherConfigPrefs, GlobalKeysMoveToEveryCompanyOnce) {
    CompanyTestEnv env;
    PreferenceStore& prefs = env.prefs();
    env.makeCompany(u"OVCOMP001"_s);
    env.makeCompany(u"OVCOMP002"_s);
    prefs.setInt(u"sales_starting_number"_s, 1500);
    // OVCOMP001 already has its own number, so it keeps 1200, while OVCOMP002 has none and
    // receives the global 1500.
    prefs.setInt(u"OVCOMP001_sales_starting_number"_s, 1200);
    prefs.setBool(u"purchase_app_generated"_s, false);
    prefs.setString(u"payment_prefix"_s, u"PV/"_s);
    prefs.setDouble(u"journal_paper_size"_s, 4.5);  // of no kind the move copies
    // Shares the sales_ prefix but must survive, so the move cannot pick its keys by prefix alone.
    prefs.setString(u"sales_something_else"_s, u"stays"_s);

    VoucherConfigPrefs::migrateToPerCompany(prefs);
    EXPECT_EQ(prefs.getInt(u"OVCOMP001_sales_starting_number"_s), 1200);
    EXPECT_EQ(prefs.getInt(u"OVCOMP002_sales_starting_number"_s), 1500);
    EXPECT_EQ(prefs.getBool(u"OVCOMP002_purchase_app_generated"_s), false);
    EXPECT_EQ(prefs.getString(u"OVCOMP001_payment_prefix"_s), u"PV/"_s);
    EXPECT_FALSE(prefs.contains(u"OVCOMP001_journal_paper_size"_s));
    for (const QString& gone : {u"sales_starting_number"_s, u"purchase_app_generated"_s,
                                u"payment_prefix"_s, u"journal_paper_size"_s})
        EXPECT_FALSE(prefs.contains(gone)) << gone.toStdString();
    EXPECT_TRUE(prefs.contains(u"sales_something_else"_s));
    EXPECT_EQ(prefs.getBool(u"voucher_config_per_company_v1"_s), true);

    // A second start changes nothing.
    prefs.setInt(u"sales_starting_number"_s, 9);
    VoucherConfigPrefs::migrateToPerCompany(prefs);
    // The flag set by the first run stops this one before it copies or deletes, so the new global
    // 9 stays.
    EXPECT_EQ(prefs.getInt(u"sales_starting_number"_s), 9);
    EXPECT_EQ(prefs.getInt(u"OVCOMP002_sales_starting_number"_s), 1500);
}

TEST(VoucherConfigPrefs, WithoutCompanyFoldersTheKeysWaitForTheSplit) {
    CompanyTestEnv env;
    PreferenceStore& prefs = env.prefs();
    prefs.setInt(u"sales_starting_number"_s, 1500);

    // The legacy split has not run yet: its companies will still need these keys.
    VoucherConfigPrefs::migrateToPerCompany(prefs);
    EXPECT_EQ(prefs.getInt(u"sales_starting_number"_s), 1500);
    // The flag must stay unset here, or a later run would skip the waiting keys.
    EXPECT_FALSE(prefs.contains(u"voucher_config_per_company_v1"_s));

    // Split done and still no company: nothing to copy into, the keys go.
    prefs.setBool(u"desktop_company_folders_v1"_s, true);
    VoucherConfigPrefs::migrateToPerCompany(prefs);
    EXPECT_FALSE(prefs.contains(u"sales_starting_number"_s));
    EXPECT_EQ(prefs.getBool(u"voucher_config_per_company_v1"_s), true);
}
