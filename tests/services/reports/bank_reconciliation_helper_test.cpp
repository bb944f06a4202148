/*
 * Checks which lines of a bank account count as not yet cleared, and how they turn the book
 * balance into the bank balance. Each test writes vouchers through `Books`, then reads them back
 * through the static calls of `BankReconciliationHelper`, which get the bank, the company and the
 * dates as arguments. Clearing is kept per bank, source table and source id, so the rows that one
 * read returns supply the keys for the clearing calls after it. The later asserts of a test
 * therefore depend on the clearings made before them.
 */
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/bank_reconciliation_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
const QString kBank1 = QStringLiteral("BANK1");
const QString kBank2 = QStringLiteral("BANK2");
// ISO dates in text sort in date order. Some tests place entries on 2025-04-01 or 2025-04-02, just
// past this end, to see them left out.
const QString kEnd = QStringLiteral("2025-03-31");

class BankRecon : public ::testing::Test {
protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        // The opening of 4800 is part of the sums in the summary tests, so changing it changes
        // their expected balances. The second bank is given no opening, so its balance comes from
        // its vouchers alone.
        books_->ledger(kBank1, QStringLiteral("State Bank"), QStringLiteral("GRP_BANK_ACCOUNTS"), 4800);
        books_->ledger(kBank2, QStringLiteral("City Bank"), QStringLiteral("GRP_BANK_ACCOUNTS"));
        books_->ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"), QStringLiteral("GRP_SUNDRY_CREDITORS"));
        books_->ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    }
    static std::vector<BankTxnRow> uncleared(const QString& bank) {
        return BankReconciliationHelper::getUnclearedEntries(bank, kCo, kEnd);
    }

    // Members are destroyed in reverse order: `books_` goes first, then this handle on the
    // database, then `env_`. `Books` is built on `*db_`, so keep it declared last.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// Follows one payment through its clearings: split into rows, merged while uncleared, cleared as a
// whole, then partly brought back.
TEST_F(BankRecon, PartyLinesOfOnePaymentAreRowsOfTheirOwnAndMergeWhileUncleared) {
    const qint64 id = books_->payment(
        {.no = QStringLiteral("P1"), .date = QStringLiteral("2024-05-01"), .party = QStringLiteral("SUPP"),
         .bank = kBank1, .total = 1000,
         .extras = {{QStringLiteral("ACC_OFFICE_RENT"), 300, QStringLiteral("MAIN")},
                    {QStringLiteral("ACC_SALARY"), 200, QStringLiteral("MAIN")}}});
    const auto rows = BankReconciliationHelper::voucherRows(kBank1, kCo, kEnd);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].srcTable, QStringLiteral("PAYMENT"));
    EXPECT_EQ(rows[0].srcId, id);
    // The voucher's own row holds what its extra lines leave over: 1000 - 300 - 200 = 500.
    EXPECT_DOUBLE_EQ(rows[0].amount, 500);
    EXPECT_EQ(rows[0].otherLabel, QStringLiteral("Supplier"));
    EXPECT_EQ(rows[1].srcTable, QStringLiteral("PAYMENT_LINE"));
    EXPECT_EQ(rows[1].otherLabel, QStringLiteral("Office Rent"));
    EXPECT_DOUBLE_EQ(rows[1].amount + rows[2].amount, 500);

    // Table and id both come from the row, since a line is cleared under its own id in
    // `PAYMENT_LINE`, not under the voucher's id.
    BankReconciliationHelper::setClearedDate(kBank1, QStringLiteral("2024-05-03"), kCo, rows[2].srcId,
                                             rows[2].srcTable);
    auto merged = BankReconciliationHelper::getUnclearedVoucherEntries(kBank1, kCo, kEnd);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].lines.size(), 2u);
    // The row of 200 is cleared, so the merged entry holds the party's 500 and the rent line's
    // 300.
    EXPECT_DOUBLE_EQ(merged[0].amount, 800);
    EXPECT_FALSE(merged[0].countsAsDeposit());

    // Clearing the merged row has to clear both rows it was made from; a single one left over
    // would show up in the next read.
    BankReconciliationHelper::setClearedForRow(kBank1, QStringLiteral("2024-05-04"), kCo, merged[0]);
    EXPECT_TRUE(uncleared(kBank1).empty());
    // Un-clearing one line brings back that line alone; un-clearing twice changes nothing.
    for (int i = 0; i < 2; ++i)
        BankReconciliationHelper::unsetClearedDate(kBank1, kCo, rows[1].srcId, rows[1].srcTable);
    merged = BankReconciliationHelper::getUnclearedVoucherEntries(kBank1, kCo, kEnd);
    ASSERT_EQ(merged.size(), 1u);
    // With one row left there is nothing to merge, so the entry is that row itself, with its own
    // source table and no `lines`.
    EXPECT_TRUE(merged[0].lines.empty());
    EXPECT_EQ(merged[0].srcTable, QStringLiteral("PAYMENT_LINE"));
}

// A bank-side extra line moves part of the payment to a second bank, and each bank gets a row of
// its own.
TEST_F(BankRecon, APaymentOverTwoBanksClearsPerBank) {
    const qint64 id = books_->payment({.no = QStringLiteral("P2"), .date = QStringLiteral("2024-06-01"),
                                       .party = QStringLiteral("SUPP"), .bank = kBank1, .total = 1000,
                                       .extras = {{kBank2, 300, QStringLiteral("BANK")}}});
    // The cancelled voucher uses the same bank and party, so the expected size of one for the
    // first bank shows that it yields no row.
    books_->payment({.no = QStringLiteral("P3"), .date = QStringLiteral("2024-06-02"),
                     .party = QStringLiteral("SUPP"), .bank = kBank1, .total = 50, .cancelled = true});
    const auto one = BankReconciliationHelper::voucherRows(kBank1, kCo, kEnd);
    const auto two = BankReconciliationHelper::voucherRows(kBank2, kCo, kEnd);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    // The 300 taken from the second bank comes off the first: 1000 - 300 = 700.
    EXPECT_DOUBLE_EQ(one[0].amount, 700);
    EXPECT_DOUBLE_EQ(two[0].amount, 300);
    // Both banks' rows carry the voucher's id, so the bank code has to be part of the key of a
    // clearing.
    EXPECT_EQ(two[0].srcId, id);
    EXPECT_EQ(two[0].otherLabel, QStringLiteral("Supplier"));

    BankReconciliationHelper::setClearedDate(kBank1, QStringLiteral("2024-06-05"), kCo, id,
                                             QStringLiteral("PAYMENT"));
    EXPECT_TRUE(uncleared(kBank1).empty());
    EXPECT_EQ(uncleared(kBank2).size(), 1u);
}

TEST_F(BankRecon, ContrasAreAlwaysClearedAndOpeningItemsComeFromTheAccountsOpening) {
    // The third argument is the debited bank and the fourth the credited one: 250 goes from
    // `kBank1` to `kBank2`.
    books_->contra(QStringLiteral("C1"), QStringLiteral("2024-07-01"), kBank2, kBank1, 250);
    const qint64 item = books_->openingBankItem(kBank1, QStringLiteral("DEPOSITED"), QStringLiteral("CHQ-9"),
                                                QStringLiteral("2024-03-15"), 400);
    books_->openingBankItem(kBank1, QStringLiteral("ISSUED"), QStringLiteral("CHQ-10"),
                            QStringLiteral("2025-04-02"), 90);  // after the ending date

    const auto rows = uncleared(kBank1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].srcTable, QStringLiteral("OPENING_BANK_ITEM"));
    EXPECT_EQ(rows[0].srcId, item);
    // An item entered as `DEPOSITED` comes back as a receipt, with its cheque number in place of a
    // voucher number.
    EXPECT_EQ(rows[0].voucherType, QStringLiteral("RECEIPT"));
    EXPECT_EQ(rows[0].voucherNo, QStringLiteral("CHQ-9"));
    EXPECT_EQ(rows[0].otherLabel, QStringLiteral("Opening Balance"));
    EXPECT_TRUE(uncleared(kBank2).empty());

    // The debited bank counts the contra as a deposit cleared on its own date.
    const auto summary2 = BankReconciliationHelper::getSummary(kBank2, kCo, QStringLiteral("2024-04-01"), kEnd);
    // With no opening on this bank, 250 is the contra alone. It counts as cleared, so nothing is
    // left between the book and the bank.
    EXPECT_DOUBLE_EQ(summary2.bookBalance, 250);
    EXPECT_DOUBLE_EQ(summary2.bankBalance, 250);

    BankReconciliationHelper::setClearedForRow(kBank1, QStringLiteral("2026-01-01"), kCo, rows[0]);
    EXPECT_TRUE(uncleared(kBank1).empty());  // cleared after the ending date still counts
}

// Traces the whole sum. Book: 4800 opening + 600 receipt - 400 payment = 5000. Bank: 5000 less the
// uncleared deposits of 400 and 600, plus the uncleared payment of 400, gives 4400. The opening
// item is a deposit still to clear and does not move the book balance.
TEST_F(BankRecon, SummaryOfBookFiveThousandGivesBankFortyFourHundred) {
    books_->openingBankItem(kBank1, QStringLiteral("DEPOSITED"), QStringLiteral("CHQ-1"),
                            QStringLiteral("2024-03-15"), 400);
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R1"),
                     .date = QStringLiteral("2024-06-01"), .party = QStringLiteral("CUST"),
                     .bank = kBank1, .total = 600});
    // Dated before the period starts, so its 400 falls under `issuedBefore` and still lowers the
    // book balance.
    books_->payment({.no = QStringLiteral("P1"), .date = QStringLiteral("2024-03-20"),
                     .party = QStringLiteral("SUPP"), .bank = kBank1, .total = 400});

    const auto s = BankReconciliationHelper::getSummary(kBank1, kCo, QStringLiteral("2024-04-01"), kEnd);
    EXPECT_DOUBLE_EQ(s.bookBalance, 5000);
    EXPECT_DOUBLE_EQ(s.depositedBefore, 400);
    EXPECT_DOUBLE_EQ(s.depositedWithin, 600);
    EXPECT_DOUBLE_EQ(s.issuedBefore, 400);
    EXPECT_DOUBLE_EQ(s.issuedWithin, 0);
    EXPECT_DOUBLE_EQ(s.bankBalance, 4400);

    const auto lists = BankReconciliationHelper::getCategorizedUnclearedEntries(
        kBank1, kCo, QStringLiteral("2024-04-01"), kEnd);
    EXPECT_EQ(lists.depositedBefore.size(), 1u);
    EXPECT_EQ(lists.depositedWithin.size(), 1u);
    EXPECT_EQ(lists.issuedBefore.size(), 1u);
    EXPECT_TRUE(lists.issuedWithin.empty());

    const auto banks = BankReconciliationHelper::getBankLedgers(kCo);
    ASSERT_EQ(banks.size(), 2u);
    // City Bank was added second yet comes first, so the ledgers are ordered by name and not by
    // code or insertion.
    EXPECT_EQ(banks[0].value(QStringLiteral("name_en")).toString(), QStringLiteral("City Bank"));
}

// 9999-12-31 stands for the end of the books: its balance holds every line, the last day's too.
TEST_F(BankRecon, TheEndOfTheBooksCountsEveryLine) {
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R1"),
                     .date = QStringLiteral("2024-06-01"), .party = QStringLiteral("CUST"),
                     .bank = kBank1, .total = 600});
    books_->payment({.no = QStringLiteral("P9"), .date = QStringLiteral("9999-12-31"),
                     .party = QStringLiteral("SUPP"), .bank = kBank1, .total = 100});
    // The payment of 100 on the last day may count in the third case alone: 4800 + 600 = 5400 up
    // to the day before, then 5300.
    const struct {
        const char* to;
        double book;
    } cases[] = {{"2025-03-31", 5400}, {"9999-12-30", 5400}, {"9999-12-31", 5300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const auto s = BankReconciliationHelper::getSummary(
            kBank1, kCo, QStringLiteral("2024-04-01"), QString::fromLatin1(c.to));
        EXPECT_DOUBLE_EQ(s.bookBalance, c.book);
    }
}

TEST_F(BankRecon, VoucherRowsOfAReceiptOverTwoPartiesWithTheirLabelsAndClearings) {
    // (name_en is NOT NULL in the schema, so a label always is a name, or "" for an unknown code.)
    const qint64 id = books_->payment(
        {.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R7"), .date = QStringLiteral("2024-08-01"),
         .party = QStringLiteral("CUST"), .bank = kBank1, .total = 900,
         .extras = {{QStringLiteral("SUPP"), 250, QStringLiteral("MAIN")}}});
    // No ledger has the code `GHOST`; the row must still be listed, with an empty label.
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R8"),
                     .date = QStringLiteral("2024-08-02"), .party = QStringLiteral("GHOST"),
                     .bank = kBank1, .total = 75});
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R9"),
                     .date = QStringLiteral("2025-04-01"), .party = QStringLiteral("CUST"),
                     .bank = kBank1, .total = 60});  // after the date
    books_->payment({.type = QStringLiteral("RECEIPT"), .no = QStringLiteral("R10"),
                     .date = QStringLiteral("2024-08-03"), .party = QStringLiteral("CUST"),
                     .bank = kBank1, .total = 40, .cancelled = true});
    // Clears the voucher's own row alone; the line of 250 to the supplier keeps no clearing date.
    BankReconciliationHelper::setClearedDate(kBank1, QStringLiteral("2024-08-09"), kCo, id,
                                             QStringLiteral("PAYMENT"));

    const auto rows = BankReconciliationHelper::voucherRows(kBank1, kCo, kEnd);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].srcTable, QStringLiteral("PAYMENT"));
    EXPECT_EQ(rows[1].srcTable, QStringLiteral("PAYMENT_LINE"));
    EXPECT_DOUBLE_EQ(rows[0].amount + rows[1].amount, 900);
    EXPECT_EQ(rows[0].otherLabel, QStringLiteral("Customer"));
    EXPECT_EQ(rows[1].otherLabel, QStringLiteral("Supplier"));
    EXPECT_EQ(rows[2].otherLabel, QString());
    EXPECT_EQ(rows[2].voucherNo, QStringLiteral("R8"));
    for (const BankTxnRow& r : rows) {
        EXPECT_EQ(r.voucherType, QStringLiteral("RECEIPT"));
        // With no flag set, `countsAsDeposit` has to take its answer from the voucher type.
        EXPECT_FALSE(r.isDeposit.has_value());
        EXPECT_TRUE(r.countsAsDeposit());
        EXPECT_TRUE(r.lines.empty());
    }
    // `voucherRows` lists cleared rows as well, each with its date, unlike the uncleared reads.
    EXPECT_EQ(rows[0].clrDate, QStringLiteral("2024-08-09"));
    EXPECT_FALSE(rows[1].clrDate.has_value());
    EXPECT_FALSE(rows[2].clrDate.has_value());

    // Another company has neither rows nor bank ledgers.
    EXPECT_TRUE(BankReconciliationHelper::voucherRows(kBank1, QStringLiteral("OVCOMP002"), kEnd).empty());
    EXPECT_TRUE(BankReconciliationHelper::getBankLedgers(QStringLiteral("OVCOMP002")).empty());
}
