/*
 * Checks how TDS on a party's bills is worked out, from the lines of a journal to the amount to
 * deduct. billHeads finds the party and the taxable heads in the lines, and decide weighs each
 * head against the limits of its section. For that it needs what the period has already booked and
 * taxed, which partyHistory rebuilds from stored journals and purchases. Both totals are kept
 * under the text that periodKey makes from section and date. The first tests use fixed ledgers and
 * a history built by hand, the last ones a company file.
 */
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/accounts/account_group_helper.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/vouchers/tds/tds_engine.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Four sections at 10 % and the job-work section at 2 %, each with its TDS ledger.
std::vector<TdsSection> sections() {
    // Rates are fractions and not percentages: 0.1 on 10,000 is 1,000.
    const auto section = [](const char* code, double rate, const char* ledger) {
        return TdsSection{s(code), s(code) + s(" section"), rate, s(ledger)};
    };
    return {section("1027", 0.1, "ACC_TDS_PROF_TECH_FEES"),
            section("1025", 0.1, "ACC_TDS_TRANSPORT"), section("1009", 0.1, "ACC_TDS_RENT"),
            section("1022", 0.1, "ACC_TDS_INTEREST"), section("1024", 0.02, "ACC_TDS_JOB_WORK")};
}

// A credited ledger in one of these groups is the party of the bill. Exactly one such party must
// be credited for billHeads to give an answer.
const QStringList kPartyGroups{s("GRP_SUNDRY_DEBTORS"), s("GRP_SUNDRY_CREDITORS"),
                               s("GRP_JOB_WORKER")};
// No ledger in fixtureLedgers belongs to this group. Job workers are covered by the last test, on
// stored ledgers.
const QStringList kJobWorkerGroups{s("GRP_JOB_WORKER")};
// A debit to a ledger of this group leads to the job-work section through its group, as
// ACC_JOB_WORK_CHARGES shows.
const QStringList kJobWorkPaidGroups{s("GRP_JOB_WORK_PAID")};

// The keys are the column names of the ledgers table, because the tests on a company file hand
// stored rows to the same engine. Without a pan the value is a null QVariant.
QVariantMap ledgerRow(const char* group, QVariant pan = {}, int transporter = 0, int gst = 0) {
    return {{s("group_code"), s(group)},
            {s("pan_no"), pan},
            {s("transporter_declaration"), transporter},
            {s("is_gst_ledger"), gst}};
}

// The ledgers the pure cases know; any other code has no row.
TdsLedgerLookup fixtureLedgers() {
    // Static, so the returned function can use the table without capturing it and after this call
    // has ended. NOPAN has a PAN of the wrong form, not an empty one, and TRUCKS is the only
    // ledger with the transporter declaration.
    static const QHash<QString, QVariantMap> rows{
        {s("SUP1"), ledgerRow("GRP_SUNDRY_CREDITORS", s("ABCDE1234F"))},
        {s("SUP2"), ledgerRow("GRP_SUNDRY_CREDITORS", s("ABCDE1234F"))},
        {s("CUS1"), ledgerRow("GRP_SUNDRY_DEBTORS", s("ABCDE1234F"))},
        {s("NOPAN"), ledgerRow("GRP_SUNDRY_CREDITORS", s("ABC12"))},
        {s("TRUCKS"), ledgerRow("GRP_SUNDRY_CREDITORS", s("ABCDE1234F"), 1)},
        {s("ACC_CASH"), ledgerRow("GRP_CASH_IN_HAND")},
        {s("ACC_LEGAL_PROFESSIONAL"), ledgerRow("GRP_INDIRECT_EXPENSE")},
        {s("ACC_FREIGHT_OUTWARD"), ledgerRow("GRP_INDIRECT_EXPENSE")},
        {s("ACC_OFFICE_RENT"), ledgerRow("GRP_INDIRECT_EXPENSE")},
        {s("ACC_INTEREST_PAID"), ledgerRow("GRP_INDIRECT_EXPENSE")},
        {s("ACC_BANK_CHARGES"), ledgerRow("GRP_INDIRECT_EXPENSE")},
        {s("ACC_JOB_WORK_CHARGES"), ledgerRow("GRP_JOB_WORK_PAID")},
        {s("ACC_CGST_INPUT"), ledgerRow("GRP_DUTIES_TAXES", {}, 0, 1)},
        {s("ACC_SGST_INPUT"), ledgerRow("GRP_DUTIES_TAXES", {}, 0, 1)},
        {s("ACC_TDS_RENT"), ledgerRow("GRP_DUTIES_TAXES")},
        {s("ACC_TDS_PROF_TECH_FEES"), ledgerRow("GRP_DUTIES_TAXES")},
        {s("ACC_TDS_RECEIVABLE"), ledgerRow("GRP_CURRENT_ASSETS")},
    };
    return [](const QString& code) -> std::optional<QVariantMap> {
        const auto it = rows.constFind(code);
        // An unknown code gives no value, not an empty row. The UNKNOWN and empty accounts in the
        // cases below take this path.
        if (it == rows.cend()) return std::nullopt;
        return *it;
    };
}

// The flag is true for a debit and false for a credit. The amount keeps its own sign, so a debit
// of -50 stays a debit.
TdsLineInput dr(const char* account, double amount) {
    return {s(account), true, amount};
}
TdsLineInput cr(const char* account, double amount) {
    return {s(account), false, amount};
}

// The rate is the one applied to the party, so it is already doubled to 0.2 where higherRate is
// set.
struct ExpectedHead {
    const char* section;
    double base;
    double rate;
    bool higherRate;
};

}  // namespace

TEST(TdsBillHeads, FromTheLinesOfAJournal) {
    const struct Case {
        const char* name;
        std::vector<TdsLineInput> lines;
        // No answer is different from an answer without heads. It is given when the party is not
        // clear or when TDS was entered by hand, while a party with nothing to tax still gets an
        // answer.
        bool none;  // no answer at all
        const char* party;
        // A single head is taxed on the party's credit less GST: 11,850 - 900 - 900 = 10,050,
        // which takes in a bank charge of 50. If GST exceeds the credit, as with 800 - 900, the
        // head keeps its debit of 1,000. Two heads keep their own debits, summed by section:
        // 10,000 + 5,000.25 = 15,000.25. When the declaration drops the freight, the rent left
        // over is still taxed on 60,000 and not on the credit of 110,000.
        std::vector<ExpectedHead> heads;
    } cases[] = {
        {"credit to a TDS payable ledger: entered by hand",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("SUP1", 9000),
          cr("ACC_TDS_PROF_TECH_FEES", 1000)},
         true,
         "",
         {}},
        {"two parties credited",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("SUP1", 5000), cr("SUP2", 5000)},
         true,
         "",
         {}},
        {"no party credited",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("ACC_CASH", 10000)},
         true,
         "",
         {}},
        {"TDS receivable credited is no TDS payable",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("ACC_TDS_RECEIVABLE", 1), cr("SUP1", 9999)},
         false,
         "SUP1",
         {{"1027", 9999, 0.1, false}}},
        {"GST, TDS payable, other parties and lines without a rule form no head",
         {dr("ACC_CGST_INPUT", 900), dr("ACC_TDS_RENT", 100), dr("SUP2", 500), dr("CUS1", 500),
          dr("ACC_BANK_CHARGES", 300), dr("UNKNOWN", 200), dr("", 100),
          dr("ACC_LEGAL_PROFESSIONAL", 0), dr("ACC_OFFICE_RENT", -50), cr("SUP1", 2550)},
         false,
         "SUP1",
         {}},
        {"transporter with the declaration: no 1025 head",
         {dr("ACC_FREIGHT_OUTWARD", 50000), cr("TRUCKS", 50000)},
         false,
         "TRUCKS",
         {}},
        {"transporter's other sections still taxed, on their own lines only",
         {dr("ACC_FREIGHT_OUTWARD", 50000), dr("ACC_OFFICE_RENT", 60000), cr("TRUCKS", 110000)},
         false,
         "TRUCKS",
         {{"1009", 60000, 0.1, false}}},
        {"freight without the declaration",
         {dr("ACC_FREIGHT_OUTWARD", 50000), cr("SUP1", 50000)},
         false,
         "SUP1",
         {{"1025", 50000, 0.1, false}}},
        {"one head is taxed on the party's credit less the GST shown apart",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), dr("ACC_CGST_INPUT", 900), dr("ACC_SGST_INPUT", 900),
          cr("SUP1", 11800)},
         false,
         "SUP1",
         {{"1027", 10000, 0.1, false}}},
        {"one head with a charge beside it: the credit without the GST",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), dr("ACC_BANK_CHARGES", 50),
          dr("ACC_CGST_INPUT", 900), dr("ACC_SGST_INPUT", 900), cr("SUP1", 11850)},
         false,
         "SUP1",
         {{"1027", 10050, 0.1, false}}},
        {"GST above the party's credit leaves the head its own debit",
         {dr("ACC_LEGAL_PROFESSIONAL", 1000), dr("ACC_CGST_INPUT", 900), cr("SUP1", 800),
          cr("ACC_CASH", 1100)},
         false,
         "SUP1",
         {{"1027", 1000, 0.1, false}}},
        {"two heads keep their debits, in first-seen order",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), dr("ACC_OFFICE_RENT", 30000),
          dr("ACC_LEGAL_PROFESSIONAL", 5000.25), dr("ACC_CGST_INPUT", 2000), cr("SUP1", 47000.25)},
         false,
         "SUP1",
         {{"1027", 15000.25, 0.1, false}, {"1009", 30000, 0.1, false}}},
        {"a PAN that does not match takes the higher rate",
         {dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("NOPAN", 10000)},
         false,
         "NOPAN",
         {{"1027", 10000, 0.2, true}}},
        {"job work paid goes to the job-work section",
         {dr("ACC_JOB_WORK_CHARGES", 10000), cr("SUP1", 10000)},
         false,
         "SUP1",
         {{"1024", 10000, 0.02, false}}},
    };
    const auto ledgers = fixtureLedgers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = TdsEngine::billHeads(c.lines, ledgers, kPartyGroups, kJobWorkerGroups,
                                              kJobWorkPaidGroups, sections());
        if (c.none) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->partyCode, s(c.party));
        // An ASSERT, because the loop below indexes both lists and must not run past the shorter
        // one.
        ASSERT_EQ(got->heads.size(), c.heads.size());
        for (size_t i = 0; i < c.heads.size(); ++i) {
            const TdsBillHead& h = got->heads[i];
            EXPECT_EQ(h.sectionCode, s(c.heads[i].section));
            // The section is held twice in a head, by its code and inside partyTds, and the two
            // must agree.
            EXPECT_EQ(h.partyTds.section.code, h.sectionCode);
            // The ledger code is optional, but a section without one forms no head, so it has a
            // value here.
            EXPECT_EQ(h.tdsLedgerCode, *h.partyTds.section.ledgerCode);
            EXPECT_DOUBLE_EQ(h.base, c.heads[i].base);
            EXPECT_DOUBLE_EQ(h.partyTds.rate, c.heads[i].rate);
            EXPECT_EQ(h.partyTds.higherRate, c.heads[i].higherRate);
        }
    }
}

TEST(TdsBillHeads, ASectionWithoutATdsLedgerFormsNoHead) {
    std::vector<TdsSection> list = sections();
    // Relies on 1027 being the first entry that sections() returns.
    list[0].ledgerCode.reset();  // 1027
    const auto got = TdsEngine::billHeads({dr("ACC_LEGAL_PROFESSIONAL", 10000), cr("SUP1", 10000)},
                                          fixtureLedgers(), kPartyGroups, kJobWorkerGroups,
                                          kJobWorkPaidGroups, list);
    // The party is still found, so there is an answer, only without heads.
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->heads.empty());
}

namespace {

// Builds a head directly, without billHeads, so that decide can be tested on any section. The rate
// is 0.1 unless given, for 1024 too, which is why 31,000 gives 3,100 in the cases below. The
// ledger is just a filler that no check reads.
TdsBillHeads oneHead(const char* section, double base, double rate = 0.1) {
    TdsBillHead h;
    h.sectionCode = s(section);
    h.tdsLedgerCode = s("ACC_TDS_X");
    h.partyTds.section.code = h.sectionCode;
    h.partyTds.rate = rate;
    h.base = base;
    return {s("SUP1"), {h}};
}

}  // namespace

// A party's bills one after the other, each booked and its taxed base recorded as the automatic
// TDS journal records it.
TEST(TdsDecide, LimitsAndTheCatchUpOfEarlierBills) {
    // base is what the bill brings, and baseNow is what is taxed together with it, earlier untaxed
    // bills included. periodTotal is everything booked in the period up to and including this
    // bill.
    struct Bill {
        const char* date;
        double base;
        double baseNow;
        double tds;
        double periodTotal;
    };
    const struct Case {
        const char* name;
        const char* section;
        // The order of the bills matters, as each one builds on those before it. For 1024, the
        // bill of 31,000 is above the single-bill limit and is taxed alone, although the year then
        // stands at 106,000. The next bill of 5,000 brings the year to 111,000 and takes up what
        // is left: 111,000 - 31,000 = 80,000.
        std::vector<Bill> bills;
    } cases[] = {
        {"1027: the bill that crosses 50,000 catches up the first",
         "1027",
         {{"2025-05-10", 40000, 0, 0, 40000},
          {"2025-06-10", 20000, 60000, 6000, 60000},
          {"2025-07-10", 5000, 5000, 500, 65000}}},
        {"1027: exactly 50,000 is not above the limit",
         "1027",
         {{"2025-05-10", 50000, 0, 0, 50000}}},
        {"1027: a new financial year starts afresh",
         "1027",
         {{"2026-03-31", 45000, 0, 0, 45000}, {"2026-04-01", 20000, 0, 0, 20000}}},
        {"1025: one bill above 30,000 is taxed alone",
         "1025",
         {{"2025-05-10", 35000, 35000, 3500, 35000}}},
        {"1025: bills of 25,000 wait until the year passes 100,000",
         "1025",
         {{"2025-04-10", 25000, 0, 0, 25000},
          {"2025-05-10", 25000, 0, 0, 50000},
          {"2025-06-10", 25000, 0, 0, 75000},
          {"2025-07-10", 25000, 0, 0, 100000},
          {"2025-08-10", 25000, 125000, 12500, 125000},
          {"2025-09-10", 25000, 25000, 2500, 150000}}},
        {"1025: what the single limit taxed is not taxed again",
         "1025",
         {{"2025-04-10", 35000, 35000, 3500, 35000},
          {"2025-05-10", 25000, 0, 0, 60000},
          {"2025-06-10", 25000, 0, 0, 85000},
          {"2025-07-10", 25000, 75000, 7500, 110000}}},
        {"1024: the single-bill limit, then the year past 100,000 catches up the rest",
         "1024",
         {{"2025-04-05", 20000, 0, 0, 20000},
          {"2025-04-15", 25000, 0, 0, 45000},
          {"2025-05-05", 30000, 0, 0, 75000},
          {"2025-05-20", 31000, 31000, 3100, 106000},
          {"2025-06-10", 5000, 80000, 8000, 111000}}},
        {"1023 has the same limits",
         "1023",
         {{"2025-04-05", 30000, 0, 0, 30000}, {"2025-04-06", 30000.01, 30000.01, 3000, 60000.01}}},
        {"1009: two months of 30,000 are two periods",
         "1009",
         {{"2025-04-30", 30000, 0, 0, 30000}, {"2025-05-01", 30000, 0, 0, 30000}}},
        {"1009: 30,000 and 25,000 in one month",
         "1009",
         {{"2025-04-01", 30000, 0, 0, 30000}, {"2025-04-30", 25000, 55000, 5500, 55000}}},
        {"1022 has no threshold: every bill",
         "1022",
         {{"2025-04-01", 1000, 1000, 100, 1000}, {"2025-04-02", 10, 10, 1, 10}}},
        {"tax of 1,234.561 goes up to 1,235",
         "1022",
         {{"2025-04-01", 12345.61, 12345.61, 1235, 12345.61}}},
        {"tax of 6,000.000000000001 stays 6,000",
         "1022",
         {{"2025-04-01", 60000, 60000, 6000, 60000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One history for all the bills of a case and a new one for the next case, so nothing
        // carries over between cases.
        TdsPartyHistory history;
        for (const Bill& b : c.bills) {
            SCOPED_TRACE(b.date);
            const auto decisions =
                TdsEngine::decide(oneHead(c.section, b.base), s(b.date), history);
            ASSERT_EQ(decisions.size(), 1u);
            const TdsDecision& d = decisions.front();
            EXPECT_DOUBLE_EQ(d.baseNow, b.baseNow);
            EXPECT_DOUBLE_EQ(d.tds, b.tds);
            EXPECT_DOUBLE_EQ(d.periodTotal, b.periodTotal);
            // A decision carries a limit exactly when its section has one. 1022 has none.
            EXPECT_EQ(d.threshold.has_value(), TdsEngine::threshold(s(c.section)).has_value());
            // The key comes from the bill's own date, so a bill in a new month or year finds no
            // totals and starts again from zero.
            const QString key = TdsEngine::periodKey(s(c.section), s(b.date));
            // Added only after the decision. decide adds the bill to the booked total itself, so
            // booking it earlier would count it twice.
            history.booked[key] += b.base;
            // Records baseNow and not the bill's own base. After 60,000 was taxed with a bill of
            // 20,000, the next bill of 5,000 leaves 65,000 - 60,000 = 5,000 to tax. With the
            // smaller figure the first 40,000 would be taxed again.
            if (d.tds > 0) history.taxed[key] += d.baseNow;
        }
    }
}

TEST(TdsDecide, LimitsCompareWholePaiseAndHeadsKeepTheirOrder) {
    // A booked total summed from stored REAL bases carries noise above 40,000.
    TdsPartyHistory history;
    // With the bill of 10,000 the total is a hair above 50,000 as a double but equal to it in
    // paise, so the limit is not passed.
    history.booked[s("1027|FY2025")] = 40000.0 + 1e-9;
    auto bill = oneHead("1027", 10000);
    auto d = TdsEngine::decide(bill, s("2025-06-01"), history);
    EXPECT_EQ(d.front().baseNow, 0.0);
    EXPECT_EQ(d.front().tds, 0.0);

    // The higher rate of a party without a PAN, and two heads decided in their order.
    bill.heads.front().partyTds.rate = 0.2;
    // One paisa more brings the total to 50,000.01, which is above the limit. Nothing was taxed
    // before, so the whole of it is taxed now.
    bill.heads.front().base = 10000.01;
    // A second head on the same bill, from a section without a limit. It must neither change the
    // first decision nor come before it.
    bill.heads.push_back(oneHead("1022", 999.99).heads.front());
    d = TdsEngine::decide(bill, s("2025-06-01"), history);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].head.sectionCode, s("1027"));
    EXPECT_DOUBLE_EQ(d[0].baseNow, 50000.01);
    EXPECT_DOUBLE_EQ(d[0].tds, 10000);  // 10,000.002 is 10,000.00 to the paisa
    EXPECT_EQ(d[1].head.sectionCode, s("1022"));
    EXPECT_FALSE(d[1].threshold.has_value());
    EXPECT_DOUBLE_EQ(d[1].tds, 100);  // 99.999 is 100.00 to the paisa
}

// 1009 and 1008 are counted by month, the other sections used here by financial year. That year
// starts on 1 April and is named by its first calendar year, so January to March 2026 belong to
// 2025.
TEST(TdsPeriods, KeysAndYearsFromTheDate) {
    EXPECT_EQ(TdsEngine::periodKey(s("1009"), s("2025-05-10")), s("1009|2025-05"));
    EXPECT_EQ(TdsEngine::periodKey(s("1008"), s("2026-03-31")), s("1008|2026-03"));
    EXPECT_EQ(TdsEngine::periodKey(s("1027"), s("2025-05-10")), s("1027|FY2025"));
    EXPECT_EQ(TdsEngine::periodKey(s("1027"), s("2026-03-31")), s("1027|FY2025"));
    EXPECT_EQ(TdsEngine::periodKey(s("1022"), s("2026-04-01")), s("1022|FY2026"));
    EXPECT_EQ(TdsEngine::fyStartYear(s("2026-03-31")), 2025);
    EXPECT_EQ(TdsEngine::fyStartYear(s("2026-04-01")), 2026);
    EXPECT_EQ(TdsEngine::fyStartYear(s("2026-01-01")), 2025);
    // The date must be exactly yyyy-mm-dd and a real one. Unpadded parts, a short year, slashes, a
    // month 13 and a time at the end are all refused, because a loosely read date would put a bill
    // under the wrong key.
    for (const char* bad : {"2025-5-1", "2025-05-1", "25-05-10", "2025/05/10", "2025-13-01",
                            "2025-05-10 10:00", "", "abcd-ef-gh"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TdsEngine::fyStartYear(s(bad)), DataError);
        // Tried with a monthly section as well, so a bad date is refused there too and does not
        // end up as part of a key.
        EXPECT_THROW(TdsEngine::periodKey(s("1009"), s(bad)), DataError);
    }
}

namespace {

// Works on a company file with two suppliers that both have a valid PAN. The tests write journals
// and purchases through books_ and compare the totals that partyHistory finds in them.
class TdsHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        party("SUP1", "ABCDE1234F");
        party("SUP2", "ABCDE1234F");
        // Read after both parties are added, so that their rows include the PAN. This is a copy: a
        // ledger added later has to be put into ledgers_ by the test itself.
        for (const auto& r : db_->query(s("SELECT * FROM ledgers WHERE company_id = ?"), {kCo}))
            ledgers_.insert(r.value(s("account_code")).toString(), r);
    }
    void party(const char* code, const char* pan) {
        books_->ledger(s(code), s(code), s("GRP_SUNDRY_CREDITORS"));
        // The PAN is written by a separate UPDATE, so the ledger row has to exist first.
        db_->execute(s("UPDATE ledgers SET pan_no = ? WHERE account_code = ?"), {s(pan), s(code)});
    }
    // A journal bill: the expenses debited, the party credited with their total.
    qint64 bill(const char* no, const char* date, const char* party,
                std::vector<std::pair<const char*, double>> debits, bool cancelled = false,
                QVariant againstInvoice = {}) {
        JournalSpec j{.no = s(no), .date = s(date)};
        double total = 0;
        for (const auto& [account, amount] : debits) {
            j.lines.push_back({s(account), s("DEBIT"), amount});
            total += amount;
        }
        // The credit equals the sum of the debits, so the journal balances. With GST among the
        // debits it is more than the taxable amount.
        j.lines.push_back({s(party), s("CREDIT"), total});
        j.cancelled = cancelled;
        // A value here marks the journal as the TDS journal of an invoice, which the history must
        // not count as a bill.
        j.tdsAgainstInvoice = againstInvoice;
        return books_->journal(j);
    }
    // The automatic TDS journal of a journal bill, its credit line carrying the taxed base.
    void tdsJournal(const char* no, const char* date, qint64 against, const char* party,
                    const char* section, double base, double tds, bool cancelled = false) {
        // Holds only the debit to the party. The credit is added below under the id returned here.
        const qint64 id = books_->journal({.no = s(no),
                                           .date = s(date),
                                           .lines = {{s(party), s("DEBIT"), tds}},
                                           .cancelled = cancelled,
                                           .tdsAgainstJournal = against});
        // The credit line carries the section, the base and the party from which the taxed total
        // is read. The base may be larger than the bill, as it includes what was caught up. The
        // ledger is the same whatever the section.
        db_->execute(s("INSERT INTO journal_entries (journal_id, account_code, entry_type, amount, "
                       "tds_section_code, tds_base_amount, tds_party_code) "
                       "VALUES (?, 'ACC_TDS_PROF_TECH_FEES', 'CREDIT', ?, ?, ?, ?)"),
                     {id, tds, s(section), base, s(party)});
    }
    // Gives the totals for the financial year in which the date falls, using the copied ledgers
    // and the groups expanded from the company file.
    TdsPartyHistory history(const char* date, const char* party = "SUP1") {
        const QStringList partyGroups = AccountGroupHelper::expand(
            *db_, kCo, {s("GRP_SUNDRY_DEBTORS"), s("GRP_SUNDRY_CREDITORS")});
        const auto lookup = [this](const QString& code) -> std::optional<QVariantMap> {
            const auto it = ledgers_.constFind(code);
            if (it == ledgers_.cend()) return std::nullopt;
            return *it;
        };
        return TdsEngine::partyHistory(
            *db_, kCo, s(date), s(party), lookup, partyGroups,
            AccountGroupHelper::expand(*db_, kCo, {s("GRP_JOB_WORKER")}),
            AccountGroupHelper::expand(*db_, kCo, {s("GRP_JOB_WORK_PAID")}), sections());
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    // Built on *db_, so it is declared after db_ and destroyed before it.
    std::unique_ptr<Books> books_;
    QHash<QString, QVariantMap> ledgers_;
};

}  // namespace

TEST_F(TdsHistory, BookedAndTaxedFromTheStoredJournals) {
    bill("J1", "2025-05-10", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 40000}});
    const qint64 j2 = bill("J2", "2025-06-10", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 20000}});
    // The base of 60,000 covers J1 and J2 together, as the second bill passes the limit and
    // catches up the first.
    tdsJournal("T2", "2025-06-10", j2, "SUP1", "1027", 60000, 6000);
    bill("J3", "2025-04-15", "SUP1", {{"ACC_OFFICE_RENT", 30000}});
    bill("J4", "2025-07-01", "SUP1",
         {{"ACC_LEGAL_PROFESSIONAL", 10000}, {"ACC_CGST_INPUT", 900}, {"ACC_SGST_INPUT", 900}});
    // Never booked or taxed: a cancelled bill with its cancelled TDS journal, an automatic TDS
    // journal that credits the party, another party's bills, and the years either side.
    const qint64 j5 = bill("J5", "2025-08-01", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 90000}}, true);
    tdsJournal("T5", "2025-08-01", j5, "SUP1", "1027", 90000, 9000, true);
    // An ordinary-looking bill of 7,000, left out only because the last argument ties it to an
    // invoice.
    bill("J6", "2025-08-02", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 7000}}, false, 1);
    const qint64 j7 = bill("J7", "2025-08-03", "SUP2", {{"ACC_LEGAL_PROFESSIONAL", 70000}});
    tdsJournal("T7", "2025-08-03", j7, "SUP2", "1027", 70000, 7000);
    bill("J8", "2026-04-01", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 30000}});
    bill("J9", "2025-03-31", "SUP1", {{"ACC_LEGAL_PROFESSIONAL", 30000}});
    // Journals of another company in the same file. X1 has the same party code and a date within
    // the year, so only the company keeps it out.
    Books other(*db_, s("OVCOMP002"), false);
    other.journal({.no = s("X1"),
                   .date = s("2025-06-01"),
                   .lines = {{s("ACC_LEGAL_PROFESSIONAL"), s("DEBIT"), 5000},
                             {s("SUP1"), s("CREDIT"), 5000}}});

    const TdsPartyHistory h = history("2025-09-01");
    // 1027 adds up J1, J2 and J4: 40,000 + 20,000 + 10,000, where J4 counts its credit of 11,800
    // less 1,800 GST. The rent of J3 stands under its own month, though the history was asked for
    // as of September.
    const QHash<QString, double> booked{{s("1027|FY2025"), 70000}, {s("1009|2025-04"), 30000}};
    const QHash<QString, double> taxed{{s("1027|FY2025"), 60000}};
    EXPECT_EQ(h.booked, booked);
    EXPECT_EQ(h.taxed, taxed);

    // The next bill of the year is taxed on all that was not taxed yet.
    const auto heads = TdsEngine::billHeads(
        {dr("ACC_LEGAL_PROFESSIONAL", 5000), cr("SUP1", 5000)},
        [this](const QString& code) -> std::optional<QVariantMap> {
            return ledgers_.contains(code) ? std::optional(ledgers_.value(code)) : std::nullopt;
        },
        {s("GRP_SUNDRY_CREDITORS")}, {}, {}, sections());
    const auto d = TdsEngine::decide(*heads, s("2025-09-01"), h);
    ASSERT_EQ(d.size(), 1u);
    // 70,000 booked and 5,000 new make 75,000. Less the 60,000 already taxed, 15,000 remain, with
    // a tax of 1,500.
    EXPECT_DOUBLE_EQ(d.front().baseNow, 15000);
    EXPECT_DOUBLE_EQ(d.front().tds, 1500);

    // The next year holds only the bill of 1 April.
    const TdsPartyHistory next = history("2026-04-01");
    // The year starts empty on 1 April: nothing booked or taxed in 2025 is carried into it.
    EXPECT_EQ(next.booked, (QHash<QString, double>{{s("1027|FY2026"), 30000}}));
    EXPECT_TRUE(next.taxed.isEmpty());
    // The date is checked here as strictly as in periodKey: a month without its leading zero is
    // refused.
    EXPECT_THROW(history("2025-9-01"), DataError);
}

// A job worker's purchases of the year count on their taxable value under the section of its
// PAN, beside its journals; cancelled ones, other years and a supplier who is no job worker
// count nothing.
TEST_F(TdsHistory, AJobWorkersPurchasesAreBookedBesideItsJournals) {
    books_->ledger(s("JW"), s("JW"), s("GRP_JOB_WORKER"));
    db_->execute(s("UPDATE ledgers SET pan_no = 'AAFCB5678K' WHERE account_code = 'JW'"));
    // The ledger was added after SetUp took its copy, so it is put in by hand, and only once the
    // PAN is set, or the copied row would lack it.
    ledgers_.insert(s("JW"), db_->query(s("SELECT * FROM ledgers WHERE account_code = 'JW'"))[0]);
    // Tax and round-off make the grand total differ from the taxable value, so counting the wrong
    // one would show: 20,000 taxable becomes 23,600.40.
    const auto purchase = [&](const char* no, const char* date, const char* party, double taxable,
                              bool cancelled = false) {
        books_->bill({.type = s("PURCHASE"),
                      .no = s(no),
                      .date = s(date),
                      .party = s(party),
                      .taxable = taxable,
                      .cgst = taxable * 0.09,
                      .sgst = taxable * 0.09,
                      .roundOff = 0.4,
                      .grand = taxable * 1.18 + 0.4,
                      .cancelled = cancelled});
    };
    purchase("P1", "2025-04-10", "JW", 20000);
    purchase("P2", "2025-05-10", "JW", 25000.5);
    purchase("P3", "2025-05-11", "JW", 90000, true);
    purchase("P4", "2026-04-01", "JW", 90000);
    purchase("P5", "2025-05-12", "SUP1", 90000);
    // A journal on the job-work ledger falls under the same section as the purchases, so both add
    // up under one key.
    bill("J1", "2025-06-10", "JW", {{"ACC_JOB_WORK_CHARGES", 10000}});
    // P1, P2 and J1 count: 20,000 + 25,000.5 + 10,000 = 55,000.5. P3 is cancelled and P4 belongs
    // to the next year.
    EXPECT_EQ(history("2025-09-01", "JW").booked,
              (QHash<QString, double>{{s("1024|FY2025"), 55000.5}}));
    // SUP1 has a purchase of 90,000 in the same year, but it is not in the job-worker group, so
    // its history stays empty.
    EXPECT_TRUE(history("2025-09-01").booked.isEmpty());
}
