// Setting a payment or receipt against the party's open items on a real company file: the
// first-in-first-out suggestion with notes and advances, the user's edits, the foot line, the
// rows a save stores and what a viewed voucher shows; the party line moved first; the balance
// line.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
// The ledger codes SetUp creates. kCustomer sits under sundry debtors and kSupplier under sundry
// creditors, so sales and receipts go with the first, purchases and payments with the second.
const QString kCustomer = s("CUST");
const QString kSupplier = s("SUPP");

// The process's books, where the fixture's company is selected.
CompanyBooks& books() {
    return *processSources().books;
}

// Every test runs on its own fixture, with a company file holding the two party ledgers. A test
// first stores items through bill(), advance() or books_, then calls allocate(), because the
// allocation sees only what is stored when its items are read.
class Allocation : public ::testing::Test {
  public:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));  // the year is open
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company has to be selected before database() is asked for, since db_ must be the
        // file of that company; books_ and the two ledgers are then written through it.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(kCustomer, s("Customer"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(kSupplier, s("Supplier"), s("GRP_SUNDRY_CREDITORS"));
    }
    void TearDown() override {
        // The sync service and the clock are process-wide replacements made in SetUp. Both are
        // undone here, or the next test in the same process would run with this test's log and
        // fixed date.
        DriveSyncService::resetForTests();
        Clock::reset();
    }

    // Stores a bill whose taxable and grand amounts are equal, so the figure in a test is exactly
    // what the party owes. The returned id is the one a clearance later carries in
    // against_invoice_id.
    qint64 bill(const char* type, const char* no, const char* date, const QString& party,
                double amount) {
        return books_->bill({.type = s(type),
                             .no = s(no),
                             .date = s(date),
                             .party = party,
                             .taxable = amount,
                             .grand = amount});
    }
    // An earlier payment or receipt of `amount` that went wholly on account.
    qint64 advance(const char* type, const char* no, const char* date, const QString& party,
                   double amount) {
        // The payment is stored first because its clearance row needs its id. What the caller gets
        // back is the id of the clearance row, not of the payment: an advance is an open item
        // through that row. It is stored on the voucher's own side (DR for a payment, CR for a
        // receipt) and is offered on the opposite one, so a payment's advance appears as CR among
        // the supplier's items.
        const qint64 id = books_->payment(
            {.type = s(type), .no = s(no), .date = s(date), .party = party, .total = amount});
        return books_->clearance(id, s("ON_ACCOUNT"), QString(), 0, amount,
                                 s(type) == QLatin1String("PAYMENT") ? s("DR") : s("CR"), s(no),
                                 s(date));
    }
    // The allocation for the party after its items are read and `amount` is typed.
    BillWiseAllocation allocate(const char* type, const QString& party, const char* amount) {
        // The order matters: the party is chosen, its open items are read, and only then is the
        // amount spread over them. The check on refresh() is an EXPECT because an ASSERT cannot be
        // used in a function that returns a value; a failed read therefore shows up again in the
        // caller's row checks.
        BillWiseAllocation a{s(type)};
        a.chooseParty(party);
        EXPECT_TRUE(a.refresh(books(), kCo));
        a.suggest(s(amount));
        return a;
    }

    // Members are destroyed from the bottom up, so books_, which was built on *db_, goes before
    // db_, and the environment goes last.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

struct Expected {
    // Counted in paise, as the allocation itself counts: 600000 is ₹6,000.00. Amounts given to
    // bill() and advance() are in rupees.
    qint64 allocated;
    bool selected;
    const char* drCr;
};

}  // namespace

// A table of books and amounts with the suggestion each must give. DR rows use up the amount
// typed, CR rows add to what can be settled, and the total is DR minus CR. The rows are expected
// in date order, which is why the dates of notes and advances matter here.
TEST_F(Allocation, SuggestionsOverBillsNotesAdvancesAndOpeningBills) {
    const struct {
        const char* name;
        const char* type;
        std::function<QString(Allocation&)> books;  // gives the party
        const char* amount;
        std::vector<Expected> rows;
        qint64 total, onAccount;
        const char* status;
    } cases[] = {
        {"two bills of 6,000",
         "PAYMENT",
         [](Allocation& t) {
             // P1 takes its full 6,000 and the remaining 4,000 goes to P2, which stays partly
             // open.
             t.bill("PURCHASE", "P1", "2025-04-01", kSupplier, 6000);
             t.bill("PURCHASE", "P2", "2025-04-02", kSupplier, 6000);
             return kSupplier;
         },
         "10000",
         {{600000, true, "DR"}, {400000, true, "DR"}},
         1000000,
         0,
         "Fully allocated ✓"},
        {"one bill of 4,000",
         "PAYMENT",
         [](Allocation& t) {
             // The bill can take no more than its 4,000, so 10,000 - 4,000 = 6,000 is left on
             // account.
             t.bill("PURCHASE", "P1", "2025-04-01", kSupplier, 4000);
             return kSupplier;
         },
         "10000",
         {{400000, true, "DR"}},
         400000,
         600000,
         "On Account (New Ref): ₹6000.00"},
        {"receipt: credit note before a sale",
         "RECEIPT",
         [](Allocation& t) {
             // The credit note comes first and raises the 1,000 received to 1,500, all of which
             // goes to the sale of 2,000. The net is 1,500 - 500 = 1,000, the amount typed.
             t.bill("CREDIT_NOTE", "CN1", "2025-04-01", kCustomer, 500);
             t.bill("SALE", "S1", "2025-04-05", kCustomer, 2000);
             return kCustomer;
         },
         "1000",
         {{50000, true, "CR"}, {150000, true, "DR"}},
         100000,
         0,
         "Fully allocated ✓"},
        {"payment: advance before a purchase",
         "PAYMENT",
         [](Allocation& t) {
             // The earlier advance of 5,000 and the new 3,000 together settle the purchase of
             // 8,000 in full; only the 3,000 counts as allocated from this payment.
             t.advance("PAYMENT", "ADV1", "2025-04-01", kSupplier, 5000);
             t.bill("PURCHASE", "P1", "2025-04-10", kSupplier, 8000);
             return kSupplier;
         },
         "3000",
         {{500000, true, "CR"}, {800000, true, "DR"}},
         300000,
         0,
         "Fully allocated ✓"},
        {"payment: opening bill stored Cr",
         "PAYMENT",
         [](Allocation& t) {
             // What is stored as CR in the supplier's ledger is owed to the supplier, so a payment
             // lists it as a DR row. Of its 10,000 only the 4,000 paid is taken.
             t.books_->openingBill(kSupplier, s("OB-1"), s("2025-03-31"), 10000, s("CR"));
             return kSupplier;
         },
         "4000",
         {{400000, true, "DR"}},
         400000,
         0,
         "Fully allocated ✓"},
        {"a later credit note is left unticked",
         "RECEIPT",
         [](Allocation& t) {
             // The sale uses up the whole 1,000 before the walk reaches the note of 9 April, so
             // the note stays unticked at 0 even though it could have freed another 300.
             t.bill("SALE", "S1", "2025-04-01", kCustomer, 1000);
             t.bill("CREDIT_NOTE", "CN1", "2025-04-09", kCustomer, 300);
             return kCustomer;
         },
         "1000",
         {{100000, true, "DR"}, {0, false, "CR"}},
         100000,
         0,
         "Fully allocated ✓"},
        {"an empty amount ticks nothing",
         "PAYMENT",
         [](Allocation& t) {
             // An empty text counts as an amount of 0: both bills are listed but neither is
             // ticked, and with nothing left over the foot line reads as settled.
             t.bill("PURCHASE", "P1", "2025-04-01", kSupplier, 6000);
             t.bill("PURCHASE", "P2", "2025-04-02", kSupplier, 6000);
             return kSupplier;
         },
         "",
         {{0, false, "DR"}, {0, false, "DR"}},
         0,
         0,
         "Fully allocated ✓"},
        {"paise through a debit note",
         "PAYMENT",
         [](Allocation& t) {
             // After P1, 4,000 - 2,500.50 = 1,499.50 remains; the debit note lifts it to 2,199.50,
             // and P2 takes that out of its 3,000. Check: 2,500.50 - 700 + 2,199.50 = 4,000.
             t.bill("PURCHASE", "P1", "2025-04-01", kSupplier, 2500.50);
             t.bill("DEBIT_NOTE", "DN1", "2025-04-02", kSupplier, 700);
             t.bill("PURCHASE", "P2", "2025-04-03", kSupplier, 3000);
             return kSupplier;
         },
         "4000",
         {{250050, true, "DR"}, {70000, true, "CR"}, {219950, true, "DR"}},
         400000,
         0,
         "Fully allocated ✓"},
        {"receipt: only a credit note",
         "RECEIPT",
         [](Allocation& t) {
             // With no bill to settle, the note makes the total negative: -500. The remainder is
             // 1,000 - (-500) = 1,500, more than the amount received.
             t.bill("CREDIT_NOTE", "CN1", "2025-04-01", kCustomer, 500);
             return kCustomer;
         },
         "1000",
         {{50000, true, "CR"}},
         -50000,
         150000,
         "On Account (New Ref): ₹1500.00"},
        {"a paisa left over goes nowhere",
         "PAYMENT",
         [](Allocation& t) {
             // 100.11 - 100.10 leaves one paisa, which is treated as nothing: the remainder reads
             // 0 and the foot line reads as settled.
             t.bill("PURCHASE", "P1", "2025-04-01", kSupplier, 100.10);
             return kSupplier;
         },
         "100.11",
         {{10010, true, "DR"}},
         10010,
         0,
         "Fully allocated ✓"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one company file, so bills, opening bills, clearances and payments of
        // the case before are removed first; otherwise they would appear among this case's rows.
        db_->execute(s("DELETE FROM invoice_master"));
        db_->execute(s("DELETE FROM opening_balance_bills"));
        db_->execute(s("DELETE FROM payment_clearance_entries"));
        db_->execute(s("DELETE FROM payment_voucher_master"));
        const QString party = c.books(*this);
        const BillWiseAllocation a = allocate(c.type, party, c.amount);
        // An ASSERT, because the loop below indexes the rows by the table's count.
        ASSERT_EQ(a.rows().size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(a.rows()[i].allocated, c.rows[i].allocated) << i;
            EXPECT_EQ(a.rows()[i].selected, c.rows[i].selected) << i;
            EXPECT_EQ(a.rows()[i].drCr, s(c.rows[i].drCr)) << i;
        }
        EXPECT_EQ(a.totalAllocated(), c.total);
        EXPECT_EQ(a.unallocatedOnAccount(), c.onAccount);
        EXPECT_EQ(a.foot().status, s(c.status));
        EXPECT_EQ(a.foot().tone,
                  c.onAccount ? AllocationFoot::Tone::OnAccount : AllocationFoot::Tone::Settled);
        // No on-account row for a paisa, and no clearance for an unticked row.
        const auto rows = a.clearanceRows(s("V1"), s("2025-05-01"));
        // One clearance is expected for each ticked row and one more for a remainder. The lone
        // credit note gives 1 + 1 = 2 rows; the sale with a later note gives 1, as the note is not
        // ticked.
        size_t adjustments = 0;
        for (const auto& r : c.rows) adjustments += r.selected ? 1 : 0;
        EXPECT_EQ(rows.size(), adjustments + (c.onAccount ? 1 : 0));
    }
}

// Follows one allocation through a series of edits. Each step starts from the state the step
// before left, so inserting or reordering steps changes the later figures.
TEST_F(Allocation, EditsKeepTheUsersRowsAndAnAllocationAboveTheAmountIsRefused) {
    bill("PURCHASE", "P1", "2025-04-01", kSupplier, 6000);
    bill("PURCHASE", "P2", "2025-04-02", kSupplier, 6000);
    BillWiseAllocation a = allocate("PAYMENT", kSupplier, "10000");
    EXPECT_EQ(a.foot().allocated, s("Allocated: ₹10000.00"));

    // Typed above the balance due: cut to it; negative or no number: 0.
    const struct {
        const char* typed;
        qint64 allocated;
    } typed[] = {{"7000", 600000}, {"-50", 0}, {"abc", 0}, {"2500.255", 250026}, {"6000", 600000}};
    // The texts are typed into the second bill one after another. 7000 is cut to the 6,000 due,
    // 2500.255 is rounded to 250026 paise, and the last one, 6000, sets up the excess checked
    // next.
    for (const auto& t : typed) {
        a.typeAmount(1, s(t.typed));
        EXPECT_EQ(a.rows()[1].allocated, t.allocated) << t.typed;
    }
    // 6,000 on each of two bills against 10,000: red and refused.
    EXPECT_EQ(a.totalAllocated(), 1200000);
    // 10,000 - 12,000 would be -2,000, but an excess is never shown as a negative remainder. It is
    // reported through overAllocation() alone, which holds the message the foot line shows.
    EXPECT_EQ(a.unallocatedOnAccount(), 0);
    ASSERT_TRUE(a.overAllocation().has_value());
    EXPECT_EQ(*a.overAllocation(),
              s("Allocated ₹12000.00 is more than the amount ₹10000.00 — lower a bill's amount."));
    EXPECT_EQ(a.foot().tone, AllocationFoot::Tone::Over);
    EXPECT_EQ(a.foot().status, *a.overAllocation());
    // A paisa over the amount is over; the amount itself is not.
    a.suggest(s("11999.99"));
    // The second bill keeps its typed 6,000 through both calls, so the same total of 12,000 is set
    // first against 11,999.99 and then against 12,000.
    EXPECT_TRUE(a.overAllocation().has_value());
    a.suggest(s("12000"));
    EXPECT_FALSE(a.overAllocation().has_value());

    // Row 1 unticked, then 12,000: it stays unticked at 0, row 2 takes the suggested 6,000.
    a = allocate("PAYMENT", kSupplier, "10000");
    // Unticking counts as an edit by the user, and a later suggestion leaves an edited row alone.
    // Only the second bill is free to take 6,000 of the 12,000, and the other 6,000 goes on
    // account.
    a.tick(0, false);
    a.suggest(s("12000"));
    EXPECT_FALSE(a.rows()[0].selected);
    EXPECT_EQ(a.rows()[0].allocated, 0);
    EXPECT_EQ(a.rows()[1].allocated, 600000);
    EXPECT_EQ(a.unallocatedOnAccount(), 600000);
    // An unticked row takes no typed amount; ticking gives none either.
    a.typeAmount(0, s("100"));
    EXPECT_EQ(a.rows()[0].allocated, 0);
    a.tick(0, true);
    EXPECT_EQ(a.rows()[0].allocated, 0);

    // A load read for another party is not applied; a new party drops every edit.
    EXPECT_FALSE(a.applyOpenItems(s("OTHER"), {}));
    EXPECT_EQ(a.rows().size(), 2u);
    a.chooseParty(kCustomer);
    EXPECT_TRUE(a.rows().empty());
    a.chooseParty(kSupplier);
    ASSERT_TRUE(a.refresh(books(), kCo));
    // The row is ticked again without another call of suggest(), and the edit mark left by tick()
    // is gone.
    EXPECT_TRUE(a.rows()[0].selected);
    EXPECT_FALSE(a.rows()[0].userEdited);
}

// One item of each kind goes through the whole round: suggested, turned into clearance rows,
// stored with the voucher, read as outstanding and loaded for viewing. The four dates all differ,
// so the order of the rows is fixed: advance in February, opening bill in March, purchase on 1
// April, journal on 2 April.
TEST_F(Allocation, SavedRowsSettleTheItemsAndComeBackWhenViewed) {
    const qint64 purchase = bill("PURCHASE", "P1", "2025-04-01", kSupplier, 1000);
    const qint64 opening =
        books_->openingBill(kSupplier, QVariant(), s("2025-03-01"), 700, s("CR"));
    // The supplier is credited 300 against rent, which makes the journal an amount owed to the
    // supplier, settled through against_journal_id.
    const qint64 journal = books_->journal(
        {.no = s("J1"),
         .date = s("2025-04-02"),
         .lines = {{s("ACC_OFFICE_RENT"), s("DEBIT"), 300}, {kSupplier, s("CREDIT"), 300}},
         .partyBillNo = s("RENT-04")});
    const qint64 advanceRow = advance("PAYMENT", "ADV1", "2025-02-01", kSupplier, 200);
    // Advance 200 CR, opening 700 DR, purchase 1000 DR, journal 300 DR: 2,000 pays them all
    // and leaves 200 on account.
    const BillWiseAllocation a = allocate("PAYMENT", kSupplier, "2000");
    // The items come to -200 + 700 + 1,000 + 300 = 1,800, so 200 of the 2,000 is left. That gives
    // four adjustments in the order of the items and the on-account row last.
    const auto rows = a.clearanceRows(s("CHQ9"), s("2025-05-01"));
    ASSERT_EQ(rows.size(), 5u);
    // Each kind of item has its own column for the id it settles, and the amounts are back in
    // rupees. The advance is used on the CR side, the others on DR.
    const struct {
        const char* column;
        qint64 ref;
        const char* drCr;
        double amount;
    } expected[] = {{"against_clearance_id", advanceRow, "CR", 200},
                    {"against_opening_bill_id", opening, "DR", 700},
                    {"against_invoice_id", purchase, "DR", 1000},
                    {"against_journal_id", journal, "DR", 300}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].value(s("clearance_type")).toString(), s("ADJUSTMENT"));
        EXPECT_EQ(rows[i].value(s(expected[i].column)).toLongLong(), expected[i].ref) << i;
        EXPECT_EQ(rows[i].value(s("dr_cr")).toString(), s(expected[i].drCr));
        EXPECT_DOUBLE_EQ(rows[i].value(s("amount_cleared")).toDouble(), expected[i].amount);
    }
    // The whole map is compared, so the on-account row must not carry any other key, such as an
    // against_ column. The number and date given to clearanceRows() become its reference, by which
    // the 200 can be found later as an advance.
    EXPECT_EQ(rows[4], (RowMap{{s("clearance_type"), s("ON_ACCOUNT")},
                               {s("ref_no"), s("CHQ9")},
                               {s("ref_date"), s("2025-05-01")},
                               {s("dr_cr"), s("DR")},
                               {s("amount_cleared"), 200.0}}));

    // The header and its clearances are handed over in one call; the id returned is what the
    // stored rows are looked up by below.
    const qint64 id =
        VoucherDbHelper::insertPaymentVoucher(rows, {},
                                              {{s("company_id"), kCo},
                                               {s("voucher_type"), s("PAYMENT")},
                                               {s("voucher_no"), s("CHQ9")},
                                               {s("voucher_date"), s("2025-05-01")},
                                               {s("account_code"), kSupplier},
                                               {s("bank_cash_account_code"), s("ACC_CASH")},
                                               {s("total_amount"), 2000.0}});
    // Outstanding now reads every item settled and the new 200 as an advance.
    const auto open = VoucherDbHelper::getOpenItemsForParty(kSupplier, kCo, s("PAYMENT"));
    // ADV1 is used up and no longer listed. The one item left is the clearance row just stored,
    // under this voucher's number.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].value(s("source")).toString(), s("clearance"));
    EXPECT_EQ(open[0].value(s("ref_no")).toString(), s("CHQ9"));
    EXPECT_DOUBLE_EQ(open[0].value(s("balance_due")).toDouble(), 200);

    BillWiseAllocation viewed{s("PAYMENT")};
    // No party is chosen and no open items are read: a viewed voucher is built from its stored
    // rows alone. Ordering by id brings them back as they were saved, which the checks by index
    // below depend on.
    viewed.loadStored(db_->query(
        s("SELECT * FROM payment_clearance_entries WHERE payment_voucher_id = ? ORDER BY id"),
        {id}));
    ASSERT_EQ(viewed.rows().size(), 5u);
    const char* sources[] = {"clearance", "opening_balance", "invoice", "journal", "clearance"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(viewed.rows()[i].source, s(sources[i])) << i;
    EXPECT_EQ(viewed.rows()[1].refId, opening);
    // The used advance in row 0 and the new on-account amount in row 4 both have the source
    // "clearance". What tells them apart is that the on-account row refers to no other item.
    EXPECT_FALSE(viewed.rows()[4].refId.has_value());
    // The panel: four "Adj.:" lines and the stored 200 on account, not the amount's rest.
    EXPECT_EQ(viewed.viewedAdjustments().size(), 4u);
    // The CR row is subtracted here too: 700 + 1,000 + 300 - 200 = 1,800 rupees.
    EXPECT_EQ(viewed.totalAllocated(), 180000);
    EXPECT_EQ(viewed.unallocatedOnAccount(), 20000);
    viewed.suggest(s("2000"));  // filling the viewed amount keeps the stored rows
    EXPECT_EQ(viewed.rows().size(), 5u);
    EXPECT_EQ(viewed.unallocatedOnAccount(), 20000);
}

// The dialog is offered after an amount only if the line is on the party's side of the voucher,
// names the chosen party and has open items to show; a payment also needs the account to be
// bill-wise. Each refusal below breaks one of these.
TEST_F(Allocation, TheDialogOpensAfterThePartysAmountOnlyWithItems) {
    BillWiseAllocation payment{s("PAYMENT")};
    payment.chooseParty(kSupplier);
    const DcLine party{.side = s("D"), .accountCode = kSupplier, .amount = 500};
    EXPECT_FALSE(payment.opensDialogAfterAmount(party, true, books(), kCo));  // no open items
    bill("PURCHASE", "P1", "2025-04-01", kSupplier, 1000);
    EXPECT_FALSE(payment.opensDialogAfterAmount(party, false, books(), kCo));  // not bill-wise
    // The chosen supplier, but on the credit side, which is not the party's side in a payment.
    EXPECT_FALSE(payment.opensDialogAfterAmount({.side = s("C"), .accountCode = kSupplier}, true,
                                                books(), kCo));
    // The right side, but an account other than the chosen party.
    EXPECT_FALSE(payment.opensDialogAfterAmount({.side = s("D"), .accountCode = s("RENT")}, true,
                                                books(), kCo));
    EXPECT_TRUE(
        payment.opensDialogAfterAmount(party, true, books(), kCo));  // read first, then opens
    // The items were filled by opensDialogAfterAmount() itself; refresh() was not called in this
    // test.
    EXPECT_EQ(payment.openItems().size(), 1u);

    // A receipt opens it for any party with items.
    bill("SALE", "S1", "2025-04-01", s("ACC_RENT_INCOME"), 300);
    // The party of a receipt is on the credit side. The flag for a bill-wise account is false here
    // and the dialog still opens.
    BillWiseAllocation receipt{s("RECEIPT")};
    receipt.chooseParty(s("ACC_RENT_INCOME"));
    EXPECT_TRUE(receipt.opensDialogAfterAmount(
        {.side = s("C"), .accountCode = s("ACC_RENT_INCOME")}, false, books(), kCo));
}

// With the date equal everywhere, the kind of item decides the order and then the row it was
// stored in. The kinds are stored mixed up, and P2 before P1 and OB-B before OB-A, so neither the
// order of entry across kinds nor sorting by number gives the expected list.
TEST_F(Allocation, ItemsOfOneDateComeBillsOpeningJournalsAdvancesEachByRow) {
    const char* date = "2025-04-01";
    books_->openingBill(kSupplier, s("OB-B"), s(date), 10, s("CR"));
    advance("PAYMENT", "ADV1", date, kSupplier, 5);
    bill("PURCHASE", "P2", date, kSupplier, 20);
    books_->journal({.no = s("J1"),
                     .date = s(date),
                     .lines = {{kSupplier, s("CREDIT"), 30}},
                     .partyBillNo = s("JB")});
    bill("PURCHASE", "P1", date, kSupplier, 40);
    books_->openingBill(kSupplier, s("OB-A"), s(date), 50, s("CR"));
    QStringList refs;
    for (const auto& item : VoucherDbHelper::getOpenItemsForParty(kSupplier, kCo, s("PAYMENT")))
        refs << item.value(s("ref_no")).toString();
    EXPECT_EQ(refs, (QStringList{s("P2"), s("P1"), s("OB-B"), s("OB-A"), s("JB"), s("ADV1")}));
}

// Random books of a customer and a supplier: bills and notes, some dated in another form;
// opening bills of every stored side; the supplier's journal bills; advances on account dated
// among them (now and then in another form), some used in part. For a receipt and a payment the
// screen's rows are the open items the maps give, field by field, in the order of their dates as
// texts, then bills, opening bills, journals and advances, each by row; and the suggestion for
// half of what the party owes is the one the maps' first-in-first-out gives.
TEST_F(Allocation, TheRowsAreTheOpenItemsOfTheMapsInTheirOrder) {
    // The fixed seed lets a failure be repeated. Numbers are taken straight from the engine with a
    // remainder, since the C++ standard fixes the output of mt19937 but not that of its
    // distributions.
    std::mt19937 random(2115);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto day = [&] {
        // About one date in twenty is written with slashes. Compared as text, 2025/05/03 comes
        // after 2025-05-30, because '/' sorts after '-', so these rows show whether the order goes
        // by the text or by the calendar.
        if (pick(20) == 0)
            return QStringLiteral("2025/05/%1").arg(1 + pick(28), 2, 10, QChar(u'0'));
        return QDate(2025, 4, 1).addDays(pick(60)).toString(Qt::ISODate);
    };
    // From 1.00 to 3,000.99 rupees in whole paise, so an item is never stored with an amount of 0.
    const auto amount = [&] { return (100 + pick(300000)) / 100.0; };
    // The order counts: opening bills draw from all four entries, while advances draw from the
    // first two only, plain DR or CR, or are given no side at all.
    const QString sides[] = {s("DR"), s("CR"), QString(), s("Cr")};
    for (const QString& party : {kCustomer, kSupplier}) {
        const bool paid = party == kSupplier;
        const QString type = paid ? s("PAYMENT") : s("RECEIPT");
        for (int i = 0; i < 40; ++i) {
            const bool note = pick(6) == 0;
            const double grand = amount();
            books_->bill({.type = paid ? (note ? s("DEBIT_NOTE") : s("PURCHASE"))
                                       : (note ? s("CREDIT_NOTE") : s("SALE")),
                          .no = s("B%1").arg(i),
                          .date = day(),
                          .party = party,
                          .taxable = grand,
                          .grand = grand});
        }
        for (int i = 0; i < 6; ++i)
            books_->openingBill(party, s("OB%1").arg(i), day(), amount(), sides[pick(4)]);
        if (paid)
            for (int i = 0; i < 5; ++i) {
                const double original = amount();
                books_->journal({.no = s("J%1").arg(i),
                                 .date = day(),
                                 .lines = {{s("ACC_OFFICE_RENT"), s("DEBIT"), original},
                                           {party, s("CREDIT"), original}},
                                 .partyBillNo = s("JB%1").arg(i)});
            }
        for (int i = 0; i < 10; ++i) {
            const QString no = s("ADV%1").arg(i);
            const QString date = day();
            const double total = amount();
            const qint64 pay = books_->payment(
                {.type = type, .no = no, .date = date, .party = party, .total = total});
            const qint64 advance =
                books_->clearance(pay, s("ON_ACCOUNT"), QString(), 0, total,
                                  pick(4) == 0 ? QVariant() : QVariant(sides[pick(2)]), no, date);
            // About a third of the advances are half used. The second voucher's clearance names
            // the advance's row in against_clearance_id, which is how the use is tied to the
            // advance.
            if (pick(3) == 0) {
                const qint64 use = books_->payment(
                    {.type = type, .no = no + s("U"), .date = day(), .party = party, .total = 1});
                books_->clearance(use, s("AGAINST_BILL"), s("against_clearance_id"), advance,
                                  total / 2);
            }
        }

        SCOPED_TRACE(type.toStdString());
        const std::vector<QVariantMap> maps =
            VoucherDbHelper::getOpenItemsForParty(party, kCo, type);
        // Guards the comparisons below, which would pass without testing anything if both lists
        // came back empty.
        ASSERT_GT(maps.size(), 30u);
        // What the party owes or is owed, net: CR items are taken off, as they are in an
        // allocation's total.
        qint64 owed = 0;
        for (const QVariantMap& m : maps) {
            const qint64 due = money::toPaise(m.value(s("balance_due")).toDouble());
            owed += m.value(s("dr_cr")).toString() == QLatin1String("CR") ? -due : due;
        }
        // Half is taken in whole paise, dropping an odd one: 12345 gives 6172, typed as "61.72".
        // The same owed / 2 goes to the maps' suggestion as a number, so both sides work from one
        // amount.
        const QString half = QString::number(money::fromPaise(owed / 2), 'f', 2);
        const QByteArray typeText = type.toUtf8();
        const QByteArray halfText = half.toUtf8();
        const BillWiseAllocation a = allocate(typeText.constData(), party, halfText.constData());
        ASSERT_EQ(a.rows().size(), maps.size());
        const auto fifo = VoucherDbHelper::suggestFifoAllocation(maps, money::fromPaise(owed / 2));
        // The position in this list is the rank of a kind among items with the same date.
        const QStringList kinds{s("invoice"), s("opening_balance"), s("journal"), s("clearance")};
        int advances = 0;
        for (size_t i = 0; i < maps.size(); ++i) {
            const QVariantMap& m = maps[i];
            const AllocationRow& row = a.rows()[i];
            SCOPED_TRACE(row.refNo.toStdString());
            EXPECT_EQ(row.source, m.value(s("source")).toString());
            EXPECT_EQ(row.refId, m.value(s("ref_id")).toLongLong());
            EXPECT_EQ(row.refNo, m.value(s("ref_no")).toString());
            EXPECT_EQ(row.refDate, m.value(s("ref_date")).toString());
            EXPECT_EQ(row.drCr, m.value(s("dr_cr")).toString());
            EXPECT_EQ(row.balanceDue, money::toPaise(m.value(s("balance_due")).toDouble()));
            // The maps' suggestion holds only the items it reached before the amount ran out.
            // These are the first ones of the list, so rows from fifo.size() on must be unticked
            // at 0.
            EXPECT_EQ(row.selected, i < fifo.size());
            EXPECT_EQ(row.allocated, i < fifo.size()
                                         ? money::toPaise(fifo[i].value(s("allocated")).toDouble())
                                         : 0);
            advances += row.source == QLatin1String("clearance");
            if (i == 0) continue;
            const AllocationRow& before = a.rows()[i - 1];
            const auto key = [&](const AllocationRow& r) {
                return std::tuple(r.refDate, kinds.indexOf(r.source), r.refId.value_or(0));
            };
            // Comparing each row with the one before it proves the whole order. Being strict, it
            // also fails if the same item is listed twice.
            EXPECT_LT(key(before), key(row));
        }
        // Makes sure enough advances were among the rows for their place in the order to have been
        // tested.
        EXPECT_GT(advances, 3);
    }
}

// These are pure functions over lists, so the test needs no company file and does not use the
// fixture.
TEST(AllocationLines, TheBillWisePartyMovesToTheFrontOfItsSide) {
    const std::vector<QVariantMap> parties = {
        {{s("account_code"), s("RENT")}, {s("group_code"), s("GRP_INDIRECT_EXPENSE")}},
        {{s("account_code"), s("SUPP")}, {s("group_code"), s("GRP_SUNDRY_CREDITORS")}},
        {{s("account_code"), s("CUST")}, {s("group_code"), s("GRP_SUNDRY_DEBTORS")}},
        {{s("account_code"), s("SALES")}, {s("group_code"), s("GRP_SALES")}}};
    const QSet<QString> groups{s("GRP_SUNDRY_CREDITORS"), s("GRP_SUNDRY_DEBTORS")};
    const auto billWise = [&](const QString& code) {
        return BillWiseAllocation::isBillWiseAccount(code, parties, groups);
    };
    // An account is bill-wise through its group. With no bill-wise groups even the supplier is
    // not, and a code missing from the list is not either.
    EXPECT_FALSE(BillWiseAllocation::isBillWiseAccount(s("SUPP"), parties, {}));
    EXPECT_FALSE(billWise(s("NOBODY")));
    const auto l = [](const char* side, const char* code) {
        return DcLine{.side = s(side), .accountCode = s(code)};
    };
    // Writes each line as its side followed by its account, such as DSUPP, so a case can state the
    // whole order as a short list.
    const auto codes = [](const std::vector<DcLine>& lines) {
        QStringList out;
        for (const DcLine& line : lines) out << line.side + line.accountCode;
        return out;
    };
    // Only lines of the given side change places. In the first case SUPP passes RENT and POST,
    // which keep their order, while BANK on the credit side stays first. In the last, the only
    // bill-wise party is on the other side, so nothing moves.
    const struct {
        const char* side;
        std::vector<DcLine> lines;
        QStringList moved;
    } cases[] = {
        {"D",
         {l("C", "BANK"), l("D", "RENT"), l("D", "POST"), l("D", "SUPP")},
         {s("CBANK"), s("DSUPP"), s("DRENT"), s("DPOST")}},
        {"C",
         {l("D", "BANK"), l("C", "SALES"), l("C", "CUST")},
         {s("DBANK"), s("CCUST"), s("CSALES")}},
        {"D", {l("D", "SUPP"), l("D", "RENT")}, {s("DSUPP"), s("DRENT")}},
        {"D", {l("D", "RENT"), l("C", "CUST")}, {s("DRENT"), s("CCUST")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(BillWiseAllocation::partyFirst(c.lines, s(c.side), billWise)), c.moved);
}

TEST_F(Allocation, BalanceLineAtTheEndOfTheVoucherDate) {
    // One payment on the voucher's date and one a day later, both out of cash; only the first may
    // count in the balance.
    books_->payment({.no = s("V1"),
                     .date = s("2025-05-08"),
                     .party = kSupplier,
                     .bank = s("ACC_CASH"),
                     .total = 250.5});
    books_->payment({.no = s("V2"),
                     .date = s("2025-05-09"),
                     .party = kSupplier,
                     .bank = s("ACC_CASH"),
                     .total = 1000});
    const QDateTime date(QDate(2025, 5, 8), QTime(18, 30));
    // The bound is the start of the next day and is itself left out. The whole of 8 May counts
    // whatever the voucher's time, so cash shows 250.50 Cr and not 1,250.50.
    EXPECT_EQ(BillWiseAllocation::balanceBefore(date), s("2025-05-09"));
    const auto cash = BillWiseAllocation::readBalance(s("ACC_CASH"), kCo, date);
    ASSERT_TRUE(cash.has_value());
    EXPECT_EQ(BillWiseAllocation::balanceText(s("Balance"), *cash), s("Balance: ₹250.50 Cr"));
    EXPECT_EQ(BillWiseAllocation::balanceText(
                  s("Balance"), *BillWiseAllocation::readBalance(kCustomer, kCo, date)),
              s("Balance: ₹0.00 Dr"));
    // The sign is taken after rounding: -0.004 is shown as zero, and zero is written as Dr.
    EXPECT_EQ(BillWiseAllocation::balanceText(s("Balance"), -0.004), s("Balance: ₹0.00 Dr"));
    // A blank account code gives no balance at all, which differs from the customer's balance of
    // zero above.
    EXPECT_FALSE(BillWiseAllocation::readBalance(s("  "), kCo, date).has_value());
}
