/*
 * Runs the TDS report against a real company database filled through Books, following a deduction
 * from its journal to the quarterly report and the grouped ledger. Journals yield deductions with
 * a party, a base amount and a bill number; these feed sections by month, while challans add
 * payments and interest. Ledger rows of a TDS account are folded separately into one credit for a
 * party and month. The section master is cached, so its file must be in place, or removed, before
 * the cache is reset and the first deduction is read.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "fakes/books_fixture.h"
#include "fakes/debug_capture.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/reports/ledger_report_helper.h"
#include "services/tax/tds/tds_report_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QString kTdsCo = QStringLiteral("OVCOMP001");

JournalLine dr(const char* account, double amount) {
    return {s(account), s("DEBIT"), amount};
}
JournalLine cr(const char* account, double amount) {
    return {s(account), s("CREDIT"), amount};
}

class TdsReport : public ::testing::Test {
  protected:
    // Copies the section master into the test's data folder before dropping the cached one, so the
    // next load reads this file. A failed copy ends the set-up with a fatal failure, and the test
    // body does not run.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    s("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(s("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        DatabaseHelper::instance().selectCompany(kTdsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kTdsCo);
        // Code and name are the same at first, which lets tests expect the code as the party name
        // until rename is called.
        for (const char* code : {"SUP1", "SUP2", "SUP3", "SUP4", "LANDLORD", "PARTY"})
            books_->ledger(s(code), s(code), s("GRP_SUNDRY_CREDITORS"));
    }
    // Lets go of the test's share of the connection before env_ is destroyed, and drops the cached
    // master so that the next suite does not inherit it.
    void TearDown() override {
        db_.reset();
        TdsMasterService::resetForTests();
    }
    void setPan(const char* code, const char* pan) {
        db_->execute(s("UPDATE ledgers SET pan_no = ? WHERE company_id = ? AND account_code = ?"),
                     {s(pan), kTdsCo, s(code)});
    }
    void rename(const char* code, const char* name) {
        db_->execute(s("UPDATE ledgers SET name_en = ? WHERE company_id = ? AND account_code = ?"),
                     {s(name), kTdsCo, s(code)});
    }
    // Books a journal and returns its id. The three optional values tie a deduction to its bill: a
    // bill number typed on the journal, the id of an invoice, or the id of the journal that booked
    // the bill. Left out, they are null.
    qint64 journal(const char* no, const char* date, std::vector<JournalLine> lines,
                   QVariant billNo = {}, QVariant invoice = {}, QVariant billJournal = {},
                   bool cancelled = false) {
        JournalSpec j;
        j.no = s(no);
        j.date = s(date);
        j.lines = std::move(lines);
        j.partyBillNo = billNo;
        j.tdsAgainstInvoice = invoice;
        j.tdsAgainstJournal = billJournal;
        j.cancelled = cancelled;
        return books_->journal(j);
    }
    // The default range is the financial year 2025-26, both end dates included in the text range
    // passed on.
    std::vector<TdsDeduction> all(const char* from = "2025-04-01", const char* to = "2026-03-31") {
        return TdsReportHelper::deductions(*db_, kTdsCo, s(from), s(to));
    }
    // Books a payment of tax plus interest, then the challan row pointing at it; 150 and 3 give a
    // payment of 153. The payment date is fixed at 7 May 2025, so only the month argument decides
    // which quarter a challan belongs to.
    qint64 challan(const char* ledger, const char* month, double tds, double interest,
                   QVariant bsr, QVariant no, QVariant date, bool cancelled = false) {
        PaymentSpec p;
        p.no = s("P") + QString::number(++payments_);
        p.date = s("2025-05-07");
        p.party = s(ledger);
        p.total = tds + interest;
        p.cancelled = cancelled;
        const qint64 id = books_->payment(p);
        db_->execute(s("INSERT INTO tds_challans (company_id, payment_voucher_id, tds_ledger_code, "
                       "tds_month, tds_amount, interest_amount, bsr_code, challan_no, "
                       "challan_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kTdsCo, id, s(ledger), s(month), tds, interest, bsr, no, date});
        return id;
    }

    // Members are destroyed in reverse order, so the environment goes last, after the books and
    // the connection that live in it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    // Numbers payments P1, P2 and so on, which keeps voucher numbers distinct within a test.
    int payments_ = 0;
};

TEST_F(TdsReport, EachKindOfJournalFindsItsPartyBaseAndBill) {
    BillSpec bill;
    bill.type = s("PURCHASE");
    bill.no = s("45");
    bill.date = s("2025-04-10");
    bill.party = s("SUP1");
    bill.grand = 20000;
    const qint64 invoice = books_->bill(bill);
    // The linked invoice supplies both the base, its grand total of 20000, and bill number 45; no
    // rate is needed.
    journal("J1", "2025-04-10", {dr("SUP1", 200), cr("ACC_TDS_JOB_WORK", 200)}, {}, invoice);
    // With no link, the base is the debit to the expense, 50000, and the party is the credited
    // landlord. R-7 comes from the journal itself.
    journal("J2", "2025-04-11",
            {dr("ACC_OFFICE_RENT", 50000), cr("LANDLORD", 45000), cr("ACC_TDS_RENT", 5000)},
            s("R-7"));
    setPan("SUP2", "ABC");  // not a valid PAN: the higher rate of 20 %
    // Only the party and the TDS ledger appear, so the base is worked back from the tax: 150 /
    // 0.20 = 750.
    journal("J3", "2025-04-12", {dr("SUP2", 150), cr("ACC_TDS_JOB_WORK", 150)});
    // Rent carries 2 %, 10 % and 2 % in the master: no one rate.
    journal("J4", "2025-04-13", {dr("SUP2", 150), cr("ACC_TDS_RENT", 150)});
    // The base is worked back at 2 %: 1.15 / 0.02 = 57.5 on paper, expected as 58 in whole rupees.
    // SUP3 is given no PAN here, and the 20 % used for a malformed one would have led to about 6.
    journal("J5", "2025-04-14", {dr("SUP3", 1.15), cr("ACC_TDS_TRANSPORT", 1.15)});
    // Linked to SUP1's invoice but debiting SUP2: the party comes from the journal's own line and
    // the bill number from the link.
    const qint64 stored =
        journal("J6", "2025-04-15", {dr("SUP2", 100), cr("ACC_TDS_JOB_WORK", 100)}, {}, invoice);
    // A base stored on the credit line wins over the invoice's 20000. It is written by SQL because
    // the journal helper above has no argument for it.
    db_->execute(s("UPDATE journal_entries SET tds_base_amount = 12345 WHERE journal_id = ? AND "
                   "entry_type = 'CREDIT'"),
                 {stored});
    // The bill is itself a journal here. It has no TDS line, so it is no deduction, but J8 takes
    // its base of 11800 and its number J-9 from it.
    const qint64 billJournal = journal(
        "J7", "2025-04-16", {dr("ACC_OFFICE_RENT", 11800), cr("SUP4", 11800)}, s("J-9"));
    journal("J8", "2025-04-17", {dr("SUP4", 118), cr("ACC_TDS_PROF_TECH_FEES", 118)}, {}, {},
            billJournal);
    // Two TDS credits make two deductions. Both get the whole debit side, 30000 + 60000 = 90000,
    // as the base; it is not divided between the two heads.
    journal("J9", "2025-04-18",
            {dr("ACC_LEGAL_PROFESSIONAL", 30000), dr("ACC_OFFICE_RENT", 60000),
             cr("PARTY", 81000), cr("ACC_TDS_PROF_TECH_FEES", 3000), cr("ACC_TDS_RENT", 6000)});
    // Never deductions: a credit to TDS receivable, a cancelled journal.
    journal("J10", "2025-04-19", {dr("SUP1", 50), cr("ACC_TDS_RECEIVABLE", 50)});
    journal("J11", "2025-04-20", {dr("SUP1", 70), cr("ACC_TDS_JOB_WORK", 70)}, {}, {}, {}, true);

    // An empty optional means the base is unknown, which is not the same as a base of 0.
    struct Expect {
        const char* ledger;
        const char* party;
        std::optional<double> base;
        const char* bill;
    };
    // Rows stand in journal date order. J7, J10 and J11 are absent, and J9 fills the last two
    // places, which makes nine.
    const Expect expected[] = {
        {"ACC_TDS_JOB_WORK", "SUP1", 20000, "45"},
        {"ACC_TDS_RENT", "LANDLORD", 50000, "R-7"},
        {"ACC_TDS_JOB_WORK", "SUP2", 750, ""},
        {"ACC_TDS_RENT", "SUP2", std::nullopt, ""},
        {"ACC_TDS_TRANSPORT", "SUP3", 58, ""},
        {"ACC_TDS_JOB_WORK", "SUP2", 12345, "45"},
        {"ACC_TDS_PROF_TECH_FEES", "SUP4", 11800, "J-9"},
        {"ACC_TDS_PROF_TECH_FEES", "PARTY", 90000, ""},
        {"ACC_TDS_RENT", "PARTY", 90000, ""},
    };
    const std::vector<TdsDeduction> found = all();
    // Stops on a wrong count, since the loop indexes both lists with the same i.
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].ledgerCode, s(expected[i].ledger));
        EXPECT_EQ(found[i].partyCode, s(expected[i].party));
        EXPECT_EQ(found[i].partyName, s(expected[i].party));
        EXPECT_EQ(found[i].baseAmount, expected[i].base);
        EXPECT_EQ(found[i].billNo, s(expected[i].bill));
    }
    // The malformed PAN is handed through as stored, even though it changed the rate.
    EXPECT_EQ(found[2].partyPan, s("ABC"));
    // Only one account when asked, and only the period.
    const auto rent = TdsReportHelper::deductions(*db_, kTdsCo, s("2025-04-12"), s("2025-04-30"),
                                                  s("ACC_TDS_RENT"));
    // J2 is a rent deduction too, but its date of 11 April lies one day before the range.
    ASSERT_EQ(rent.size(), 2u);
    EXPECT_EQ(rent[0].voucherNo, s("J4"));
    EXPECT_EQ(rent[1].voucherNo, s("J9"));
}

TEST_F(TdsReport, LinksToMissingBillsAndJournalsWithoutDebits) {
    // The ids 9999 and 8888 match no record. A lost invoice leaves the base unknown, whereas a
    // lost bill journal gives a known base of 0; callers must keep the two apart.
    journal("J1", "2025-05-01", {dr("SUP1", 150), cr("ACC_TDS_JOB_WORK", 150)}, {}, 9999);
    journal("J2", "2025-05-02", {dr("SUP1", 150), cr("ACC_TDS_JOB_WORK", 150)}, {}, {}, 8888);
    // With no debit line there is no party to find, yet the deduction is still listed, with an
    // empty code and name.
    journal("J3", "2025-05-03", {cr("ACC_TDS_JOB_WORK", 10)});
    const std::vector<TdsDeduction> found = all();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].baseAmount, std::nullopt);  // the bill is gone
    EXPECT_EQ(found[1].baseAmount, std::optional<double>(0));  // the bill journal is gone
    EXPECT_EQ(found[2].partyCode, s(""));
    EXPECT_EQ(found[2].partyName, s(""));
}

TEST_F(TdsReport, WithoutTheSectionMasterBasesThatNeedARateStayUnknown) {
    // The file goes first and the cache second; a master loaded earlier could otherwise still
    // supply the rate.
    env_.removeDataFile(s("final_sme_tds_master_2025.csv"));
    TdsMasterService::resetForTests();
    journal("J1", "2025-05-01", {dr("SUP3", 20), cr("ACC_TDS_TRANSPORT", 20)});
    // Must exist before the deductions are read, because the master is loaded on that call and its
    // failure is only logged. With the file in place, 20 at 2 % would have given a base of 1000.
    DebugCapture debug;
    const std::vector<TdsDeduction> found = all();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].baseAmount, std::nullopt);
    EXPECT_TRUE(debug.has(s("TDS master load error: ")));
}

// Guards against a lookup for each bill: the number of SQL statements must not grow with the
// number of deductions.
TEST_F(TdsReport, AYearOfDeductionsTakesAsManyStatementsAsOne) {
    auto countStatements = [&] {
        int statements = 0;
        // The failure hook serves as a counter here. Returning a null string lets the statement
        // run as usual, and clearing the hook afterwards keeps later inserts out of the count.
        db_->setFailureHook([&](const QString&) {
            ++statements;
            return QString();
        });
        all();
        db_->setFailureHook({});
        return statements;
    };
    BillSpec bill;
    bill.type = s("PURCHASE");
    bill.no = s("B0");
    bill.date = s("2025-04-01");
    bill.party = s("SUP1");
    bill.grand = 1000;
    journal("J0", "2025-04-01", {dr("SUP1", 10), cr("ACC_TDS_JOB_WORK", 10)}, {},
            books_->bill(bill));
    const int one = countStatements();
    // One transaction around the inserts spares SQLite a commit for each of them; it is committed
    // before anything is counted.
    SqlTransaction txn(*db_);
    // Starts at 1 because B0 and J0 exist already: 1 + 1999 gives the 2000 deductions expected
    // below. Each journal gets its own bill, so repeated lookups could not hide behind a shared
    // one.
    for (int i = 1; i < 2000; ++i) {
        bill.no = s("B") + QString::number(i);
        journal(QByteArray("J" + QByteArray::number(i)).constData(), "2025-06-01",
                {dr("SUP1", 10), cr("ACC_TDS_JOB_WORK", 10)}, {}, books_->bill(bill));
    }
    txn.commit();
    const int many = countStatements();
    EXPECT_EQ(one, many);
    EXPECT_EQ(all().size(), 2000u);
}

TEST_F(TdsReport, GroupRowsFoldsAPartysMonthIntoOneCredit) {
    rename("SUP1", "M/s. Alpha & Sons");
    rename("SUP2", "Beta Traders");
    rename("SUP3", "Alpha Two");
    const qint64 june3 = journal("J1", "2025-06-03", {dr("SUP1", 300), cr("ACC_TDS_JOB_WORK", 300)});
    journal("J2", "2025-06-20", {dr("SUP1", 500), cr("ACC_TDS_JOB_WORK", 500)});
    const QString account = s("ACC_TDS_JOB_WORK");
    // Queries the ledger afresh on each call, so journals booked between calls show up in the next
    // result.
    auto rowsTo = [&](const char* to) {
        return LedgerReportHelper::getLedgerEntries(*db_, account, kTdsCo, s("2025-06-01"), s(to));
    };
    // The range stops on 15 June, so J2 of 20 June stays out and the credit is 300. The group is
    // dated at the end of the range, not at the end of the month.
    const TdsGroupedRows mid =
        TdsReportHelper::groupRows(*db_, kTdsCo, s("2025-06-01"), account, rowsTo("2025-06-15"),
                                   s("2025-06-15"));
    ASSERT_EQ(mid.rows.size(), 1u);
    const LedgerRow& g = mid.rows[0];
    EXPECT_EQ(g.entryDate, s("2025-06-15"));
    EXPECT_EQ(g.srcTable, s("TDS_GROUP"));
    EXPECT_EQ(g.srcId, 0);
    EXPECT_EQ(g.vType, s("JOURNAL"));
    // Built from the month and the first word of the party name, in capitals and without the
    // leading "M/s."; the label below keeps the full name.
    EXPECT_EQ(g.voucherNo, s("TDS/JUN-ALPHA"));
    EXPECT_EQ(g.otherLabel, s("M/s. Alpha & Sons"));
    EXPECT_EQ(g.credit, 300);
    // The key joins the source table, the party code and the month. The same key finds the
    // original rows in groups, so a caller can open up a folded line.
    EXPECT_EQ(g.hideKey(), s("TDS_GROUP-SUP1|2025-06"));
    ASSERT_EQ(mid.groups.size(), 1u);
    const auto& members = mid.groups.at(s("TDS_GROUP-SUP1|2025-06"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].journalId, june3);

    // Two parties on 30 June come after that date's ordinary rows, by name.
    journal("J3", "2025-06-30", {dr("SUP2", 40), cr("ACC_TDS_JOB_WORK", 40)});
    journal("J4", "2025-06-30", {dr("SUP3", 60), cr("ACC_TDS_JOB_WORK", 60)});
    // A debit on the TDS account is not folded; it keeps its source table and its place as an
    // ordinary row before the groups.
    journal("J5", "2025-06-30", {dr("ACC_TDS_JOB_WORK", 100), dr("SUP3", 5), cr("ACC_CASH", 105)});
    const TdsGroupedRows full = TdsReportHelper::groupRows(
        *db_, kTdsCo, s("2025-06-01"), account, rowsTo("2025-06-30"), s("2025-06-30"));
    ASSERT_EQ(full.rows.size(), 4u);
    EXPECT_EQ(full.rows[0].srcTable, s("JOURNAL"));
    EXPECT_EQ(full.rows[0].debit, 100);
    QStringList labels;
    for (size_t i = 1; i < full.rows.size(); ++i) labels << full.rows[i].otherLabel;
    // Sorting uses the full name, "M/s." included, so SUP1 comes last although its voucher number
    // says ALPHA.
    EXPECT_EQ(labels, (QStringList{s("Alpha Two"), s("Beta Traders"), s("M/s. Alpha & Sons")}));
    // Now both June credits are in range: 300 + 500 = 800, with two member rows behind them.
    EXPECT_EQ(full.rows[3].credit, 800);
    EXPECT_EQ(full.groups.at(s("TDS_GROUP-SUP1|2025-06")).size(), 2u);

    // Any other account comes back as it was.
    const auto cash = LedgerReportHelper::getLedgerEntries(*db_, s("ACC_CASH"), kTdsCo,
                                                           s("2025-06-01"), s("2025-06-30"));
    const TdsGroupedRows same = TdsReportHelper::groupRows(*db_, kTdsCo, s("2025-06-01"),
                                                           s("ACC_CASH"), cash, s("2025-06-30"));
    EXPECT_EQ(same.rows.size(), cash.size());
    EXPECT_TRUE(same.groups.empty());
}

TEST_F(TdsReport, QuartersAndHeadLabels) {
    // The year is the one in which the financial year starts. Quarter 1 is April to June, so
    // quarter 4 of 2025 runs from January to March 2026.
    const TdsQuarter q1{2025, 1};
    EXPECT_EQ(TdsQuarter::iso(q1.from()), s("2025-04-01"));
    EXPECT_EQ(TdsQuarter::iso(q1.to()), s("2025-06-30"));
    const TdsQuarter q4{2025, 4};
    const auto months = q4.months();
    EXPECT_EQ(TdsQuarter::ym(months[0]), s("2026-01"));
    EXPECT_EQ(TdsQuarter::ym(months[2]), s("2026-03"));
    EXPECT_EQ(TdsQuarter::iso(q4.to()), s("2026-03-31"));
    EXPECT_EQ(TdsQuarter::iso(TdsQuarter{2025, 3}.to()), s("2025-12-31"));

    // A leading "TDS", with or without "on", is dropped in either case, outer spaces are trimmed
    // and the rest is put in capitals. A name without that prefix is only capitalised, and an
    // empty one stays empty.
    const std::pair<const char*, const char*> labels[] = {
        {"TDS on Interest", "INTEREST"}, {"tds rent", "RENT"}, {"  TDS Job Work ", "JOB WORK"},
        {"Rent paid", "RENT PAID"},      {"", ""}};
    for (const auto& [name, head] : labels) {
        TdsReportSection section;
        section.ledgerName = s(name);
        EXPECT_EQ(section.headLabel(), s(head)) << name;
    }
}

TEST_F(TdsReport, BuildGathersPartiesByMonthAndTheChallansOfTheQuarter) {
    rename("SUP1", "m/s. Alpha & Sons");
    rename("SUP2", "Beta Traders");
    rename("ACC_TDS_JOB_WORK", "TDS Job Work");
    BillSpec bill;
    bill.type = s("PURCHASE");
    bill.no = s("45");
    bill.date = s("2025-04-10");
    bill.party = s("SUP1");
    bill.grand = 20000;
    journal("J1", "2025-04-10", {dr("SUP1", 200), cr("ACC_TDS_JOB_WORK", 200)}, {},
            books_->bill(bill));
    // Invoice 4242 does not exist, so May's base is unknown while its tax of 150 is still
    // reported.
    journal("J2", "2025-05-10", {dr("SUP2", 150), cr("ACC_TDS_JOB_WORK", 150)}, {}, 4242);
    journal("J3", "2025-07-01", {dr("SUP2", 99), cr("ACC_TDS_JOB_WORK", 99)});  // next quarter
    // The payment has been made but bank code, challan number and date are still null; such a
    // challan must be listed all the same.
    challan("ACC_TDS_JOB_WORK", "2025-05", 150, 3, {}, {}, {});
    challan("ACC_TDS_JOB_WORK", "2025-04", 200, 0, s("0510032"), s("12345"), s("2025-05-07"));
    challan("ACC_TDS_JOB_WORK", "2025-06", 999, 0, {}, {}, {}, true);  // cancelled payment
    // This account has a challan but no deduction in the quarter, and that alone is enough to give
    // it a section.
    challan("ACC_TDS_INTEREST", "2025-06", 1000, 30, {}, s("7"), s("2025-07-07"));
    challan("ACC_TDS_RENT", "2025-07", 500, 0, {}, {}, {});  // next quarter

    const std::vector<TdsReportSection> sections =
        TdsReportHelper::build(*db_, kTdsCo, TdsQuarter{2025, 1});
    // The rent challan for July opens no third section.
    ASSERT_EQ(sections.size(), 2u);
    // By name: "TDS Job Work" before "TDS on Interest".
    const TdsReportSection& job = sections[0];
    EXPECT_EQ(job.ledgerName, s("TDS Job Work"));
    ASSERT_EQ(job.parties.size(), 2u);
    EXPECT_EQ(job.parties[0].partyName, s("Beta Traders"));
    // The three places stand for April, May and June. The flag marks May as unknown, so the total
    // of 0 below is not read as a real base.
    EXPECT_EQ(job.parties[0].baseMissing, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(job.parties[0].tds, (std::array<double, 3>{0, 150, 0}));
    EXPECT_EQ(job.parties[0].totalAmount(), 0);
    EXPECT_EQ(job.parties[1].amounts, (std::array<double, 3>{20000, 0, 0}));
    EXPECT_EQ(job.monthTds(), (std::array<double, 3>{200, 150, 0}));
    // Interest comes from the challans, not from the journals: 3 for May. The cancelled payment
    // for June adds nothing.
    EXPECT_EQ(job.interest, (std::array<double, 3>{0, 3, 0}));
    ASSERT_EQ(job.challans.size(), 2u);
    // A challan without a date sorts first (NULL before any text).
    EXPECT_EQ(job.challans[0].month, 1);
    // Tax and interest together: 150 + 3.
    EXPECT_EQ(job.challans[0].amount, 153);
    EXPECT_EQ(job.challans[1].challanNo, s("12345"));
    EXPECT_EQ(job.challans[1].bsrCode, s("0510032"));

    const TdsReportSection& interest = sections[1];
    EXPECT_EQ(interest.headLabel(), s("INTEREST"));
    EXPECT_TRUE(interest.parties.empty());
    ASSERT_EQ(interest.challans.size(), 1u);
    EXPECT_EQ(interest.challans[0].amount, 1030);
    EXPECT_EQ(interest.interest, (std::array<double, 3>{0, 0, 30}));

    // Nothing was deducted or paid for October to December, so no section is made, not even an
    // empty one.
    EXPECT_TRUE(TdsReportHelper::build(*db_, kTdsCo, TdsQuarter{2025, 3}).empty());
}

TEST_F(TdsReport, GroupedLedgerRunsFromTheOpeningThroughGroupedAndOtherRows) {
    rename("SUP1", "Alpha");
    // A negative balance is a credit balance, here tax already owed when the period starts.
    db_->execute(s("UPDATE ledgers SET opening_balance = -100 WHERE company_id = ? AND "
                   "account_code = 'ACC_TDS_JOB_WORK'"),
                 {kTdsCo});
    journal("J1", "2025-04-10", {dr("SUP1", 120), cr("ACC_TDS_JOB_WORK", 120)});
    journal("J2", "2025-04-20", {dr("SUP1", 80), cr("ACC_TDS_JOB_WORK", 80)});
    PaymentSpec pay;
    pay.no = s("P1");
    pay.date = s("2025-05-07");
    pay.party = s("ACC_TDS_JOB_WORK");
    pay.total = 200;
    books_->payment(pay);
    books_->contra(s("C1"), s("2025-05-08"), s("ACC_TDS_JOB_WORK"), s("ACC_CASH"), 5);
    const TdsGroupedLedger ledger = TdsReportHelper::groupedLedger(
        *db_, kTdsCo, s("2025-04-01"), s("ACC_TDS_JOB_WORK"), s("2025-08-15"));
    // Debits add and credits subtract: -100 - 200 + 200 + 5 = -95. The April group is dated 30
    // April because the range ends well after that month, and so it comes before the payment of 7
    // May.
    EXPECT_EQ(ledger.opening, -100);
    ASSERT_EQ(ledger.lines.size(), 3u);
    EXPECT_EQ(ledger.lines[0].type, s("Jrnl"));
    EXPECT_EQ(ledger.lines[0].date, s("2025-04-30"));
    EXPECT_EQ(ledger.lines[0].voucherNo, s("TDS/APR-ALPHA"));
    EXPECT_EQ(ledger.lines[0].credit, 200);
    EXPECT_EQ(ledger.lines[1].type, s("Pymt"));
    EXPECT_EQ(ledger.lines[1].debit, 200);
    EXPECT_EQ(ledger.lines[2].type, s("Cntr"));
    EXPECT_EQ(ledger.closing, -95);
}

}  // namespace
