// A TDS payment: its month and the months offered, the tax still due for the month, the
// interest for depositing late as its own line pushed into the grid, and the challan details;
// and the further debit lines of a payment.
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "vouchers/bank/payment_tds.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The same company code goes to selectCompany, into the raw challan rows and into the due queries,
// so the rows a test writes are in the scope it later asks about.
const QString kPaymentTdsCo = s("OVCOMP001");
const QString kTds = s("ACC_TDS_PROF_TECH_FEES");
const QString kInterest = s("ACC_INTEREST_ON_TDS");

// The 11:00 matters for the interest cases: a deposit on 7 May at 11:00 must still count as on
// time, which a comparison against midnight at the start of that day would get wrong.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(11, 0));
}

// Grid amounts are rupees held as doubles, while the interest and total functions below work in
// whole paise: 300 here is 30000 there.
DcLine line(const char* side, const QString& code, double amount, const char* name = "") {
    return DcLine{.side = s(side), .accountCode = code, .accountName = s(name), .amount = amount};
}

// Books with a real company database behind them. Members are destroyed in reverse order, so
// books_ and db_ go before sync_ and env_, and TearDown has already removed the sync fake by then.
class TdsBooks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counting fake is installed before the company is selected, so nothing from that
        // point on meets another sync service.
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kPaymentTdsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
    }
    void TearDown() override { DriveSyncService::resetForTests(); }
    // Posts a balanced journal: the fee account is debited and the TDS ledger credited by the same
    // amount. That credit is what the due calculation picks up as tax deducted in the month of the
    // journal's date.
    void deducted(const char* no, const char* date, double amount, bool cancelled = false) {
        books_->journal(
            {.no = s(no),
             .date = s(date),
             .lines = {{s("ACC_PROF_FEES"), s("DEBIT"), amount}, {kTds, s("CREDIT"), amount}},
             .cancelled = cancelled});
    }
    // Stores a payment and its challan row and returns the payment's id. The voucher date is 6 May
    // 2025 whatever month is passed, so a deposit can be matched to its month only through
    // tds_month. For a cancelled payment the challan row is still written; the cancellation is on
    // the voucher alone.
    qint64 deposited(const char* no, const char* month, double amount, bool cancelled = false) {
        const qint64 id = books_->payment({.no = s(no),
                                           .date = s("2025-05-06"),
                                           .party = kTds,
                                           .total = amount,
                                           .cancelled = cancelled});
        // The BSR code and challan number are left out, which is the state the challan test later
        // expects to read as pending.
        db_->execute(s("INSERT INTO tds_challans (company_id, payment_voucher_id, tds_ledger_code, "
                       "tds_month, tds_amount) VALUES (?, ?, ?, ?, ?)"),
                     {kPaymentTdsCo, id, kTds, s(month), amount});
        return id;
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// Besides the ledger code, the flags decide: the dynamic mode is enough by itself, and without it
// a viewed payment that has a challan still counts. ACC_TDS_RECEIVABLE is refused in dynamic mode,
// so sharing the ACC_TDS_ prefix does not make a ledger a TDS party.
TEST(PaymentTds, WhichPaymentsAndWhichMonths) {
    EXPECT_TRUE(PaymentTds::isTdsPayment(kTds, true, false, false));
    EXPECT_FALSE(PaymentTds::isTdsPayment(kTds, false, false, false));  // manual mode
    EXPECT_TRUE(PaymentTds::isTdsPayment(kTds, false, true, true));     // viewed with a challan
    EXPECT_FALSE(PaymentTds::isTdsPayment(s("ACC_TDS_RECEIVABLE"), true, false, false));
    EXPECT_FALSE(PaymentTds::isTdsPayment(s("ACC_RENT"), true, false, false));

    // The default is the month before the payment date, since tax is deposited after the month it
    // was deducted in. January has to step back a year as well: 10 January 2026 gives 2025-12.
    EXPECT_EQ(PaymentTds::defaultMonth(QDate(2025, 5, 15)), s("2025-04"));
    EXPECT_EQ(PaymentTds::monthLabel(PaymentTds::defaultMonth(QDate(2025, 5, 15))), s("Apr 2025"));
    EXPECT_EQ(PaymentTds::defaultMonth(QDate(2026, 1, 10)), s("2025-12"));
    // Twelve months, newest first, starting with the payment's own month: May 2025 back to June
    // 2024. The selected 2025-04 is already among them, so it adds no entry.
    const QStringList options = PaymentTds::monthOptions(QDate(2025, 5, 15), s("2025-04"));
    ASSERT_EQ(options.size(), 12);
    EXPECT_EQ(PaymentTds::monthLabel(options.front()), s("May 2025"));
    EXPECT_EQ(PaymentTds::monthLabel(options.back()), s("Jun 2024"));
    // January 2024 is older than the twelve months offered, so it is appended as a thirteenth
    // entry; otherwise an old payment's month would be missing from its own list.
    const QStringList viewed = PaymentTds::monthOptions(QDate(2025, 5, 15), s("2024-01"));
    ASSERT_EQ(viewed.size(), 13);
    EXPECT_EQ(viewed.back(), s("2024-01"));
    EXPECT_EQ(PaymentTds::monthLabel(s("2025-12")), s("Dec 2025"));

    const QDate today(2026, 12, 15);
    EXPECT_EQ(PaymentTds::pickerFirst(), QDate(2020, 1, 1));
    // The end is 1 January 2035 until five years from today passes it: 15 December 2026 plus five
    // years is still in 2031, while 2 March 2031 gives 2 March 2036.
    EXPECT_EQ(PaymentTds::pickerLast(today), QDate(2035, 1, 1));
    EXPECT_EQ(PaymentTds::pickerLast(QDate(2031, 3, 2)), QDate(2036, 3, 2));
}

// Due is the month's live credits less its live challans, as text in rupees. April has 6000 + 4000
// = 10000 deducted and 3000 deposited, which leaves 7000. Counting the cancelled journal would
// give 7900, and counting the cancelled deposit 5000.
TEST_F(TdsBooks, DueIsWhatTheMonthDeductedLessLiveChallans) {
    deducted("J1", "2025-04-03", 6000);
    deducted("J2", "2025-04-30", 4000);
    deducted("J3", "2025-04-15", 900, true);  // cancelled
    deducted("J4", "2025-05-01", 800);        // the next month
    deposited("P1", "2025-04", 3000);
    deposited("P2", "2025-04", 2000, true);  // a cancelled payment deposits nothing
    EXPECT_EQ(PaymentTds::dueAmountText(*db_, kPaymentTdsCo, kTds, s("2025-04")), s("7000.00"));
    // The deposits now come to 9999.99 of 10000. The remaining paisa gives an empty text, the same
    // as a month paid in full.
    deposited("P3", "2025-04", 6999.99);
    EXPECT_EQ(PaymentTds::dueAmountText(*db_, kPaymentTdsCo, kTds, s("2025-04")), QString());
    deposited("P4", "2025-04", 0.01);
    EXPECT_EQ(PaymentTds::dueAmountText(*db_, kPaymentTdsCo, kTds, s("2025-04")), QString());
    // The April deposits carry a May voucher date, yet May still owes its full 800: a challan
    // reduces the month it names, not the month it was paid in.
    EXPECT_EQ(PaymentTds::dueAmountText(*db_, kPaymentTdsCo, kTds, s("2025-05")), s("800.00"));
}

// The charge is 1.5% for each calendar month touched, from the month of deduction to the month of
// deposit, rounded up to a whole rupee. April's tax of 10,000 paid on 8 May is one day late but
// touches two months: 3%, or 300 rupees. March's is due by 30 April, so 1 May already makes three
// months: 4.5% of 20,000 is 900.
TEST(PaymentTds, InterestForLateDeposit) {
    const struct {
        const char* month;
        // In paise. A zero amount gives zero interest however late it is paid, and so does a month
        // text that cannot be read.
        qint64 amount;
        QDateTime paid;
        // In paise, but a multiple of 100 because of the rounding up: 370.35 becomes 371 rupees.
        // The product is first rounded to paise, so 200.0007 is 200.00 and stays 200 instead of
        // rising to 201.
        qint64 interest;
    } cases[] = {
        {"2025-04", 1000000, day(2025, 5, 7), 0},     {"2025-04", 1000000, day(2025, 5, 8), 30000},
        {"2025-04", 1234500, day(2025, 5, 8), 37100},  // 370.35 up
        {"2025-03", 2000000, day(2025, 4, 30), 0},    {"2025-03", 2000000, day(2025, 5, 1), 90000},
        {"2025-11", 800000, day(2026, 1, 2), 36000},  // 3 months
        {"2026-01", 666669, day(2026, 2, 9), 20000},  // 200.0007 to paise first
        {"2025-04", 0, day(2025, 6, 8), 0},           {"no month", 1000000, day(2025, 6, 8), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaymentTds::interest(s(c.month), c.paid, c.amount), c.interest)
            << c.month << " " << c.amount;
}

// Interest travels in two steps: applyInterest keeps one flagged entry in the extra lines, then
// pushToGrid brings the grid into line with them and returns a new grid, or nullopt when there is
// nothing to change.
TEST(PaymentTds, TheInterestLineGoesIntoTheGridOnceAndLeavesWithTheInterest) {
    std::vector<ExtraDebitLine> extras;
    // Supplies the name of an inserted line. It returns an empty name for the TDS ledger, so the
    // party line's "TDS" after the push must come from the grid itself.
    const auto name = [](const QString& code) {
        return code == kInterest ? s("Interest on TDS") : QString();
    };
    const std::vector<DcLine> grid = {line("D", kTds, 0, "TDS"), line("C", s("BANK"), 10000)};

    PaymentTds::applyInterest(extras, 30000);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_TRUE(extras[0].isAutoInterest);
    EXPECT_EQ(extras[0].amountText, s("300.00"));
    EXPECT_EQ(
        PaymentTds::note(extras),
        s("Late payment — interest @1.5% per month: ₹300.00 (added as Interest on TDS line)"));
    // The party's amount is taken from the typed text, and the interest goes in after the party
    // line and ahead of the credit. The bank's 10000 is left alone although the debits now make
    // 10300; the push does not balance the grid.
    const auto pushed = PaymentTds::pushToGrid(grid, kTds, s("10000.00"), extras, name);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(*pushed, (std::vector<DcLine>{line("D", kTds, 10000, "TDS"),
                                            line("D", kInterest, 300, "Interest on TDS"),
                                            line("C", s("BANK"), 10000)}));
    // Nothing changed: the grid is not refilled.
    EXPECT_FALSE(PaymentTds::pushToGrid(*pushed, kTds, s("10000"), extras, name).has_value());
    // A new interest updates the one line; the date back within the due date drops it.
    PaymentTds::applyInterest(extras, 45000);
    // Still one entry: a second call replaces the amount of the automatic line instead of adding
    // another.
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(extras[0].amountText, s("450.00"));
    PaymentTds::applyInterest(extras, 0);
    EXPECT_TRUE(extras.empty());
    EXPECT_EQ(PaymentTds::note(extras), s("Paid within due date — no interest"));
    // The grid still holds the 300 line while the extras are empty, so the push has to remove a
    // line as well as add or update one.
    const auto dropped = PaymentTds::pushToGrid(*pushed, kTds, s("10000"), extras, name);
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(*dropped,
              (std::vector<DcLine>{line("D", kTds, 10000, "TDS"), line("C", s("BANK"), 10000)}));
    // Only a grid whose first debit line is the party's is touched.
    EXPECT_FALSE(PaymentTds::pushToGrid({line("D", s("RENT"), 5), line("D", kTds, 0)}, kTds,
                                        s("10"), extras, name)
                     .has_value());
}

// The check returns an error key, or nullopt when the details are good. The passing case has seven
// digits for the BSR code and five for the challan number, with the spaces around the code
// ignored; one digit fewer or a letter is refused.
TEST_F(TdsBooks, ChallanDetailsAreCheckedTrimmedAndShown) {
    const struct {
        const char* bsr;
        const char* no;
        std::optional<QString> error;
    } checks[] = {{" 1234567 ", "12345", std::nullopt},
                  {"123456A", "12345", s("tds_challan_bsr_invalid")},
                  {"123456", "12345", s("tds_challan_bsr_invalid")},
                  {"1234567", "1234", s("tds_challan_no_invalid")},
                  {"1234567", "1234a", s("tds_challan_no_invalid")}};
    for (const auto& c : checks)
        EXPECT_EQ(PaymentTds::checkChallan(s(c.bsr), s(c.no)), c.error) << c.bsr << " " << c.no;

    const qint64 id = deposited("P1", "2025-04", 10000);
    EXPECT_EQ(PaymentTds::challanLine(*TdsPaymentHelper::challanForPayment(*db_, id)),
              s("Challan details pending"));
    // Storing trims both values too, so the spaces typed here must not show up in the row read
    // back or in the line built from it.
    EXPECT_EQ(PaymentTds::storeChallan(*db_, id, s(" 1234567 "), s(" 12345"), QDate(2025, 5, 8)),
              1);
    const auto challan = TdsPaymentHelper::challanForPayment(*db_, id);
    EXPECT_EQ(challan->value(s("bsr_code")).toString(), s("1234567"));
    EXPECT_EQ(PaymentTds::challanLine(*challan), s("BSR 1234567 · Challan 12345 · 2025-05-08"));

    // Amounts come in as paise and are stored as rupees: 1000000 becomes 10000.0 and 30000 becomes
    // 300.0. The payment's id is not part of this row.
    EXPECT_EQ(PaymentTds::challanRow(kPaymentTdsCo, kTds, s("2025-04"), 1000000, 30000),
              (RowMap{{s("company_id"), kPaymentTdsCo},
                      {s("tds_ledger_code"), kTds},
                      {s("tds_month"), s("2025-04")},
                      {s("tds_amount"), 10000.0},
                      {s("interest_amount"), 300.0}}));
}

// The first debit line is the party and credits are skipped, so of four grid lines two remain. A
// zero amount becomes an empty text, and that is what makes the postage line incomplete.
TEST(ExtraDebitLines, FromTheGridAndBackFromAStoredPayment) {
    const auto lines = ExtraDebitLines::fromGrid(
        {line("D", s("SUPP"), 10000), line("D", s("ACC_BANK_CHARGES"), 150),
         line("C", s("BANK"), 10150), line("D", s("ACC_POSTAGE"), 0)},
        true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].amountText, s("150.00"));
    EXPECT_EQ(lines[1].accountCode, s("ACC_POSTAGE"));
    EXPECT_EQ(lines[1].amountText, QString());
    EXPECT_EQ(ExtraDebitLines::incomplete(lines), s("payment_extra_line_incomplete"));
    EXPECT_EQ(ExtraDebitLines::incomplete({lines[0]}), std::nullopt);

    // An interest line is the automatic one only under a TDS party in the dynamic mode; in
    // the manual mode a paste that brings both keeps it through the party change.
    const std::vector<DcLine> paste = {line("D", kTds, 10000), line("D", kInterest, 300),
                                       line("C", s("BANK"), 10300)};
    // Without the dynamic mode the interest line gets no automatic flag, so dropAutoInterest
    // leaves it where it is.
    auto manual = ExtraDebitLines::fromGrid(paste, false);
    ExtraDebitLines::dropAutoInterest(manual);
    ASSERT_EQ(manual.size(), 1u);
    // Works in paise: the party's 1000000 plus the 300.00 line gives 1030000.
    EXPECT_EQ(ExtraDebitLines::totalPayment(1000000, manual), 1030000);
    // The challan's interest is found by the account, not by the flag: this line is not automatic
    // and is still counted.
    EXPECT_EQ(ExtraDebitLines::challanInterest(manual), 30000);
    auto dynamic = ExtraDebitLines::fromGrid(paste, true);
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_TRUE(dynamic[0].isAutoInterest);
    ExtraDebitLines::dropAutoInterest(dynamic);
    EXPECT_TRUE(dynamic.empty());
    // The mode is dynamic here too, but the first debit is rent, so the interest line is an
    // ordinary extra that dropping must not remove.
    const auto other =
        ExtraDebitLines::fromGrid({line("D", s("RENT"), 10000), line("D", kInterest, 300)}, true);
    EXPECT_FALSE(other[0].isAutoInterest);

    // Rows on the BANK side belong to the other half of the voucher and are left out. A row with
    // no side counts as a main line, and a missing amount reads "0.00", not the empty text a zero
    // from the grid gets.
    const auto stored = ExtraDebitLines::fromStored(
        {{{s("account_code"), s("ACC_BANK_CHARGES")},
          {s("amount"), 150.0},
          {s("line_side"), s("BANK")}},
         {{s("account_code"), s("ACC_POSTAGE")}, {s("amount"), 20.5}, {s("line_side"), s("MAIN")}},
         {{s("account_code"), s("ACC_MISC")}}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].amountText, s("20.50"));
    EXPECT_EQ(stored[1].amountText, s("0.00"));
}
