/*
 * Checks the default chart of accounts, first as plain lists and then as rows in a database. The
 * list test pins the sizes and the links between groups and ledgers, and the seeding tests rely on
 * the same totals of 33 groups and 92 ledgers. Seeding is run over existing rows to show that it
 * fills gaps without overwriting what a user changed, and once through DatabaseHelper to show
 * which database receives the rows.
 */
#include <gtest/gtest.h>

#include <set>

#include "fakes/company_db.h"
#include "services/db/db_test_env.h"
#include "services/db/chart/default_accounts_data.h"
#include "services/db/chart/tds_section_map.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

// The result of scalar is dereferenced unchecked, so the query must yield a row; COUNT(*) does so
// even when nothing matches.
int count(SqliteDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params)->toInt();
}

// The column name is joined into the SQL because a placeholder can stand for a value but not for a
// column. The ledger must exist for kCompany, since the result is dereferenced without a check.
QString ledgerField(SqliteDatabase& db, const char* code, const char* field) {
    return db.scalar(QStringLiteral("SELECT ") + QString::fromUtf8(field) +
                         QStringLiteral(" FROM ledgers WHERE company_id = ? AND account_code = ?"),
                     {kCompany, QString::fromUtf8(code)})
        ->toString();
}

TEST(DefaultAccountsData, SeedListsHoldTheTreeOnce) {
    const auto [groups, ledgers] = getSeedDataForCompany(kCompany);
    // ASSERT stops the test on a wrong size, before front() and back() are used further down.
    ASSERT_EQ(groups.size(), 33u);
    ASSERT_EQ(ledgers.size(), 92u);
    std::set<QString> groupCodes;
    int roots = 0;
    for (const SeededAccountGroup& g : groups) {
        groupCodes.insert(g.groupCode);
        // A group is primary exactly when it has no parent; a mismatch either way fails. With 11
        // roots, the other 22 of the 33 groups hang below some parent.
        EXPECT_EQ(g.isPrimary == QLatin1String("Y"), g.underGroupCode.isEmpty()) << g.groupCode.toStdString();
        EXPECT_EQ(g.isSystem, QStringLiteral("Y"));
        roots += g.underGroupCode.isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(roots, 11);
    // The set drops repeated codes, so a size equal to the list length proves that no group code
    // occurs twice.
    EXPECT_EQ(groupCodes.size(), 33u);
    std::set<QString> ledgerCodes;
    for (const SeededLedger& l : ledgers) {
        ledgerCodes.insert(l.accountCode);
        // A ledger may only name a group from the same seed, otherwise it would point to a group
        // that seeding never creates.
        EXPECT_TRUE(groupCodes.count(l.groupCode)) << l.accountCode.toStdString();
        EXPECT_EQ(l.companyId, kCompany);
    }
    EXPECT_EQ(ledgerCodes.size(), 92u);
    // The seeding test below looks up a row for each of these codes, so a mapped code absent from
    // the seed would leave it nothing to read.
    for (const QString& code : tdsMappedLedgerCodes()) EXPECT_TRUE(ledgerCodes.count(code));
    EXPECT_EQ(ledgers.front().accountCode, QStringLiteral("ACC_CASH"));
    EXPECT_EQ(ledgers.back().accountCode, QStringLiteral("ACC_IGST_REFUND_EXPORT"));
}

TEST(DefaultAccountsData, SeedingTwiceAddsOnlyWhatIsMissingAndKeepsUserChanges) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    // Rows from before: a renamed system ledger with an opening balance, a TDS-mapped ledger
    // stored as non-system, a moved group, and another company's ledger.
    db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                               "group_code, is_system, opening_balance) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {kCompany, QStringLiteral("ACC_CASH"), QStringLiteral("Cash Box"),
                 QStringLiteral("Cash Box"), QStringLiteral("GRP_CURRENT_ASSETS"),
                 QStringLiteral("Y"), 250.0});
    db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                               "group_code, is_system) VALUES (?, ?, ?, ?, ?, ?)"),
                {kCompany, QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("Office Rent"),
                 QStringLiteral("Office Rent"), QStringLiteral("GRP_INDIRECT_EXPENSE"),
                 QStringLiteral("N")});
    db->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                               "name_hi, nature, under_group_code) VALUES (?, ?, ?, ?, ?, ?)"),
                {kCompany, QStringLiteral("GRP_SALES"), QStringLiteral("My Sales"),
                 QStringLiteral("My Sales"), QStringLiteral("income"), QVariant()});
    db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                               "group_code, is_system) VALUES (?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("OVCOMP002"), QStringLiteral("ACC_OFFICE_RENT"),
                 QStringLiteral("Rent"), QStringLiteral("Rent"),
                 QStringLiteral("GRP_INDIRECT_EXPENSE"), QStringLiteral("N")});

    DefaultAccountsData::seedCompany(*db, kCompany);
    // Removing one seeded ledger between the two runs leaves 91, so the second run has exactly one
    // gap to fill.
    db->execute(QStringLiteral("DELETE FROM ledgers WHERE company_id = ? AND account_code = ?"),
                {kCompany, QStringLiteral("ACC_SALARY")});
    DefaultAccountsData::seedCompany(*db, kCompany);

    // The GRP_SALES row inserted above counts towards the 33, so seeding added 32 groups beside it
    // and no second copy.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM account_groups WHERE company_id = ?"),
                    {kCompany}), 33);
    // Two of the 92 were there before the first run, which therefore added 90; the second run
    // added back ACC_SALARY alone.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM ledgers WHERE company_id = ?"),
                    {kCompany}), 92);
    EXPECT_EQ(ledgerField(*db, "ACC_CASH", "name_en"), QStringLiteral("Cash Box"));
    EXPECT_EQ(ledgerField(*db, "ACC_CASH", "group_code"), QStringLiteral("GRP_CURRENT_ASSETS"));
    EXPECT_DOUBLE_EQ(ledgerField(*db, "ACC_CASH", "opening_balance").toDouble(), 250.0);
    // The deleted ledger returns as a fresh seed row with a zero opening balance.
    EXPECT_DOUBLE_EQ(ledgerField(*db, "ACC_SALARY", "opening_balance").toDouble(), 0.0);
    // COALESCE is needed because joining text with NULL gives NULL in SQL. The empty part after
    // the bar shows that the group was not put back under a seeded parent.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name_en || '|' || COALESCE(under_group_code, '') "
                                        "FROM account_groups WHERE company_id = ? AND group_code = ?"),
                         {kCompany, QStringLiteral("GRP_SALES")})->toString(),
              QStringLiteral("My Sales|"));

    // The TDS-mapped ledgers are system ledgers; the other non-system seeds stay "N".
    for (const QString& code : tdsMappedLedgerCodes())
        EXPECT_EQ(ledgerField(*db, code.toUtf8().constData(), "is_system"), QStringLiteral("Y"));
    EXPECT_EQ(ledgerField(*db, "ACC_ADVANCE_TAX", "is_system"), QStringLiteral("N"));
    EXPECT_EQ(ledgerField(*db, "ACC_IGST_INPUT", "is_gst_ledger"), QStringLiteral("1"));
    // Same account code, other company: the correction to "Y" must stay within the company being
    // seeded.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT is_system FROM ledgers WHERE company_id = ? AND "
                                        "account_code = ?"),
                         {QStringLiteral("OVCOMP002"), QStringLiteral("ACC_OFFICE_RENT")})->toString(),
              QStringLiteral("N"));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM ledgers WHERE company_id = ?"),
                    {QStringLiteral("OVCOMP002")}), 1);
}

TEST(DefaultAccountsData, SeedCompanyMasterDataWritesIntoTheSelectedCompanysDatabase) {
    test::DbTestEnv env;
    // The company is selected first because seedCompanyMasterData receives just an id and no
    // database; the rows are then read through the same DatabaseHelper.
    DatabaseHelper::instance().selectCompany(kCompany);
    DefaultAccountsData::seedCompanyMasterData(kCompany);
    auto db = DatabaseHelper::instance().database();
    EXPECT_TRUE(db->path().endsWith(QStringLiteral("company.db")));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM ledgers WHERE company_id = ?"),
                    {kCompany}), 92);
}

}  // namespace
