// The receipt voucher's state on a real company file, its dialogs faked: the grid's lines
// turned into the receipt, the save with its bill settlements and the question before a
// reused number, the refusals, the stored receipt read back, copy and paste.
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/debug_capture.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "vouchers/bank/receipt_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The ledgers fall into three kinds that the receipt treats differently: two debtors who can be
// the party, two banks to receive the money, and an income account.
const QString kReceiptCo = s("OVCOMP001");
const QString kBeta = s("BETA");
const QString kGamma = s("GAMMA");
const QString kReceiptBank = s("BANK1");
const QString kReceiptBank2 = s("BANK2");
const QString kCommission = s("ACC_COMMISSION_X");
using Tone = BankVoucherNotice::Tone;

// A receipt credits the party and debits the bank. The code doubles as the account name here, so a
// real ledger name in a later check must have come from the database.
DcLine receiptCr(const QString& code, double amount) {
    return {s("C"), code, code, amount, QString()};
}
DcLine receiptDr(const QString& code, double amount) {
    return {s("D"), code, code, amount, QString()};
}

// Each test gets fresh books with five ledgers and drives the receipt state directly, with its
// callbacks recorded in the fields below. Tests use the state's own fields as the form's text
// boxes.
class Receipt : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        // New receipts take their date from this clock, so 2025-04-25 is the date the on-account
        // row is expected to carry.
        Clock::setFixed(QDateTime(QDate(2025, 4, 25), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kReceiptCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(kBeta, s("Beta Traders"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(kGamma, s("Gamma Stores"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(kReceiptBank, s("Northbank Current"), s("GRP_BANK_ACCOUNTS"));
        books_->ledger(kReceiptBank2, s("Eastbank Savings"), s("GRP_BANK_ACCOUNTS"));
        books_->ledger(kCommission, s("Commission Received"), s("GRP_INDIRECT_INCOME"));
    }
    // The sync service, the clock and the notifiers are shared by the whole process, so they are
    // put back for the next test. The log rows are checked first, after each test, while the
    // database is still at hand.
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        db_->setFailureHook({});
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }
    // Opens the form as add or view, with a voucher id for viewing. The callbacks are set before
    // start() so that nothing it triggers is lost. They write into the fixture, so counts and
    // results carry over from one screen to the next within a test.
    std::unique_ptr<ReceiptScreenState> screen(const char* mode = "add",
                                               std::optional<qint64> id = std::nullopt) {
        ReceiptScreenHooks h;
        // Stands in for the question about a number already used: it counts the asking and answers
        // with whatever reuse_ holds at that moment.
        h.askReuseNumber = [this]() -> QCoro::Task<bool> {
            ++asked_;
            co_return reuse_;
        };
        auto st = std::make_unique<ReceiptScreenState>(test::processSources(), kReceiptCo, s(mode),
                                                       id, dialogs_, std::move(h));
        st->onClose = [this](bool result) { closed_ = result; };
        st->onReplaceGridLines = [this](const std::vector<DcLine>& lines) { grid_ = lines; };
        st->start();
        return st;
    }
    // Stores a bill of Beta's with no tax, so taxable and grand total are equal. The type is open
    // because a credit note is stored the same way.
    qint64 sale(const char* type, const char* no, const char* date, double amount) {
        return books_->bill({.type = s(type),
                             .no = s(no),
                             .date = s(date),
                             .party = kBeta,
                             .taxable = amount,
                             .grand = amount});
    }
    // The shortest complete receipt: one credit, one debit and an instrument number. The number is
    // the same for each call, so a test that saves more than one receipt has to overwrite it or
    // expect the question.
    std::unique_ptr<ReceiptScreenState> chequeFromBeta(double amount) {
        auto st = screen();
        st->_onGridChanged({receiptCr(kBeta, amount), receiptDr(kReceiptBank, amount)});
        st->_instNoController = s("556677");
        return st;
    }
    // The save is a coroutine; waiting for it here means the rows, notices and callbacks can be
    // checked on the next line.
    void save(ReceiptScreenState& st) { QCoro::waitFor(st._save()); }
    // A table name cannot be bound as a parameter, so it is joined into the text; callers pass
    // literals.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    qint64 stored() {
        return count("payment_voucher_master") + count("payment_clearance_entries") +
               count("payment_voucher_extra_lines") + count("sync_log");
    }
    std::vector<QVariantMap> rows(const char* sql) { return db_->query(s(sql)); }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    RecordingVoucherDialogs dialogs_;
    int asked_ = 0;
    bool reuse_ = false;
    // Empty until a screen closes, then the result it closed with. It keeps the value of an
    // earlier screen unless a test resets it.
    std::optional<bool> closed_;
    // The lines the state last asked the grid to show, as a paste does.
    std::vector<DcLine> grid_;
};

}  // namespace

// The grid is the input and the state derives the party, the amount, the extra credits and the
// bank from its lines each time they change.
TEST_F(Receipt, GridLinesBecomeTheReceipt) {
    auto st = screen();
    // The commission comes first in the grid, but Beta, a debtor, is made the party and moved to
    // the front. The amount is the party's own 2000, not the 2500 banked; the other 500 becomes an
    // extra credit line.
    st->_onGridChanged({receiptCr(kCommission, 500), receiptCr(kBeta, 2000), receiptDr(kReceiptBank, 2500)});
    EXPECT_EQ(st->_gridLines.front().accountCode, kBeta);  // moved first
    EXPECT_EQ(st->_partyCode, kBeta);
    ASSERT_EQ(st->_extraCreditLines.size(), 1u);
    EXPECT_EQ(st->_extraCreditLines[0].accountCode, kCommission);
    EXPECT_EQ(st->_extraCreditLines[0].amountText, s("500.00"));
    EXPECT_EQ(st->amountText(), s("2000.00"));

    st->_bankNameController = s("Punjab Bank");
    // Changing the receiving bank must not write its ledger name over the typed one: the field
    // names the bank the cheque is drawn on, not the one it is paid into.
    st->_onGridChanged({receiptCr(kBeta, 2000), receiptDr(kReceiptBank2, 2000)});
    EXPECT_EQ(st->_bankCashCode, kReceiptBank2);
    EXPECT_EQ(st->_bankNameController, s("Punjab Bank"));  // the drawee bank is typed
    st->setInstType(s("DIGITAL"));
    EXPECT_EQ(st->_bankNameController, s("Punjab Bank"));

    // A zero amount keeps the party and shows as an empty text, so a line that has an account but
    // no figure yet does not lose its account.
    st->_onGridChanged({receiptCr(kBeta, 0), receiptDr(kReceiptBank, 0)});
    EXPECT_EQ(st->_partyCode, kBeta);
    EXPECT_EQ(st->amountText(), QString());
    // With no credit line left there is no party, and the bills offered for settlement must go
    // with it.
    st->_onGridChanged({receiptDr(kReceiptBank, 0)});
    EXPECT_EQ(st->_partyCode, QString());
    EXPECT_TRUE(st->allocation.rows().empty());

    // An income account with an opening bill has open items too: the dialog opens for it.
    books_->openingBill(kCommission, s("OB-1"), s("2025-03-31"), 300, s("DR"));
    int shown = 0;
    // This screen is built by hand because screen() sets no allocation hook, and the opening of
    // that dialog is what has to be counted.
    ReceiptScreenHooks h;
    h.common.showAllocation = [&]() -> QCoro::Task<> {
        ++shown;
        co_return;
    };
    ReceiptScreenState income(test::processSources(), kReceiptCo, s("add"), std::nullopt, dialogs_,
                              std::move(h));
    income.start();
    income._onGridChanged({receiptCr(kCommission, 300), receiptDr(kReceiptBank, 300)});
    // The amount is reported as finished after the grid change, since the state needs to know the
    // party before it can look for open items.
    QCoro::waitFor(income._onGridAmountDone(receiptCr(kCommission, 300)));
    EXPECT_EQ(shown, 1);
}

// The credit note adds to what can be settled: 2000 + 300 = 2300. S1 takes 1200 and the remaining
// 1100 goes to S2, which stays open for 400. The items are taken by date, and the note's entry is
// on the opposite side to the bills'.
TEST_F(Receipt, SavesTheSettlementsOfBetasItemsFirstInFirstOut) {
    const qint64 b1 = sale("SALE", "S1", "2025-04-02", 1200);
    const qint64 note = sale("CREDIT_NOTE", "CN1", "2025-04-10", 300);
    const qint64 b2 = sale("SALE", "S2", "2025-04-20", 1500);
    auto st = chequeFromBeta(2000);
    save(*st);
    const auto h = rows("SELECT * FROM payment_voucher_master");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].value(s("voucher_type")).toString(), s("RECEIPT"));
    // A receipt has no number of its own to type: the instrument number is stored as the voucher
    // number as well.
    EXPECT_EQ(h[0].value(s("voucher_no")).toString(), s("556677"));
    EXPECT_EQ(h[0].value(s("inst_no")).toString(), s("556677"));
    EXPECT_EQ(h[0].value(s("account_code")).toString(), kBeta);
    EXPECT_EQ(h[0].value(s("total_amount")).toDouble(), 2000.0);
    const auto c = rows(
        "SELECT clearance_type, against_invoice_id, dr_cr, amount_cleared FROM "
        "payment_clearance_entries ORDER BY id");
    ASSERT_EQ(c.size(), 3u);
    // In the order the rows were written, which is the order of the item dates.
    const std::tuple<qint64, const char*, double> want[] = {
        {b1, "DR", 1200}, {note, "CR", 300}, {b2, "DR", 1100}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i].value(s("clearance_type")).toString(), s("ADJUSTMENT"));
        EXPECT_EQ(c[i].value(s("against_invoice_id")).toLongLong(), std::get<0>(want[i]));
        EXPECT_EQ(c[i].value(s("dr_cr")).toString(), s(std::get<1>(want[i])));
        EXPECT_EQ(c[i].value(s("amount_cleared")).toDouble(), std::get<2>(want[i]));
    }
    // A single batch id across the log ties the header and its settlements together as one change.
    EXPECT_EQ(rows("SELECT DISTINCT batch_id FROM sync_log").size(), 1u);
    EXPECT_EQ(sync_.requests, QStringList{kReceiptCo});
    EXPECT_EQ(st->notices.back(),
              (BankVoucherNotice{s("Receipt वाउचर सेव हो गया।"), Tone::Success}));
    EXPECT_EQ(closed_, true);
    // The number was free, so the save went through without the question.
    EXPECT_EQ(asked_, 0);
}

// The three blocks share one database. Clearance rows are deleted in between so that each count
// starts from nothing, and each receipt needs a new number because reuse_ is false and would stop
// the save.
TEST_F(Receipt, WhatEachKindOfReceiptStores) {
    // No open bills: the whole amount on account, under the number and date.
    {
        auto st = chequeFromBeta(2000);
        save(*st);
        const auto c = rows(
            "SELECT clearance_type, ref_no, ref_date, dr_cr, amount_cleared FROM "
            "payment_clearance_entries");
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].value(s("clearance_type")).toString(), s("ON_ACCOUNT"));
        EXPECT_EQ(c[0].value(s("ref_no")).toString(), s("556677"));
        EXPECT_EQ(c[0].value(s("ref_date")).toString(), s("2025-04-25"));
        EXPECT_EQ(c[0].value(s("dr_cr")).toString(), s("CR"));
        EXPECT_EQ(c[0].value(s("amount_cleared")).toDouble(), 2000.0);
    }
    // Two debtors and two banks: Beta the party, Gamma and the second bank extra lines.
    {
        db_->execute(s("DELETE FROM payment_clearance_entries"));
        auto st = screen();
        // Both sides are split. The first debtor and the first bank go into the header, and what
        // is left of each side becomes an extra line.
        st->_onGridChanged({receiptCr(kBeta, 2000), receiptCr(kGamma, 500), receiptDr(kReceiptBank, 2000), receiptDr(kReceiptBank2, 500)});
        st->_instNoController = s("R-2");
        save(*st);
        const auto h = rows(
            "SELECT account_code, bank_cash_account_code, total_amount FROM "
            "payment_voucher_master WHERE voucher_no = 'R-2'");
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].value(s("account_code")).toString(), kBeta);
        EXPECT_EQ(h[0].value(s("bank_cash_account_code")).toString(), kReceiptBank);
        // The header's total is that of the whole voucher, 2000 + 500, not the party's share.
        // Viewing has to subtract the extras again to get back to the party's amount.
        EXPECT_EQ(h[0].value(s("total_amount")).toDouble(), 2500.0);
        const auto x = rows(
            "SELECT account_code, amount, line_side FROM "
            "payment_voucher_extra_lines ORDER BY rowid");
        ASSERT_EQ(x.size(), 2u);
        EXPECT_EQ(x[0].value(s("account_code")).toString(), kGamma);
        // The side tells the two extras apart when the receipt is read back: MAIN belongs with the
        // party's credits, BANK with the debits.
        EXPECT_EQ(x[0].value(s("line_side")).toString(), s("MAIN"));
        EXPECT_EQ(x[1].value(s("account_code")).toString(), kReceiptBank2);
        EXPECT_EQ(x[1].value(s("line_side")).toString(), s("BANK"));
        EXPECT_EQ(rows("SELECT * FROM payment_clearance_entries").size(), 1u);  // Beta's only
    }
    // 100.11 against a bill of 100.10: a paisa left, no on-account row.
    {
        db_->execute(s("DELETE FROM payment_clearance_entries"));
        const qint64 bill = books_->bill({.type = s("SALE"),
                                          .no = s("S9"),
                                          .date = s("2025-04-01"),
                                          .party = kGamma,
                                          .taxable = 100.10,
                                          .grand = 100.10});
        auto st = screen();
        // The bill takes 100.10 of the 100.11. The paisa left over is too small for a row of its
        // own, so the settlement of the bill is the one entry stored.
        st->_onGridChanged({receiptCr(kGamma, 100.11), receiptDr(kReceiptBank, 100.11)});
        st->_instNoController = s("R-3");
        save(*st);
        const auto c = rows(
            "SELECT clearance_type, against_invoice_id FROM "
            "payment_clearance_entries");
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].value(s("against_invoice_id")).toLongLong(), bill);
    }
}

// The refusals are the payment's: bank_voucher_refusals_test.cpp holds them for both.

TEST_F(Receipt, AReusedNumberIsAskedAbout) {
    // Cancelled on purpose: a number counts as used even when the receipt that had it no longer
    // stands.
    books_->payment({.type = s("RECEIPT"),
                     .no = s("556677"),
                     .date = s("2025-04-01"),
                     .party = kBeta,
                     .bank = kReceiptBank,
                     .cancelled = true});
    books_->payment(
        {.type = s("PAYMENT"), .no = s("777"), .date = s("2025-04-01"), .party = kBeta});
    // The same kind of voucher in the same database but under another company, to show that the
    // lookup is limited to the company.
    Books other(*db_, s("OVCOMP002"), false);
    other.payment({.type = s("RECEIPT"), .no = s("888"), .date = s("2025-04-01"), .party = kBeta});

    reuse_ = false;  // Cancel, or Escape
    auto st = chequeFromBeta(100);
    save(*st);
    EXPECT_EQ(asked_, 1);
    EXPECT_TRUE(st->notices.empty());
    // Declining must leave the form ready for another try. A flag left set here would matter in
    // the next step, which saves the same form again.
    EXPECT_FALSE(st->_saving);
    EXPECT_EQ(count("payment_voucher_master"), 3);

    reuse_ = true;  // "Yes, proceed"
    // The form is unchanged, so the question is asked a second time; the earlier answer is not
    // remembered. Saying yes stores a second receipt with this number.
    save(*st);
    EXPECT_EQ(asked_, 2);
    EXPECT_EQ(count("payment_voucher_master"), 4);

    // A payment's number, another company's: nothing asked.
    for (const char* no : {"777", "888"}) {
        auto next = chequeFromBeta(100);
        next->_instNoController = s(no);
        save(*next);
        // reuse_ is still true, so a wrongly asked question would not hold up the save; the
        // unchanged count is what shows that none was asked.
        EXPECT_EQ(asked_, 2);
    }
    EXPECT_EQ(count("payment_voucher_master"), 6);

    // A failing read is told, not swallowed.
    db_->setFailureHook([](const QString& sql) -> QString {
        // A text returned by the hook makes the statement fail with it, and an empty one lets it
        // run. Just the lookup for a used number fails, which comes before anything is written.
        return sql.startsWith(s("SELECT 1 FROM payment_voucher_master")) ? s("database is locked")
                                                                         : QString();
    });
    // Has to exist before the save to catch the message it logs.
    DebugCapture debug;
    auto failing = chequeFromBeta(100);
    // An unused number, so the failure is the lookup's own and not a matter of reuse.
    failing->_instNoController = s("999");
    save(*failing);
    db_->setFailureHook({});
    EXPECT_TRUE(debug.has(s("Error saving receipt voucher: database is locked")));
    ASSERT_EQ(failing->notices.size(), 1u);
    EXPECT_EQ(failing->notices[0].text, s("सेव करने में गड़बड़ी हुई: database is locked"));
    // Still six: when the lookup fails the receipt is not stored, rather than being treated as
    // having a free number.
    EXPECT_EQ(count("payment_voucher_master"), 6);
}

// Both sides are rebuilt from the stored total of 1000. Less the 200 of commission the party has
// 800, and less the 300 in the second bank the first has 700, so credits and debits each come to
// 1000 again.
TEST_F(Receipt, ViewShowsTheStoredReceipt) {
    const qint64 bill = sale("SALE", "S1", "2025-04-02", 400);
    const qint64 id =
        books_->payment({.type = s("RECEIPT"),
                         .no = s("NEFT1"),
                         .date = s("2025-04-05"),
                         .party = kBeta,
                         .bank = kReceiptBank,
                         .total = 1000,
                         .extras = {{kCommission, 200, s("MAIN")}, {kReceiptBank2, 300, s("BANK")}}});
    // The two clearances make up the party's 800: 400 against the bill and 400 on account.
    books_->clearance(id, s("ADJUSTMENT"), s("against_invoice_id"), bill, 400, s("DR"), s("S1"),
                      s("2025-04-02"));
    books_->clearance(id, s("ON_ACCOUNT"), QString(), 0, 400, s("CR"), s("NEFT1"), s("2025-04-05"));
    // The stored NEFT is shown as DIGITAL, the kind the form works with.
    db_->execute(s("UPDATE payment_voucher_master SET inst_type = 'NEFT'"));
    auto st = screen("view", id);
    EXPECT_EQ(st->loadedVoucherId, id);
    EXPECT_EQ(st->amountText(), s("800.00"));
    EXPECT_EQ(st->_instType, s("DIGITAL"));
    // Credits come first and then debits, each side led by its header account and followed by its
    // extra line.
    ASSERT_EQ(st->_gridLines.size(), 4u);
    EXPECT_EQ(st->_gridLines[0], (DcLine{s("C"), kBeta, s("Beta Traders"), 800, QString()}));
    EXPECT_EQ(st->_gridLines[1].amount, 200);
    EXPECT_EQ(st->_gridLines[2], (DcLine{s("D"), kReceiptBank, s("Northbank Current"), 700, QString()}));
    EXPECT_EQ(st->_gridLines[3].amount, 300);
    const auto& alloc = st->allocation.rows();
    ASSERT_EQ(alloc.size(), 2u);
    EXPECT_EQ(alloc[1].source, s("clearance"));
    // An on-account row settles no bill, so it has no reference to show.
    EXPECT_EQ(alloc[1].refId, std::nullopt);
    EXPECT_EQ(alloc[1].drCr, s("CR"));

    // A payment's id, an unknown one: an empty form that cannot be cancelled.
    const qint64 payment =
        books_->payment({.no = s("P1"), .date = s("2025-04-05"), .party = kBeta});
    // The id alone is not enough to load a voucher: a payment sits in the same table and must not
    // open as a receipt.
    for (const qint64 none : {payment, qint64(9999)}) {
        auto empty = screen("view", none);
        EXPECT_EQ(empty->loadedVoucherId, std::nullopt);
        EXPECT_TRUE(empty->_gridLines.empty());
    }

    // Cancel through the password prompt closes with true.
    dialogs_.userConfirmed = true;
    // The fake dialog confirms at once. The result is read from the table as well, because a
    // closed screen would not prove that the voucher was cancelled.
    QCoro::waitFor(st->cancelVoucher());
    EXPECT_EQ(closed_, true);
    EXPECT_EQ(db_->scalar(s("SELECT is_cancelled FROM payment_voucher_master WHERE id = ?"), {id})
                  ->toInt(),
              1);
}

// A copy brings the lines, the instrument type and the narration, but neither the instrument
// number nor the settlements.
TEST_F(Receipt, ACopiedReceiptPastesItsLinesAndAllocatesAnew) {
    const qint64 id = books_->payment({.type = s("RECEIPT"),
                                       .no = s("C1"),
                                       .date = s("2025-04-05"),
                                       .party = kBeta,
                                       .bank = kReceiptBank,
                                       .total = 1000});
    db_->execute(s("UPDATE payment_voucher_master SET inst_type = 'CHQ', narration = 'April'"));
    // The copy is taken by value, as the viewing screen is gone by the end of this statement. It
    // is made before the sale below exists, so an allocation that includes the sale must have been
    // worked out at the paste.
    const VoucherCopy copy = screen("view", id)->_copyVoucher();
    sale("SALE", "S1", "2025-04-02", 600);

    auto st = screen();
    // A form with nothing loaded or entered gives an empty copy.
    EXPECT_TRUE(st->_copyVoucher().isEmpty());
    st->setInstType(s("CASH"));
    st->_instNoController = s("OWN");
    st->_pasteVoucher(copy);
    EXPECT_EQ(grid_, copy.dcLines);
    EXPECT_EQ(st->_instType, s("CHQ"));
    // The typed number stays, because the instrument number becomes the voucher number and the
    // copied one is already taken by C1.
    EXPECT_EQ(st->_instNoController, s("OWN"));
    EXPECT_EQ(st->_narrationController, s("April"));
    EXPECT_EQ(st->amountText(), s("1000.00"));
    ASSERT_EQ(st->allocation.rows().size(), 1u);
    // In paise: the bill's 600 is settled in full out of the 1000 received.
    EXPECT_EQ(st->allocation.rows()[0].allocated, 60000);
}

// S-1 of 1,000; R-1 of 300 on account; R-2 of 700 settling S-1 with R-1's advance. Cancelling
// R-1 once went through without a word and left S-1 settled against nothing. It is refused by
// name while R-2 stands; once R-2 is cancelled R-1 goes too.
TEST_F(Receipt, AnAdvanceALaterReceiptSettledIsNotCancelledBeforeIt) {
    // Saves a receipt from Beta on a day in April 2025, settling each open item in full, and
    // returns its id. For R-1 there are no open items, so the loop does not run and the 300 goes
    // on account.
    const auto receipt = [this](const char* no, int day, double amount) {
        auto st = screen();
        st->setVoucherDate(QDateTime(QDate(2025, 4, day), QTime(10, 0)));
        st->_onGridChanged({receiptCr(kBeta, amount), receiptDr(kReceiptBank, amount)});
        st->_instNoController = s(no);
        // Every open item ticked in full: the bill at its 1,000 Dr, the advance at its 300 Cr.
        for (size_t i = 0; i < st->allocation.rows().size(); ++i) {
            // Ticking comes first and the full balance is then typed over whatever the tick put
            // there. For R-2 the bill's 1000 is met by the 700 received and the 300 advance. The
            // balance is in paise, hence the division by 100.
            st->allocation.tick(i, true);
            st->allocation.typeAmount(
                i, QString::number(double(st->allocation.rows()[i].balanceDue) / 100, 'f', 2));
        }
        save(*st);
        return db_->scalar(s("SELECT id FROM payment_voucher_master WHERE voucher_no = ?"), {s(no)})
            ->toLongLong();
    };
    // Opens the receipt for viewing, tries to cancel it and reports what the table says
    // afterwards. Messages and closed_ are cleared first, since the saves before have already left
    // a true in closed_.
    const auto cancel = [this](qint64 id) {
        dialogs_.messages.clear();
        dialogs_.userConfirmed = true;
        closed_.reset();
        auto st = screen("view", id);
        QCoro::waitFor(st->cancelVoucher());
        return db_->scalar(s("SELECT is_cancelled FROM payment_voucher_master WHERE id = ?"), {id})
                   ->toInt() == 1;
    };
    // Saved before S-1 is entered, so it has nothing to settle and becomes an advance, although
    // S-1 carries the earlier date.
    const qint64 r1 = receipt("R-1", 10, 300);
    sale("SALE", "S-1", "2025-04-01", 1000);
    const qint64 r2 = receipt("R-2", 20, 700);
    // Makes sure an entry of R-2 really points at R-1's through against_clearance_id. Without that
    // link the refusal below would not be put to the test, so the test stops here.
    ASSERT_EQ(db_->scalar(s("SELECT COUNT(*) FROM payment_clearance_entries c JOIN "
                            "payment_clearance_entries a ON a.id = c.against_clearance_id "
                            "WHERE c.payment_voucher_id = ? AND a.payment_voucher_id = ?"),
                          {r2, r1})
                  ->toInt(),
              1)
        << "R-2 settles S-1 with R-1's advance";

    // Taken just before the attempt, so the comparison afterwards shows that the refused
    // cancellation logged nothing.
    const qint64 logged = count("sync_log");
    EXPECT_FALSE(cancel(r1));
    EXPECT_EQ(dialogs_.messages,
              QStringList{s("red:Voucher R-2 has settled this voucher's advance or on-account "
                            "amount: cancel or change R-2 first.")});
    // A refusal may leave the screen open or close it without success; it must not report true.
    EXPECT_NE(closed_, std::optional<bool>(true));
    EXPECT_EQ(count("sync_log"), logged);

    // The order is the point: cancelling R-2 releases the advance, and the same call for R-1 that
    // was refused above now goes through.
    EXPECT_TRUE(cancel(r2));
    EXPECT_TRUE(cancel(r1));
}
