/*
 * Checks that a company's tax identifiers switch GST and TDS on or off, and that posted tax locks
 * them. The identifiers sit in preferences under keys starting with the company id; a refresh
 * turns them into values held by notifiers shared across the process, which the ledger filter then
 * consults. The lock test works from booked bills and journals in the company database, bounded by
 * a financial year. Because notifiers and the fixed clock outlive a test, the fixture resets them,
 * and a company must be selected before its database is fetched.
 */
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/company_gst_helper.h"
#include "services/tax/tax_id_lock_helper.h"
#include "services/tax/tds/company_tds_helper.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

class TaxSwitches : public ::testing::Test {
protected:
    void SetUp() override { resetAppNotifiersForTests(); }
    void TearDown() override {
        resetAppNotifiersForTests();
        Clock::reset();
    }
    static void pref(const char* suffix, const QString& value) {
        PreferenceStore::instance().setString(kCo + QString::fromUtf8(suffix), value);
    }
    // Refreshes before reading, so the tuple reflects preferences written just before the call.
    // The order is GST applicable, TDS applicable, TDS dynamic.
    static std::tuple<bool, bool, bool> flags() {
        CompanyGstHelper::refreshNotifier();
        return {isGstApplicableNotifier().value(), isTdsApplicableNotifier().value(),
                isTdsDynamicNotifier().value()};
    }
    DbTestEnv env_;
};

// An invalid QVariant leaves the key out of the map altogether, which gives the filter test a row
// without any account code instead of one with an empty code.
QVariantMap row(const QVariant& code) {
    QVariantMap r{{QStringLiteral("name_en"), QStringLiteral("x")}};
    if (code.isValid()) r.insert(QStringLiteral("account_code"), code);
    return r;
}

}  // namespace

TEST_F(TaxSwitches, FlagsFollowTheOpenCompanysProfile) {
    EXPECT_EQ(flags(), std::make_tuple(true, false, false));  // no company open
    ActiveCompany::setId(kCo);
    // Three spaces count as no GSTIN: the GST flag, true while no company was open, turns false.
    pref("_gstin", QStringLiteral("   "));
    EXPECT_EQ(flags(), std::make_tuple(false, false, false));
    pref("_gstin", QStringLiteral("03ABCDE1234F1Z5"));
    pref("_tds_mode", QStringLiteral("DYNAMIC"));
    EXPECT_EQ(flags(), std::make_tuple(true, false, false));  // no TAN: neither
    // The mode is removed before the TAN is set, so the next check sees a TAN with no mode at all.
    PreferenceStore::instance().remove(kCo + QStringLiteral("_tds_mode"));
    pref("_tan", QStringLiteral("PTLA12345B"));
    EXPECT_EQ(flags(), std::make_tuple(true, true, true));  // no mode counts as dynamic

    DatabaseHelper::instance().selectCompany(kCo);
    auto db = DatabaseHelper::instance().database();
    // The mode is read back from this row further down, so the company has to exist before setMode
    // runs.
    db->execute(QStringLiteral("INSERT INTO companies (id, name) VALUES (?, 'Co')"), {kCo});
    // No refresh follows: setMode itself must bring both notifiers up to date, besides writing the
    // mode to the company row and to the preference.
    CompanyTdsHelper::setMode(*db, kCo, QStringLiteral("MANUAL"));
    EXPECT_TRUE(isTdsApplicableNotifier().value());
    EXPECT_FALSE(isTdsDynamicNotifier().value());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT tds_mode FROM companies WHERE id = ?"), {kCo})->toString(),
              QStringLiteral("MANUAL"));
    EXPECT_EQ(PreferenceStore::instance().getString(CompanyTdsHelper::_modeKey(kCo)), QStringLiteral("MANUAL"));
    // Neither the insert nor the mode change may leave an entry in the sync log.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log"))->toInt(), 0);
}

TEST_F(TaxSwitches, TdsPayableLedgersLeaveListsOfCompaniesWithoutTds) {
    const std::vector<QVariantMap> rows = {row(QStringLiteral("ACC_TDS_RENT")), row(QStringLiteral("ACC_TDS_RECEIVABLE")),
                                           row(QVariant()), row(QStringLiteral("ACC_CASH"))};
    // With TDS off only ACC_TDS_RENT goes. The receivable ledger stays although its code also
    // starts with ACC_TDS_, and so does the row without a code, so four rows become three in their
    // old order.
    const auto kept = CompanyTdsHelper::filterLedgers(rows);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("ACC_TDS_RECEIVABLE"));
    EXPECT_FALSE(kept[1].contains(QStringLiteral("account_code")));
    // Setting the notifier directly, with no preference behind it, is enough to bring the fourth
    // row back, so the filter depends on this shared value.
    isTdsApplicableNotifier().setValue(true);
    EXPECT_EQ(CompanyTdsHelper::filterLedgers(rows).size(), 4u);
    EXPECT_FALSE(CompanyTdsHelper::isTdsPayableCode(std::nullopt));
    EXPECT_TRUE(CompanyTdsHelper::isTdsPayableCode(QStringLiteral("ACC_TDS_RENT")));
}

TEST_F(TaxSwitches, IdentifierLocksComeFromPostingsOfTheActiveYear) {
    DatabaseHelper::instance().selectCompany(kCo);
    auto db = DatabaseHelper::instance().database();
    Books books(*db);
    books.ledger(QStringLiteral("CUST"), QStringLiteral("C"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    // An empty company id yields no locks.
    EXPECT_EQ(TaxIdLockHelper::getLocks(*db, QString()), TaxIdLocks::none());
    books.year(2025, true);

    // A taxed sale of 31 March belongs to the year before; a bill without tax locks nothing.
    books.bill({.no = QStringLiteral("S0"), .date = QStringLiteral("2025-03-31"), .party = QStringLiteral("CUST"),
                .taxable = 100, .cgst = 9, .sgst = 9, .grand = 118});
    books.bill({.no = QStringLiteral("S1"), .date = QStringLiteral("2025-04-01"), .party = QStringLiteral("CUST"),
                .taxable = 100, .grand = 100});
    // A TDS ledger line of amount 0 does not lock; together with S0 and S1 this keeps both locks
    // open.
    books.journal({.no = QStringLiteral("J0"), .date = QStringLiteral("2025-05-01"),
                   .lines = {{QStringLiteral("ACC_TDS_RENT"), QStringLiteral("CREDIT"), 0}}});
    EXPECT_EQ(TaxIdLockHelper::getLocks(*db, kCo), TaxIdLocks::none());

    // Cancelled vouchers still lock. S2 carries IGST of 18 and sets the first lock (GSTIN); J1
    // debits TDS receivable by 10 and sets the second (TDS), so receivable counts here although
    // the ledger filter does not treat it as payable.
    books.bill({.no = QStringLiteral("S2"), .date = QStringLiteral("2025-04-01"), .party = QStringLiteral("CUST"),
                .taxable = 100, .igst = 18, .grand = 118, .cancelled = true});
    books.journal({.no = QStringLiteral("J1"), .date = QStringLiteral("2025-05-02"),
                   .lines = {{QStringLiteral("ACC_TDS_RECEIVABLE"), QStringLiteral("DEBIT"), 10}},
                   .cancelled = true});
    EXPECT_EQ(TaxIdLockHelper::getLocks(*db, kCo), (TaxIdLocks{true, true}));

    // With no active year, today's year counts; a journal on a GST ledger locks the GSTIN too.
    db->execute(QStringLiteral("UPDATE financial_years SET is_active = 0"));
    // 10 February 2027 falls in the year from 1 April 2026 to 31 March 2027, so the postings of
    // 2025-26 that locked both identifiers no longer count. J2, dated 1 December 2026, lies inside
    // that year.
    Clock::setFixed(QDateTime(QDate(2027, 2, 10), QTime(12, 0)));
    EXPECT_EQ(TaxIdLockHelper::getLocks(*db, kCo), TaxIdLocks::none());
    books.journal({.no = QStringLiteral("J2"), .date = QStringLiteral("2026-12-01"),
                   .lines = {{QStringLiteral("ACC_CGST_INPUT"), QStringLiteral("DEBIT"), 5}}});
    EXPECT_EQ(TaxIdLockHelper::getLocks(*db, kCo), (TaxIdLocks{true, false}));
}
