// The plan of an import: where every master of the export goes, and which must come along.
#include <gtest/gtest.h>

#include "fakes/busy_import_fixture.h"
#include "fakes/company_db.h"
#include "services/busy_import/busy_importer.h"
#include "services/db/db_test_env.h"

namespace orvanta {
namespace {

using test::BusyImportFixture;
const QString kPlanCo = QStringLiteral("OVCOMP001");

struct PlanBooks {
    test::DbTestEnv env;
    std::shared_ptr<SqliteDatabase> db = test::newCompanyDatabase();
    // Seeding comes first because a plan is matched against the ledgers, groups and items the
    // company already has.
    PlanBooks() { BusyImportFixture::seedCompany(*db, kPlanCo); }
    BusyImportPlan plan(const BusyData& data) { return BusyImporter::buildPlan(*db, kPlanCo, data); }
};

TEST(BusyImportPlan, GroupsGoToFixedCodesOrTheirNamesakesOrNowhere) {
    PlanBooks b;
    BusyData data = BusyImportFixture::data();
    // Differs from the company's group in letter case and by a hyphen, and must still find it.
    // Being added last, it is the fifth group of the plan.
    data.groups.push_back({QStringLiteral("sundry-creditors"), std::nullopt});
    const BusyImportPlan p = b.plan(data);
    ASSERT_EQ(p.groups.size(), 5u);
    EXPECT_EQ(p.groups[0].targetCode, QStringLiteral("GRP_SUNDRY_DEBTORS"));
    EXPECT_EQ(p.groups[1].targetCode, QStringLiteral("GRP_JOB_WORKER"));
    EXPECT_EQ(p.groups[2].targetCode, QStringLiteral("GRP_DEPRECIATION"));
    // A group with neither a fixed code nor a namesake is left without a target and does not raise
    // an error.
    EXPECT_EQ(p.groups[3].targetCode, std::nullopt);
    EXPECT_EQ(p.groups[4].targetCode, QStringLiteral("GRP_SUNDRY_CREDITORS"));
    // Every group of the company is a choice, by code.
    const auto names = p.groupNames;
    // The pairs hold the code first and the name second, and their order is not tested.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const auto& g) {
        return g.first == QStringLiteral("GRP_SUNDRY_DEBTORS") && g.second == QStringLiteral("Sundry Debtors");
    }));
}

TEST(BusyImportPlan, AccountsMatchByNameKeyOfEveryScriptAndAreRequiredWhenTheyCarryAnything) {
    PlanBooks b;
    const BusyImportPlan p = b.plan(BusyImportFixture::data());
    ASSERT_EQ(p.accounts.size(), 6u);
    struct Expect {
        const char* target;  // nullptr: a new ledger
        bool required;
    };
    // Cash-in-Hand, Alpha (a bill), Dormant (0.004), Half Paisa (0.005), Cancel Only
    // (a cancelled journal), राम ट्रेडर्स (not श्याम ट्रेडर्स: both end in "ट्रेडर्स").
    const Expect want[] = {{"LCASH1", true}, {nullptr, true}, {nullptr, false},
                           {nullptr, true},  {nullptr, true}, {nullptr, true}};
    // The rows follow the order of the fixture's accounts. The size asserted above keeps the index
    // in range.
    for (size_t i = 0; i < 6; ++i) {
        const BusyAccountMap& a = p.accounts[i];
        SCOPED_TRACE(a.account.name.toStdString());
        EXPECT_EQ(a.targetCode, want[i].target ? std::optional(QString::fromLatin1(want[i].target))
                                               : std::nullopt);
        EXPECT_EQ(a.required, want[i].required);
        // At first exactly the required accounts are selected. Dormant is the one left out.
        EXPECT_EQ(a.selected, want[i].required);
    }
    // Ledger choices come in English name order.
    ASSERT_FALSE(p.ledgers.empty());
    for (size_t i = 1; i < p.ledgers.size(); ++i)
        EXPECT_LE(p.ledgers[i - 1].name, p.ledgers[i].name);
}

TEST(BusyImportPlan, ComposedAndDecomposedNuktaMatchAndPunctuationOnlyNamesMatchOnlyThemselves) {
    PlanBooks b;
    const auto ledger = [&](const char* code, const QString& name) {
        // The name goes into both the English and the Hindi column, so a match may come through
        // either.
        b.db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                                     "group_code, opening_balance) VALUES (?, ?, ?, ?, 'GRP_SUNDRY_DEBTORS', 0)"),
                      {kPlanCo, QString::fromLatin1(code), name, name});
    };
    // U+0958 and the pair U+0915 U+093C are the same letter to Unicode but differ as strings, so
    // names must be normalised before they are compared. The capital in Co tests letter case along
    // with it.
    ledger("LKA", QString(QChar(0x0958)) + QStringLiteral(" Co"));  // क़ composed
    ledger("LDASH", QString(QChar(0x2014)));                         // —
    BusyData data = BusyImportFixture::data();
    data.accounts.clear();
    for (const QString& name : QStringList{QString(QChar(0x0915)) + QChar(0x093C) + QStringLiteral(" co"),
                                QString(QChar(0x2014)), QStringLiteral("-"), QStringLiteral("..")}) {
        BusyAccount a;
        a.name = name;
        data.accounts.push_back(a);
    }
    const BusyImportPlan p = b.plan(data);
    EXPECT_EQ(p.accounts[0].targetCode, QStringLiteral("LKA"));
    // If punctuation were simply stripped, all three dash and dot names would shrink to an empty
    // key and match this ledger. A name of punctuation alone has to be compared as it stands.
    EXPECT_EQ(p.accounts[1].targetCode, QStringLiteral("LDASH"));
    EXPECT_EQ(p.accounts[2].targetCode, std::nullopt);
    EXPECT_EQ(p.accounts[3].targetCode, std::nullopt);
}

TEST(BusyImportPlan, ItemsOfBillsAreSelectedAndThoseTheCompanyHasNever) {
    PlanBooks b;
    BusyData data = BusyImportFixture::data();
    const BusyImportPlan p = b.plan(data);
    ASSERT_EQ(p.items.size(), 3u);
    // Bolt is used by a bill and new to the company. Both are needed for an item to start out
    // selected while the export has vouchers.
    EXPECT_TRUE(p.items[0].used && p.items[0].selected && !p.items[0].exists);    // Bolt
    EXPECT_TRUE(!p.items[1].used && !p.items[1].selected && !p.items[1].exists);  // Nut
    EXPECT_TRUE(p.items[2].exists && !p.items[2].selected);                       // Washer
    // Without vouchers the export is a plain list of masters, and every item then counts as used.
    // Nut becomes selected, while Washer stays out because the company has it.
    data.vouchers.clear();
    const BusyImportPlan masters = b.plan(data);
    EXPECT_TRUE(masters.items[1].used && masters.items[1].selected);
    EXPECT_TRUE(masters.items[2].exists && !masters.items[2].selected);
    // With no voucher no account is named by one: only what it carries makes it required.
    EXPECT_FALSE(masters.accounts[4].required);  // Cancel Only
}

TEST(BusyImportPlan, WritesNothing) {
    PlanBooks b;
    const auto count = [&] {
        // Adds up the rows of the three tables a plan draws on, in one query.
        return b.db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM ledgers) + (SELECT COUNT(*) FROM "
                                           "account_groups) + (SELECT COUNT(*) FROM items)"))
            .value_or(0)
            .toInt();
    };
    const int before = count();
    // The plan itself is thrown away, as only its effect on the database matters here.
    b.plan(BusyImportFixture::data());
    EXPECT_EQ(count(), before);
}

}  // namespace
}  // namespace orvanta
