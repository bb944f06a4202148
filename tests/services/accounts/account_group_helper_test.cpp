#include <gtest/gtest.h>

#include "fakes/company_db.h"
#include "services/db/db_test_env.h"
#include "services/accounts/account_group_helper.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

namespace {

const QString kGroupCompany = QStringLiteral("OVCOMP001");

QStringList list(std::initializer_list<const char*> codes) {
    QStringList out;
    for (const char* c : codes) out << QString::fromUtf8(c);
    return out;
}

class AccountGroupHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = test::newCompanyDatabase();
        DefaultAccountsData::seedGroupsForCompany(*db_, kGroupCompany);
        // User groups, in this order: A under the creditors, C under A, B under the job
        // workers, D under current assets, E under bank accounts, F under depreciation, and X/Y
        // hanging under each other.
        addGroup("USR_GRP_A", "GRP_SUNDRY_CREDITORS");
        addGroup("USR_GRP_C", "USR_GRP_A");
        addGroup("USR_GRP_B", "GRP_JOB_WORKER");
        addGroup("USR_GRP_D", "GRP_CURRENT_ASSETS");
        addGroup("USR_GRP_E", "GRP_BANK_ACCOUNTS");
        addGroup("USR_GRP_F", "GRP_DEPRECIATION");
        addGroup("USR_GRP_P", "GRP_PURCHASE");
        addGroup("USR_GRP_X", "USR_GRP_Y");
        addGroup("USR_GRP_Y", "USR_GRP_X");
        // Another company's group under the same parent stays out.
        db_->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                                    "name_hi, nature, under_group_code) VALUES (?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("OVCOMP002"), QStringLiteral("USR_GRP_Z"),
                      QStringLiteral("Z"), QStringLiteral("Z"), QStringLiteral("liability"),
                      QStringLiteral("GRP_SUNDRY_CREDITORS")});
    }

    void addGroup(const char* code, const char* parent) {
        db_->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                                    "name_hi, nature, under_group_code) VALUES (?, ?, ?, ?, ?, ?)"),
                     {kGroupCompany, QString::fromUtf8(code), QString::fromUtf8(code),
                      QString::fromUtf8(code), QStringLiteral("liability"),
                      QString::fromUtf8(parent)});
    }

    test::DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
};

TEST_F(AccountGroupHelperTest, ExpandsUserGroupsAndTheJobWorkGroupsButNoOtherSeededGroup) {
    struct Case {
        QStringList roots;
        QStringList expected;
    };
    const Case cases[] = {
        {list({"GRP_SUNDRY_CREDITORS"}),
         list({"GRP_SUNDRY_CREDITORS", "GRP_JOB_WORKER", "USR_GRP_A", "USR_GRP_C", "USR_GRP_B"})},
        {list({"GRP_PURCHASE"}), list({"GRP_PURCHASE", "GRP_JOB_WORK_PAID", "USR_GRP_P"})},
        {list({"GRP_INDIRECT_EXPENSE"}), list({"GRP_INDIRECT_EXPENSE"})},
        {list({"GRP_CURRENT_ASSETS"}), list({"GRP_CURRENT_ASSETS", "USR_GRP_D"})},
        {list({"GRP_BANK_ACCOUNTS", "GRP_CASH_IN_HAND"}),
         list({"GRP_BANK_ACCOUNTS", "USR_GRP_E", "GRP_CASH_IN_HAND"})},
        {list({"GRP_NO_SUCH"}), list({"GRP_NO_SUCH"})},
        {list({"USR_GRP_X"}), list({"USR_GRP_X", "USR_GRP_Y"})},
        {list({}), list({})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountGroupHelper::expand(*db_, kGroupCompany, c.roots), c.expected)
            << c.roots.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(AccountGroupHelperTest, ALaterRootTakesItsOwnCodeButNotWhatTheEarlierWalkFound) {
    const GroupRootMap map = AccountGroupHelper::rootMap(
        *db_, kGroupCompany, list({"GRP_SUNDRY_CREDITORS", "GRP_JOB_WORKER"}));
    EXPECT_EQ(map.codes(),
              list({"GRP_SUNDRY_CREDITORS", "GRP_JOB_WORKER", "USR_GRP_A", "USR_GRP_C", "USR_GRP_B"}));
    EXPECT_EQ(map.rootOf(QStringLiteral("GRP_JOB_WORKER")), QStringLiteral("GRP_JOB_WORKER"));
    EXPECT_EQ(map.rootOf(QStringLiteral("USR_GRP_B")), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    EXPECT_EQ(map.rootOf(QStringLiteral("USR_GRP_C")), QStringLiteral("GRP_SUNDRY_CREDITORS"));

    // Depreciation is a root of its own, with the user group under it.
    const GroupRootMap closing = AccountGroupHelper::rootMap(
        *db_, kGroupCompany, list({"GRP_INDIRECT_EXPENSE", "GRP_DEPRECIATION"}));
    EXPECT_EQ(closing.rootOf(QStringLiteral("USR_GRP_F")), QStringLiteral("GRP_DEPRECIATION"));
    EXPECT_EQ(closing.size(), 3);
}

TEST_F(AccountGroupHelperTest, InClauseGivesOnePlaceholderPerCode) {
    const GroupInClause clause = AccountGroupHelper::inClause(*db_, kGroupCompany, list({"GRP_PURCHASE"}));
    EXPECT_EQ(clause.placeholders, QStringLiteral("?, ?, ?"));
    EXPECT_EQ(clause.codes.size(), 3);
    const GroupInClause none = AccountGroupHelper::inClause(*db_, kGroupCompany, {});
    EXPECT_TRUE(none.codes.isEmpty());
    EXPECT_EQ(none.placeholders, QString());
}

}  // namespace
