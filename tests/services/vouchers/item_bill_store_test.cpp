// The item bill store on a company file of its own: what it saves it reads back as the same
// value, each row with its sync_log row under one batch; what it refuses or fails on the way
// leaves no row, no log row and no sync request.
#include <gtest/gtest.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Each half of the tax is worked out at half the rate, hence the 200: 2 x 500 at 18% gives 90 and
// 90, and 10 x 25 at 5% gives 6.25 and 6.25.
InvoiceItemModel line(const char* name, double quantity, double rate, double gstRate,
                      const char* description = nullptr) {
    InvoiceItemModel l;
    l.itemName = s(name);
    l.hsnCd = s("8471");
    l.uqcCode = s("NOS");
    l.quantity = quantity;
    l.rate = rate;
    l.gstRate = gstRate;
    l.cgstAmount = quantity * rate * gstRate / 200;
    l.sgstAmount = l.cgstAmount;
    // Without a description the field stays as the model starts it, so a bill holds one line with
    // a description and one without.
    if (description) l.itemDescription = s(description);
    return l;
}

// A bill of `type` whose header adds up: two lines (1000 + 250 taxable, 18% and 5%) and the
// charges given.
ItemBill bill(const char* type, const char* number, std::vector<BillCharge> charges = {}) {
    ItemBill b;
    b.header.companyId = kCo;
    b.header.voucherType = s(type);
    b.header.invoiceNo = s(number);
    b.header.invoiceDate = s("2025-05-10");
    b.header.accountCode = s("PARTY1");
    b.header.companyStateCode = s("03");
    b.header.customerStateCode = s("03");
    b.header.supplyType = s("B2B");
    // Text outside ASCII, here and in a line's description, has to come back unchanged from the
    // file.
    b.header.companySnapshotJson = s(R"({"name":"ओरवंता ट्रेडर्स","gstin":"03AAAAA0000A1Z5"})");
    b.header.partySnapshotJson = s(R"({"name":"Party One"})");
    b.lines = {line("Laptop bag", 2, 500, 18, "काला, बड़ा"), line("Pen", 10, 25, 5)};
    b.charges = std::move(charges);
    // 2 x 500 plus 10 x 25. The charges are added to it, and a negative one lowers it.
    double taxable = 1250;
    for (const BillCharge& c : b.charges) taxable += c.amount;
    b.header.taxableAmount = taxable;
    // The sum of the lines' halves, 90 + 6.25. The charges add no tax, so this holds whatever
    // charges are given.
    b.header.cgstTotal = 96.25;
    b.header.sgstTotal = 96.25;
    b.header.roundOff = 0.5;
    // 192.5 is both tax halves together and 0.5 the round-off. The sale with charges comes to
    // 1274.5 + 193 = 1467.5.
    b.header.grandTotal = taxable + 192.5 + 0.5;
    return b;
}

// One charge adds and the other, with an empty second text, takes away, so both signs and an empty
// text go through the round trip.
ItemBill saleWithCharges() {
    return bill("SALE", "INV-7", {{s("FREIGHT"), s("Freight"), 40}, {s("DISC"), s(""), -15.5}});
}

// The journal's voucher number is built from the bill's number, so two suppliers with the same
// bill number ask for the same journal number.
ItemBill purchaseWithTds() {
    ItemBill b = bill("PURCHASE", "SUP/44", {{s("CARTAGE"), s("Cartage"), 60}});
    b.tds = BillTdsJournal{
        16, s("ACC_TDS_194C"), s("TDS against bill SUP/44"), s("TDS/SUP/44"), s("1024"), 800};
    return b;
}

ItemBill debitNote() {
    ItemBill b = bill("DEBIT_NOTE", "DN-3");
    // No test here stores an invoice 41, so the link is kept as given and not looked up.
    b.header.originalInvoiceId = 41;
    b.header.ewayBillNo = s("123456789012");
    b.header.ewayBillDate = s("2025-05-11");
    return b;
}

class ItemBillStoreTest : public ::testing::Test {
  protected:
    // The clock and the sync service are shared by the whole process, so both are replaced before
    // a test runs. The fake notes its requests in sync_, where the tests read them.
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override {
        // The fake writes into sync_, a member of this fixture, so it must be gone before the
        // fixture is destroyed.
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    qint64 count(const char* table) {
        // A table name cannot be bound as a parameter, so it is joined into the text. The names
        // passed are literals of this test.
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Every row of the tables a bill save writes.
    qint64 rowsWritten() {
        // Zero means that neither the bill, its journal nor the log kept anything of a save. The
        // sum does not tell which table a leftover row is in.
        qint64 n = 0;
        for (const char* t : {"invoice_master", "invoice_item_entries", "invoice_extra_charges",
                              "journal_master", "journal_entries", "sync_log"})
            n += count(t);
        return n;
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(ItemBillStoreTest, EachKindIsReadBackAsSavedWithEveryRowLoggedUnderOneBatch) {
    struct Case {
        const char* name;
        ItemBill bill;
        // The order is part of the check: it is the order in which the save writes its rows.
        std::vector<const char*> logged;  // sync_log's tables, in order
    };
    const std::vector<Case> cases = {
        {"sale",
         saleWithCharges(),
         {"invoice_master", "invoice_item_entries", "invoice_item_entries", "invoice_extra_charges",
          "invoice_extra_charges"}},
        // The journal's three rows are logged before the bill's header.
        {"purchase with TDS",
         purchaseWithTds(),
         {"journal_master", "journal_entries", "journal_entries", "invoice_master",
          "invoice_item_entries", "invoice_item_entries", "invoice_extra_charges"}},
        {"credit note",
         bill("CREDIT_NOTE", "CN-1"),
         {"invoice_master", "invoice_item_entries", "invoice_item_entries"}},
        {"debit note",
         debitNote(),
         {"invoice_master", "invoice_item_entries", "invoice_item_entries"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied so that the check at the end of the loop sees only the rows of this
        // case.
        db_->execute(s("DELETE FROM sync_log"));
        bool inTransaction = false;
        qint64 seen = 0;
        // The callback is called by save after the bill's rows are written and before the commit,
        // so it can count the new bill and can still stop the save by throwing.
        const qint64 id = ItemBillStore::save(db_, c.bill, [&](SqliteDatabase& db) {
            inTransaction = db.inTransaction();
            // The invoice number finds the header even when the last row inserted was a line, a
            // charge or a log row. The cases use different numbers, so each counts 1.
            seen = db.scalar(s("SELECT COUNT(*) FROM invoice_master WHERE id = "
                               "last_insert_rowid() OR invoice_no = ?"),
                             {c.bill.header.invoiceNo})
                       ->toLongLong();
        });
        EXPECT_TRUE(inTransaction);
        EXPECT_EQ(seen, 1) << "the read before the commit counts the bill";

        const std::optional<ItemBill> back = ItemBillStore::read(*db_, id);
        ASSERT_TRUE(back);
        // Compares the whole bill at once. The checks after it repeat parts of it, so that a
        // failure shows which part came back different.
        EXPECT_TRUE(*back == c.bill);
        EXPECT_EQ(back->header.toMap(), c.bill.header.toMap());
        EXPECT_EQ(back->lines.size(), c.bill.lines.size());
        EXPECT_EQ(back->charges, c.bill.charges);
        EXPECT_EQ(back->tds, c.bill.tds);

        test::expectInsertsLoggedInOneBatch(*db_, kCo, c.logged);
    }
    // One request for each of the four saved bills, all for this company.
    EXPECT_EQ(sync_.requests, QStringList(4, kCo));
    EXPECT_FALSE(ItemBillStore::read(*db_, 999));
}

TEST_F(ItemBillStoreTest, ATdsJournalNumberTakenGoesToTheNextFreeOne) {
    ItemBill first = purchaseWithTds();
    ItemBillStore::save(db_, first);
    ItemBill second = purchaseWithTds();
    // Another supplier's bill with the same number, which is what makes the two journal numbers
    // collide.
    second.header.accountCode = s("PARTY2");
    const qint64 id = ItemBillStore::save(db_, second);
    // The first journal holds TDS/SUP/44, so the second takes the suffix -2. The number read back
    // is therefore not the one the caller put in.
    EXPECT_EQ(ItemBillStore::read(*db_, id)->tds->voucherNo, s("TDS/SUP/44-2"));
}

TEST_F(ItemBillStoreTest, ARefusedBillWritesNothing) {
    struct Case {
        const char* name;
        ItemBill bill;
    };
    std::vector<Case> cases;
    // The bill is taken by value and then changed, so a case starts from a fresh copy and its
    // change does not reach the others.
    const auto with = [&](const char* name, ItemBill b, auto change) {
        change(b);
        cases.push_back({name, std::move(b)});
    };
    with("no item bill", saleWithCharges(),
         [](ItemBill& b) { b.header.voucherType = s("PAYMENT"); });
    with("no company", saleWithCharges(), [](ItemBill& b) { b.header.companyId.clear(); });
    with("date not iso", saleWithCharges(),
         [](ItemBill& b) { b.header.invoiceDate = s("10/05/2025"); });
    // An account code of blanks alone counts as no party.
    with("no party", saleWithCharges(), [](ItemBill& b) { b.header.accountCode = s("  "); });
    // The totals are set to 0 along with the lines, so that the header still adds up and the
    // missing lines are what is wrong.
    with("no line", bill("CREDIT_NOTE", "CN-9"), [](ItemBill& b) {
        b.lines.clear();
        b.header.taxableAmount = 0;
        b.header.cgstTotal = b.header.sgstTotal = b.header.roundOff = 0;
        b.header.grandTotal = 0;
    });
    // The helper counts the 40 into the totals, so the bill adds up and needs no change. Only the
    // charge on a note is refused.
    with("charges on a note", bill("DEBIT_NOTE", "DN-9", {{s("FREIGHT"), s(""), 40}}),
         [](ItemBill&) {});
    with("TDS on a sale", saleWithCharges(), [](ItemBill& b) { b.tds = purchaseWithTds().tds; });
    // A single paisa is enough for a refusal, so the comparison leaves room for floating-point
    // noise but not for 0.01.
    with("total a paisa off", purchaseWithTds(), [](ItemBill& b) { b.header.grandTotal += 0.01; });
    // The second line becomes 10 x 26 = 260, so the lines come to 1260 while the header still
    // counts 1250 for them.
    with("a line not in the taxable", saleWithCharges(), [](ItemBill& b) { b.lines[1].rate = 26; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason can be asked for without saving, and save must throw with exactly the same
        // text.
        const QString why = ItemBillStore::refusal(c.bill);
        EXPECT_FALSE(why.isEmpty());
        try {
            ItemBillStore::save(db_, c.bill);
            ADD_FAILURE() << "saved";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), why);
        }
        // Checked after each case and without clearing the tables, so a row left by one case would
        // fail there and then.
        EXPECT_EQ(rowsWritten(), 0);
    }
    EXPECT_TRUE(sync_.requests.isEmpty());
    // The unchanged sale is accepted, which shows that the refusals built on it come from the
    // change made to it.
    EXPECT_TRUE(ItemBillStore::refusal(saleWithCharges()).isEmpty());
}

TEST_F(ItemBillStoreTest, AFailureMidSaveLeavesNothing) {
    struct Case {
        const char* name;
        ItemBill bill;
        const char* failing;  // the statement that fails, by its text
    };
    const std::vector<Case> cases = {
        {"second charge of a sale", saleWithCharges(), "INSERT INTO \"invoice_extra_charges\""},
        {"a purchase's lines after its journal", purchaseWithTds(),
         "INSERT INTO \"invoice_item_entries\""},
        {"a note's log row", bill("CREDIT_NOTE", "CN-2"), "INSERT INTO sync_log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the statements that match, and the second one fails. The first match has then
        // already run, so there is something to roll back.
        int seen = 0;
        db_->setFailureHook([&](const QString& sql) {
            // seen goes up only when the text matches, because && does not evaluate its right side
            // otherwise.
            return sql.contains(s(c.failing)) && ++seen == 2 ? s("disk full") : QString();
        });
        EXPECT_THROW(ItemBillStore::save(db_, c.bill), DataError);
        db_->setFailureHook({});
        // Exactly 2 means that the failure was reached and that no matching statement was tried
        // after it.
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(rowsWritten(), 0);
        EXPECT_FALSE(db_->inTransaction());
    }
    // A read before the commit that fails takes the bill with it.
    EXPECT_THROW(ItemBillStore::save(db_, saleWithCharges(),
                                     [](SqliteDatabase&) { throw DataError(s("counter")); }),
                 DataError);
    // The callback ran after the bill's rows were written, so its exception has to undo all of
    // them.
    EXPECT_EQ(rowsWritten(), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(ItemBillStoreTest, ANumberIsTakenByABillOfItsOwnKindCancelledOrNot) {
    ItemBillStore::save(db_, saleWithCharges());
    const qint64 note = ItemBillStore::save(db_, bill("CREDIT_NOTE", "CN-5"));
    // Cancelled straight in the table. A cancelled note still holds its number, so CN-5 cannot be
    // given out again.
    db_->execute(s("UPDATE invoice_master SET is_cancelled = 1 WHERE id = ?"), {note});
    EXPECT_TRUE(ItemBillStore::numberTaken(*db_, kCo, s("SALE"), s("INV-7")));
    EXPECT_TRUE(ItemBillStore::numberTaken(*db_, kCo, s("CREDIT_NOTE"), s("CN-5")));
    // The number counts within one company and one voucher type: CN-5 of a credit note is free for
    // a debit note, and INV-7 is free in another company.
    EXPECT_FALSE(ItemBillStore::numberTaken(*db_, kCo, s("DEBIT_NOTE"), s("CN-5")));
    EXPECT_FALSE(ItemBillStore::numberTaken(*db_, kCo, s("SALE"), s("INV-8")));
    EXPECT_FALSE(ItemBillStore::numberTaken(*db_, s("OTHER"), s("SALE"), s("INV-7")));
}
