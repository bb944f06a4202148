// The outstanding engine: the group summary, a party's open bills and the ageing statement over
// small books with every bucket edge, the settled thresholds in milli-rupees and paise, a bill
// date that is no date, and generated books composed party by party the long way.
#include <gtest/gtest.h>

#include <QtCore/QDate>

#include "fakes/books_fixture.h"
#include "fakes/outstanding_books.h"
#include "ledger_books_generator.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/outstanding_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Every test but the generated one works in this company: the fixture selects it and writes its
// books under it.
const QString kOrCo = QStringLiteral("OVCOMP001");
const QString kDebtors = QStringLiteral("GRP_SUNDRY_DEBTORS");
const QString kCreditors = QStringLiteral("GRP_SUNDRY_CREDITORS");
// The report date that ages are counted back to, so a bill of 1 March 2025 is 30 days old. The
// generated test repeats it as QDate(2025, 3, 31), and the two must change together.
const QString kMar31 = QStringLiteral("2025-03-31");

QString q(const char* t) {
    return QString::fromUtf8(t);
}

// Members are destroyed in reverse order of declaration: first the books writer, which was given
// the database by reference, then this handle to the database, and the environment last. Keep env_
// first and books_ last.
class OutstandingEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kOrCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kOrCo);
    }
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

// Expected figures are whole paise, so they compare exactly. In each row the four buckets and
// onAccount add up to net: for Alpha 118000 + 245000 + 90000 + 500000 - 25000 = 928000.
struct AgeingFigures {
    const char* name;
    qint64 b30, b60, b90, above, onAccount, net;  // paise
};

void expectAgeing(const std::vector<PartyAgeing>& rows, const std::vector<AgeingFigures>& want) {
    // Rows are matched by position, so the order of parties is checked too. A failed ASSERT
    // returns from this helper only, which keeps the indexing below within range; the calling test
    // goes on.
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const PartyAgeing& r = rows[i];
        const AgeingFigures& w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(r.partyName, q(w.name));
        EXPECT_EQ(money::toPaise(r.upTo30), w.b30);
        EXPECT_EQ(money::toPaise(r.days31To60), w.b60);
        EXPECT_EQ(money::toPaise(r.days61To90), w.b90);
        EXPECT_EQ(money::toPaise(r.above90), w.above);
        EXPECT_EQ(money::toPaise(r.onAccount), w.onAccount);
        EXPECT_EQ(money::toPaise(r.netBalance), w.net);
    }
}

}  // namespace

TEST_F(OutstandingEngine, SummaryAgeingAndBillsOfBothGroups) {
    writeOutstandingBooks(*books_);
    const auto summary = OutstandingReportHelper::getGroupSummary(kOrCo, kDebtors, kMar31);
    ASSERT_EQ(summary.size(), 3u);  // Epsilon is settled
    EXPECT_EQ(summary[0].partyName, q("Alpha & Sons"));
    EXPECT_EQ(money::toPaise(summary[0].balance), 928000);
    EXPECT_EQ(summary[1].partyName, q("Beta Traders"));
    // The summary is debit positive, so a customer in credit comes out below zero. Beta has no
    // open bill, and the ageing below shows the same 500.00 entirely as on account.
    EXPECT_EQ(money::toPaise(summary[1].balance), -50000);
    EXPECT_EQ(money::toPaise(summary[2].balance), 70000);

    expectAgeing(OutstandingReportHelper::getAgeing(kOrCo, kDebtors, kMar31),
                 {{"Alpha & Sons", 118000, 245000, 90000, 500000, -25000, 928000},
                  {"Beta Traders", 0, 0, 0, 0, -50000, -50000},
                  {"Foxtrot Mills", 70000, 0, 0, 0, 0, 70000}});
    // For creditors the ageing turns the sign round: what is owed to the supplier is positive, so
    // Kappa's net is 970000 here and -970000 in the group summary below. The -30000 is an item
    // that lowers the debt.
    expectAgeing(OutstandingReportHelper::getAgeing(kOrCo, kCreditors, kMar31),
                 {{"Kappa Suppliers", 900000, 100000, 0, -30000, 0, 970000}});
    const auto creditors = OutstandingReportHelper::getGroupSummary(kOrCo, kCreditors, kMar31);
    ASSERT_EQ(creditors.size(), 1u);
    EXPECT_EQ(money::toPaise(creditors[0].balance), -970000);  // debit positive: 9,700.00 Cr

    const PartyBillWise alpha =
        OutstandingReportHelper::billWiseForParty(q("ALPHA"), kOrCo, kDebtors, kMar31);
    // Joining number and age into one string checks the count, the order (oldest first) and the
    // ages at once. The ages sit on both sides of each bucket edge: 30 and 31, 60 and 61, 90 and
    // 91.
    QStringList order;
    for (const OutstandingBill& b : alpha.bills) order << b.refNo + q(":") + QString::number(b.age);
    EXPECT_EQ(order.join(q(" ")),
              q("S-106:91 S-105:90 S-104:61 S-103:60 CN-7:45 S-102:31 S-101:30"));
    // The index relies on the order just checked. 1000 less the 400 adjusted leaves 600, so of the
    // 90000 paise in Alpha's 61 to 90 bucket S-105 makes up the other 300.
    const OutstandingBill& s104 = alpha.bills[2];
    EXPECT_EQ(s104.original, 1000);
    EXPECT_EQ(s104.adjusted, 400);
    EXPECT_EQ(s104.balanceDue, 600);
    EXPECT_EQ(alpha.bills[4].vType, q("CREDIT_NOTE"));
    // pending() carries the sign, so the credit note takes 500 off the bills total instead of
    // adding to it.
    EXPECT_EQ(alpha.bills[4].pending(), -500);
    // The total is the sum of the four ageing buckets: 118000 + 245000 + 90000 + 500000 = 953000.
    // On account is what the ledger balance holds beyond the bills: 928000 - 953000 = -25000.
    EXPECT_EQ(money::toPaise(alpha.billsTotal()), 953000);
    EXPECT_EQ(money::toPaise(alpha.onAccount()), -25000);
    EXPECT_EQ(money::toPaise(alpha.balance), 928000);

    const PartyBillWise fox =
        OutstandingReportHelper::billWiseForParty(q("FOX"), kOrCo, kDebtors, kMar31);
    ASSERT_EQ(fox.bills.size(), 1u);
    EXPECT_EQ(fox.bills[0].source, q("opening_balance"));
    // An age below zero is allowed and falls into the first bucket: the ageing above has Foxtrot's
    // whole 70000 under upTo30.
    EXPECT_EQ(fox.bills[0].age, -10);

    const PartyBillWise kappa =
        OutstandingReportHelper::billWiseForParty(q("KAPPA"), kOrCo, kCreditors, kMar31);
    // Kappa's three bills fill one bucket each. KB-77, the youngest, is the 9,000 due in the first
    // bucket, and DN-3, the oldest, is the -30000 above 90 days.
    ASSERT_EQ(kappa.bills.size(), 3u);
    EXPECT_EQ(kappa.bills[0].refNo, q("DN-3"));
    EXPECT_EQ(kappa.bills[2].refNo, q("KB-77"));
    EXPECT_EQ(kappa.bills[2].source, q("journal"));
    EXPECT_EQ(kappa.bills[2].tds, 1000);
    EXPECT_EQ(kappa.bills[2].balanceDue, 9000);
    EXPECT_EQ(money::toPaise(kappa.balance), 970000);

    // Bills dated after the report date are not yet there: on 31-01-2025 Alpha has S-104..S-106.
    const PartyBillWise early =
        OutstandingReportHelper::billWiseForParty(q("ALPHA"), kOrCo, kDebtors, q("2025-01-31"));
    // Counted back from 31 March, S-103 at 60 days falls on 30 January and is in, while CN-7 at 45
    // days falls on 14 February and is out.
    EXPECT_EQ(early.bills.size(), 4u);  // S-106, S-105, S-104, S-103; the receipt is later
    EXPECT_EQ(early.bills[2].adjusted, 0);
}

TEST_F(OutstandingEngine, SettledIsDecidedInMilliRupeesAndPaise) {
    // A party made here has an opening balance and no bill, so whatever it holds can only show as
    // on account.
    const auto party = [this](const char* code, const char* name, double opening) {
        books_->ledger(q(code), q(name), kDebtors, opening);
    };
    // The summary lists a party when its balance rounds to at least one milli-rupee, so 0.004 is
    // listed. The ageing wants an open bill or at least ten milli-rupees, so Tiny is missing
    // there.
    party("TINY", "Tiny", 0.004);
    party("NINE", "Nine", 0.009);
    party("TEN", "Ten", 0.01);
    party("RES", "Residue", 0.1);
    party("ZETA", "Zeta Traders", 0);
    party("ALOK", "alok traders", 0);
    party("GAMMA", "Gamma", 0);
    party("DELTA", "Delta", 0);
    // 0.1 + 0.2 - 0.3: the books net to 5.6e-17.
    books_->journal({.no = q("J1"),
                     .date = q("2025-03-01"),
                     .lines = {{q("RES"), q("DEBIT"), 0.2}, {q("ACC_CASH"), q("CREDIT"), 0.2}}});
    books_->journal({.no = q("J2"),
                     .date = q("2025-03-01"),
                     .lines = {{q("RES"), q("CREDIT"), 0.3}, {q("ACC_CASH"), q("DEBIT"), 0.3}}});
    // The names test the order as well: capitals sort before small letters, so "Zeta Traders"
    // comes before "alok traders" in both lists.
    books_->journal({.no = q("J3"),
                     .date = q("2025-03-02"),
                     .lines = {{q("ZETA"), q("DEBIT"), 10},
                               {q("ACC_CASH"), q("CREDIT"), 10},
                               {q("ALOK"), q("DEBIT"), 10},
                               {q("ACC_CASH"), q("CREDIT"), 10}}});
    const qint64 g = books_->bill({.no = q("G-1"),
                                   .date = q("2025-03-03"),
                                   .party = q("GAMMA"),
                                   .taxable = 1000,
                                   .grand = 1000});
    const qint64 gr = books_->payment({.type = q("RECEIPT"),
                                       .no = q("R-G"),
                                       .date = q("2025-03-04"),
                                       .party = q("GAMMA"),
                                       .total = 999.995});
    // The clearance ties the receipt to the bill by their ids, so both must be written first. It
    // leaves 1000 - 999.995 = 0.005, five milli-rupees: enough for the summary, too little for the
    // ageing.
    books_->clearance(gr, q("AGAINST_BILL"), q("against_invoice_id"), g, 999.995);
    // 5.01 less the 5 received leaves 0.01, the smallest amount that still counts as an open bill.
    const qint64 d = books_->bill({.no = q("D-1"),
                                   .date = q("2025-03-20"),
                                   .party = q("DELTA"),
                                   .taxable = 5.01,
                                   .grand = 5.01});
    const qint64 dr = books_->payment({.type = q("RECEIPT"),
                                       .no = q("R-D"),
                                       .date = q("2025-03-21"),
                                       .party = q("DELTA"),
                                       .total = 5});
    books_->clearance(dr, q("AGAINST_BILL"), q("against_invoice_id"), d, 5);

    // Seven of the eight parties are listed. Only Residue is left out, because its 5.6e-17 is not
    // zero as a double but is zero in milli-rupees.
    QStringList listed;
    for (const PartyBalance& b : OutstandingReportHelper::getGroupSummary(kOrCo, kDebtors, kMar31))
        listed << b.partyName;
    EXPECT_EQ(listed.join(q(",")), q("Delta,Gamma,Nine,Ten,Tiny,Zeta Traders,alok traders"));

    // Each entry reads name=upTo30/onAccount. Nine shows why the limit is taken in milli-rupees:
    // 0.009 would round up to a whole paisa, but 9 is below 10, so it drops out.
    QStringList aged;
    for (const PartyAgeing& a : OutstandingReportHelper::getAgeing(kOrCo, kDebtors, kMar31))
        aged << a.partyName + q("=") + money::fixedText(a.upTo30) + q("/") +
                    money::fixedText(a.onAccount);
    // Gamma's bill leaves half a paisa due: no open item, and 0.005 alone drops out. Delta's
    // bill keeps its one paisa. Nine's 0.009 drops out, Ten's 0.01 stays.
    EXPECT_EQ(aged.join(q(",")),
              q("Delta=0.01/0.00,Ten=0.00/0.01,Zeta Traders=0.00/10.00,alok traders=0.00/10.00"));
}

TEST_F(OutstandingEngine, ABillDateThatIsNoDateFailsNamingThePartyTheBillAndTheText) {
    books_->ledger(q("ALPHA"), q("Alpha & Sons"), kDebtors);
    books_->openingBill(q("ALPHA"), q("S-9"), q("2025-02-30"), 10, q("DR"));
    // A party whose bill is read before Alpha's opening bill, listed after Alpha: the group's
    // first party in order answers.
    books_->ledger(q("ZED"), q("Zed Traders"), kDebtors);
    books_->bill(
        {.no = q("Z-1"), .date = q("2025-11-31"), .party = q("ZED"), .taxable = 10, .grand = 10});
    // The ageing of the group and the bills of one party must fail with the same facts, so both
    // calls go through the same checks. The report date lies after both bad bill dates.
    for (int run = 0; run < 2; ++run) {
        try {
            if (run == 0)
                OutstandingReportHelper::getAgeing(kOrCo, kDebtors, q("2025-12-31"));
            else
                OutstandingReportHelper::billWiseForParty(q("ALPHA"), kOrCo, kDebtors,
                                                          q("2025-12-31"));
            // Reached only when the call returns without throwing. An exception of another type is
            // not caught below, and GoogleTest then fails the test.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_TRUE(e.message().contains(q("Alpha & Sons"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(q("S-9")));
            EXPECT_TRUE(e.message().contains(q("2025-02-30")));
        }
    }
    // The report date itself is checked too: 30 February is refused, not moved to a nearby day.
    EXPECT_THROW(OutstandingReportHelper::getGroupSummary(kOrCo, kDebtors, q("2025-02-30")),
                 DataError);
}

// Generated books: the summary and the ageing equal each party's own composition from its
// bill-wise items and its ledger entries, to the paisa, in order.
TEST_F(OutstandingEngine, GeneratedBooksEqualThePerPartyComposition) {
    // The generated books live in a company of their own, so this test uses the local handle db
    // and not the fixture's db_ and books_.
    const QString co = q("OVGEN001");
    DatabaseHelper::instance().selectCompany(co);
    auto db = DatabaseHelper::instance().database();
    // The fixed seed asks for the same books on each run, so a failing party can be looked up
    // again.
    LedgerBooksGenerator::generate(*db, co, 10000, LedgerBooksGenerator::kSeed,
                                   {.tdsJournalBills = true});
    for (const QString& group : {kDebtors, kCreditors}) {
        SCOPED_TRACE(group.toStdString());
        const bool debtors = group == kDebtors;
        const auto parties = OutstandingReportHelper::getPartiesInGroup(*db, co, group);
        // Stops the test when the group is nearly empty, since the comparisons below would then
        // prove little.
        ASSERT_GT(parties.size(), 5u);
        std::vector<PartyBalance> wantSummary;
        std::vector<PartyAgeing> wantAgeing;
        int agedBills = 0;
        for (const OutstandingParty& p : parties) {
            // The long way round: the opening balance plus each ledger entry up to the report
            // date, debit less credit. The entries do not include the opening, so it has to be
            // added here.
            double balance = p.opening;
            for (const LedgerRow& r :
                 LedgerReportHelper::getLedgerEntries(p.accountCode, co, q("2000-01-01"), kMar31))
                balance += r.debit - r.credit;
            if (money::toMilli(balance) != 0)
                wantSummary.push_back({p.accountCode, p.nameEn, balance});
            // Buckets are summed in whole paise, so adding many bills brings in no rounding drift.
            qint64 buckets[4] = {0, 0, 0, 0};
            qint64 billsTotal = 0;
            int open = 0;
            for (const QVariantMap& it : VoucherDbHelper::getBillWiseItems(
                     p.accountCode, co, debtors ? q("RECEIPT") : q("PAYMENT"), kMar31)) {
                const qint64 due = money::toPaise(it.value(q("balance_due")).toDouble());
                // A due that rounds to less than one paisa is no open bill. The test comes before
                // the sign is applied, so credit items are not dropped by it.
                if (due < 1) continue;
                ++open;
                const qint64 signedDue = it.value(q("sign")).toInt() * due;
                const int age = static_cast<int>(
                    QDate::fromString(it.value(q("ref_date")).toString(), Qt::ISODate)
                        .daysTo(QDate(2025, 3, 31)));
                // The edges are inclusive at the top: 30 goes to the first bucket, 31 to the
                // second, 90 to the third and 91 to the last. Ages below zero also land in the
                // first.
                buckets[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += signedDue;
                billsTotal += signedDue;
            }
            agedBills += open;
            // Creditors are turned round here only. The expected summary above keeps the
            // debit-positive balance.
            const double net = debtors ? balance : -balance;
            // A party's own bills read its balance from the month totals, or derived without them.
            const PartyBillWise own =
                OutstandingReportHelper::billWiseForParty(*db, p.accountCode, co, group, kMar31);
            EXPECT_EQ(static_cast<int>(own.bills.size()), open) << p.accountCode.toStdString();
            EXPECT_TRUE(money::samePaise(own.balance, net)) << p.accountCode.toStdString();
            // Only some parties are also computed without the month totals. The list grows only
            // when a party is kept, so several parties in a row may be checked while its size
            // stands at a multiple of seven.
            if (wantAgeing.size() % 7 == 0) {
                // The switch is shared by the whole process, so it must be turned on again before
                // the next party, or later balances would skip the month totals too.
                LedgerMonthTotals::setEnabled(false);
                const PartyBillWise derived = OutstandingReportHelper::billWiseForParty(
                    *db, p.accountCode, co, group, kMar31);
                LedgerMonthTotals::setEnabled(true);
                EXPECT_TRUE(money::samePaise(derived.balance, own.balance))
                    << p.accountCode.toStdString();
            }
            // The same rule as in the test of the thresholds: a party stays with an open bill, or
            // with ten milli-rupees or more on either side. Open bills that cancel out still keep
            // it.
            if (open == 0 && std::llabs(money::toMilli(net)) < 10) continue;
            wantAgeing.push_back({p.accountCode, p.nameEn, money::fromPaise(buckets[0]),
                                  money::fromPaise(buckets[1]), money::fromPaise(buckets[2]),
                                  money::fromPaise(buckets[3]), net - money::fromPaise(billsTotal),
                                  net});
        }
        // The count starts again for each group, so both debtors and creditors must really have
        // aged bills.
        EXPECT_GT(agedBills, 100);
        const auto summary = OutstandingReportHelper::getGroupSummary(*db, co, group, kMar31);
        ASSERT_EQ(summary.size(), wantSummary.size());
        // Compared by position: the expected rows were collected in the order getPartiesInGroup
        // gave, so a different sort order fails here.
        for (size_t i = 0; i < summary.size(); ++i) {
            EXPECT_EQ(summary[i].accountCode, wantSummary[i].accountCode);
            EXPECT_TRUE(money::samePaise(summary[i].balance, wantSummary[i].balance))
                << summary[i].accountCode.toStdString();
        }
        const auto ageing = OutstandingReportHelper::getAgeing(*db, co, group, kMar31);
        ASSERT_EQ(ageing.size(), wantAgeing.size());
        for (size_t i = 0; i < ageing.size(); ++i) {
            const PartyAgeing& a = ageing[i];
            const PartyAgeing& w = wantAgeing[i];
            SCOPED_TRACE(a.accountCode.toStdString());
            EXPECT_EQ(a.accountCode, w.accountCode);
            EXPECT_EQ(money::toPaise(a.upTo30), money::toPaise(w.upTo30));
            EXPECT_EQ(money::toPaise(a.days31To60), money::toPaise(w.days31To60));
            EXPECT_EQ(money::toPaise(a.days61To90), money::toPaise(w.days61To90));
            EXPECT_EQ(money::toPaise(a.above90), money::toPaise(w.above90));
            EXPECT_TRUE(money::samePaise(a.onAccount, w.onAccount));
            EXPECT_TRUE(money::samePaise(a.netBalance, w.netBalance));
        }
    }
}
