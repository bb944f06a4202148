// The payment voucher's state on a real company file, with its dialogs, printing and browser
// faked: the company address, the accounts offered, the grid's lines turned into the voucher,
// the automatic instrument number, the save with its rows and what follows it, the refusals,
// printing and pay-now, the stored payment read back, copy and paste.
#include <gtest/gtest.h>

#include <deque>

#include <qcoro/qcorotimer.h>

#include "documents/payment_advice_pdf.h"
#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/debug_capture.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/cheques/cheque_format_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/bank/payment_tds.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The creditor, both banks and the charges ledger are inserted by SetUp. The rent and TDS codes
// are used without being inserted here, so the test company must already hold them, as it must
// ACC_CASH and ACC_PROF_FEES used further down.
const QString kPaymentStateCo = s("OVCOMP001");
const QString kCreditor = s("SUPP");
const QString kBank = s("BANK1");
const QString kBank2 = s("BANK2");
const QString kRent = s("ACC_OFFICE_RENT");
const QString kCharges = s("ACC_BANK_CHARGES_X");
const QString kPaymentStateTds = s("ACC_TDS_PROF_TECH_FEES");
using Tone = BankVoucherNotice::Tone;

// The account code goes into the name field too. A test that later sees "Northbank Current" or
// "Gupta Suppliers" therefore proves that the state looked the name up in the ledgers and did not
// echo the grid's text.
DcLine dr(const QString& code, double amount, const char* narration = "") {
    return {s("D"), code, code, amount, s(narration)};
}
DcLine cr(const QString& code, double amount, const char* narration = "") {
    return {s("C"), code, code, amount, s(narration)};
}

// The screen's dialogs and outside world, scripted and recorded.
struct World {
    std::deque<QString> nextSteps;               // answers of the post-save question; then "done"
    bool slowNextStep = false;                   // the answer takes a while, as a user's does
    std::vector<std::pair<bool, bool>> offered;  // (cheque, print) per question
    std::vector<PaymentAdviceInput> advices;
    std::vector<ChequePrintRequest> cheques;
    std::vector<PayNowOffer> payNows;
    bool payNowYes = false;
    std::optional<bool> launcherAnswer = true;  // none: the launcher raises
    std::vector<QUrl> opened;
    std::optional<ChallanEntry> challan;
    int challansAsked = 0;
    int allocationsShown = 0;

    // The lambdas capture this World, so it must outlive the screen they are given to. A coroutine
    // lambda keeps its captures in the closure and not in the coroutine frame, so the stored hooks
    // must also stay alive until a suspended question has finished.
    PaymentScreenHooks hooks() {
        PaymentScreenHooks h;
        // The question is recorded before the wait, so a test can look at the screen while the
        // answer is still pending. With the script used up the answer is "done", which keeps a
        // screen that asks again after each step from asking without end.
        h.askNextStep = [this](bool cheque, bool print) -> QCoro::Task<QString> {
            offered.emplace_back(cheque, print);
            if (slowNextStep) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            QString answer = s("done");
            if (!nextSteps.empty()) {
                answer = nextSteps.front();
                nextSteps.pop_front();
            }
            co_return answer;
        };
        h.askPayNow = [this](PayNowOffer offer) -> QCoro::Task<bool> {
            payNows.push_back(offer);
            co_return payNowYes;
        };
        // The address is recorded before the launcher answers or raises, so a test can check which
        // page was tried even when opening it fails. The error thrown here reaches the caller at
        // its co_await, not at the call.
        h.openWebAddress = [this](QUrl url) -> QCoro::Task<bool> {
            opened.push_back(url);
            if (!launcherAnswer) throw DataError(s("launcher gone"));
            co_return *launcherAnswer;
        };
        h.printAdvice = [this](const PaymentAdviceInput& in) { advices.push_back(in); };
        h.printCheque = [this](ChequePrintRequest r) -> QCoro::Task<> {
            cheques.push_back(r);
            co_return;
        };
        // What the screen passes in is ignored. While challan is unset the dialog returns no
        // entry, as if the user had left it without one, and the counter still tells that it was
        // asked.
        h.askChallan = [this](std::optional<QVariantMap>,
                              QDate) -> QCoro::Task<std::optional<ChallanEntry>> {
            ++challansAsked;
            co_return challan;
        };
        h.common.showAllocation = [this]() -> QCoro::Task<> {
            ++allocationsShown;
            co_return;
        };
        return h;
    }
};

class Payment : public ::testing::Test {
  protected:
    // The clock, the notifiers and the sync service are shared by the whole process, so they are
    // set before any screen exists. The fixed 20 April 2025 is what later tests build on: the
    // voucher date, the "Apr" in automatic numbers and the financial year all follow from it.
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kPaymentStateCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(kCreditor, s("Gupta Suppliers"), s("GRP_SUNDRY_CREDITORS"));
        books_->ledger(kBank, s("Northbank Current"), s("GRP_BANK_ACCOUNTS"));
        books_->ledger(kBank2, s("Eastbank Savings"), s("GRP_BANK_ACCOUNTS"));
        books_->ledger(kCharges, s("Bank Charges"), s("GRP_INDIRECT_EXPENSE"));
        // The address is what the grid test expects as the party's address. The ledger has no bank
        // account or IFSC code set here.
        db_->execute(s("UPDATE ledgers SET address = 'Ghumar Mandi', gstin = '03ABCDE1234F1Z5' "
                       "WHERE account_code = ?"),
                     {kCreditor});
    }
    void TearDown() override {
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        db_->setFailureHook({});
        // Putting the shared services back keeps a fixed clock, a switched-on TDS setting or the
        // counting sync from leaking into the next test. The counting sync also writes to this
        // fixture's sync_ log, so it must be gone before the fixture is destroyed.
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // Both callbacks are set before start(), so whatever start() reports already reaches the
    // fixture. Screens made in one test share closed_ and grid_, so these hold what the latest
    // callback left and not a value for each screen.
    std::unique_ptr<PaymentScreenState> screen(const char* mode = "add",
                                               std::optional<qint64> id = std::nullopt) {
        auto st = std::make_unique<PaymentScreenState>(test::processSources(), kPaymentStateCo,
                                                       s(mode), id, dialogs_, world_.hooks());
        // Three outcomes stay apart: no value means the screen never asked to close, otherwise the
        // value is the result it closed with. The refusal tests depend on the first.
        st->onClose = [this](bool result) { closed_ = result; };
        // This plays the grid's part. Lines the state pushes land in grid_, and a test hands them
        // back through _onGridChanged where the real grid would report its new content.
        st->onReplaceGridLines = [this](const std::vector<DcLine>& lines) { grid_ = lines; };
        st->start();
        return st;
    }
    // A cheque payment to the creditor of `amount` from the bank.
    std::unique_ptr<PaymentScreenState> creditorCheque(double amount) {
        auto st = screen();
        st->_onGridChanged({dr(kCreditor, amount), cr(kBank, amount)});
        // A cheque gets no automatic number, unlike CASH and DIGITAL, so it is entered here as the
        // user would type it. A test that needs another number overwrites it afterwards.
        st->_instNoController = s("000123");
        return st;
    }
    // The taxable and the grand amount are equal, so the bill carries no tax and its full amount
    // is open for allocation. The party is fixed to the creditor, so bills for a second supplier
    // need another way.
    qint64 bill(const char* no, const char* date, double amount) {
        return books_->bill({.type = s("PURCHASE"),
                             .no = s(no),
                             .date = s(date),
                             .party = kCreditor,
                             .taxable = amount,
                             .grand = amount});
    }
    // This waits for the whole coroutine, with the question after the save and everything it leads
    // to. A test that has to look in between must call _save() itself and keep the task.
    void save(PaymentScreenState& st) { QCoro::waitFor(st._save()); }
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // One total over each table a payment can write, the sync log included. Compared before and
    // after a refused save, it shows a header, a clearance row or a queued sync row left behind by
    // a partly undone save.
    qint64 stored() {
        return count("payment_voucher_master") + count("payment_clearance_entries") +
               count("payment_voucher_extra_lines") + count("tds_challans") + count("sync_log");
    }
    std::vector<QVariantMap> rows(const char* sql) { return db_->query(s(sql)); }
    // Call this before screen(). The start-up test shows the difference: the screen built before
    // it does not offer the TDS ledger, the one built after it does.
    void tdsCompany() {
        isTdsApplicableNotifier().setValue(true);
        isTdsDynamicNotifier().setValue(true);
    }

    // Members are destroyed in reverse order, so the order here matters: books_ works on a
    // reference to the database and goes before db_, and the test environment, declared first,
    // goes last.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    RecordingVoucherDialogs dialogs_;
    World world_;
    std::optional<bool> closed_;
    std::vector<DcLine> grid_;
};

}  // namespace

// The street stands on its own line, then area, district and state joined by commas, then the pin
// after a hyphen. Parts are trimmed and blank ones dropped with their separators, so a pin alone
// has no hyphen. The district is left out when the area already contains it in any letter case, as
// "Civil Lines LUDHIANA" does for "Ludhiana".
TEST(PaymentAddress, ComposedFromTheProfile) {
    const struct {
        const char *street, *area, *district, *state, *pin, *address;
    } cases[] = {
        {"12 Mall Rd", "Model Town", "Ludhiana", "Punjab", "141001",
         "12 Mall Rd\nModel Town, Ludhiana, Punjab-141001"},
        {"", "Civil Lines LUDHIANA", " Ludhiana ", "Punjab", "141001",
         "Civil Lines LUDHIANA, Punjab-141001"},
        {"", "", "", "", "141001", "141001"},
        {"  ", "", "", "", " ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaymentScreenState::composeAddress(s(c.street), s(c.area), s(c.district),
                                                     s(c.state), s(c.pin)),
                  s(c.address));
}

TEST_F(Payment, StartUpReadsProfileListsAndSwitches) {
    // Preferences are keyed by the company code and read when the screen starts, so they are
    // written first. Of the address only the pin is set, which is why the composed address below
    // is just "141001".
    PreferenceStore::instance().setString(kPaymentStateCo + s("_name"), s("Orvanta Traders"));
    PreferenceStore::instance().setString(kPaymentStateCo + s("_pincode"), s("141001"));
    PreferenceStore::instance().setString(kPaymentStateCo + s("_payment_paper_size"), s("A5"));
    ChequeFormatStore::setEnabled(kPaymentStateCo, false);
    // This group lies under the bank group instead of being it. A ledger in it is offered on
    // neither side: as a bank it is no debit account, and the credit list does not take it from a
    // subgroup.
    db_->execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, nature, "
                   "under_group_code) VALUES (?, 'GRP_MY_BANKS', 'My Banks', 'My Banks', "
                   "'asset', 'GRP_BANK_ACCOUNTS')"),
                 {kPaymentStateCo});
    books_->ledger(s("SUBBANK"), s("Sub Bank"), s("GRP_MY_BANKS"));

    auto st = screen();
    EXPECT_EQ(st->_companyName, s("Orvanta Traders"));
    EXPECT_EQ(st->_companyAddress, s("141001"));
    EXPECT_EQ(st->_companyLogoPath, std::nullopt);
    EXPECT_EQ(st->_paperSize, s("A5"));
    EXPECT_FALSE(st->_chequePrintingEnabled);
    const auto codes = [](const std::vector<QVariantMap>& ledgers) {
        QStringList out;
        for (const auto& row : ledgers) out << row.value(s("account_code")).toString();
        return out;
    };
    const QStringList debits = codes(st->accountsFor(s("D")));
    const QStringList credits = codes(st->accountsFor(s("C")));
    EXPECT_FALSE(debits.contains(s("SUBBANK")));
    EXPECT_FALSE(credits.contains(s("SUBBANK")));
    EXPECT_FALSE(debits.contains(kPaymentStateTds));  // no TDS for the company
    EXPECT_TRUE(debits.contains(kCreditor));
    EXPECT_TRUE(credits.contains(kBank) && credits.contains(s("ACC_CASH")));
    EXPECT_FALSE(debits.contains(kBank));

    tdsCompany();
    EXPECT_TRUE(codes(screen()->accountsFor(s("D"))).contains(kPaymentStateTds));
}

TEST_F(Payment, GridLinesBecomeTheVoucher) {
    bill("P1", "2025-04-01", 6000);
    auto st = screen();
    // The creditor comes second on purpose. The state picks the debtor or creditor as the party
    // wherever it stands, moves its line to the front and makes the rent an extra debit. The
    // amount is the party's own 10,000 and not the 15,000 the bank pays.
    st->_onGridChanged({dr(kRent, 5000), dr(kCreditor, 10000, "May bills"), cr(kBank, 15000)});
    EXPECT_EQ(st->_partyCode, kCreditor);
    EXPECT_EQ(st->_gridLines.front().accountCode, kCreditor);
    EXPECT_EQ(st->amountText(), s("10000.00"));
    EXPECT_EQ(st->_mainNarration, s("May bills"));
    ASSERT_EQ(st->_extraDebitLines.size(), 1u);
    EXPECT_EQ(st->_extraDebitLines[0].accountCode, kRent);
    EXPECT_EQ(st->_bankNameController, s("Northbank Current"));
    EXPECT_EQ(st->_partyNameController, s("Gupta Suppliers"));
    EXPECT_EQ(st->_partyAddress, s("Ghumar Mandi"));
    ASSERT_EQ(st->allocation.rows().size(), 1u);
    // Allocation counts in hundredths of a rupee: the bill is open for 6,000.00, so 600000 of the
    // party's 10,000 goes to it and 4,000 stays unallocated.
    EXPECT_EQ(st->allocation.rows()[0].allocated, 600000);

    // Enter on the rent's amount opens nothing; on the creditor's the bill-by-bill dialog.
    QCoro::waitFor(st->_onGridAmountDone(dr(kRent, 5000)));
    EXPECT_EQ(world_.allocationsShown, 0);
    QCoro::waitFor(st->_onGridAmountDone(dr(kCreditor, 10000)));
    EXPECT_EQ(world_.allocationsShown, 1);

    // The only debit row deleted: no party, no allocation, no amount.
    st->_onGridChanged({cr(kBank, 15000)});
    EXPECT_EQ(st->_partyCode, QString());
    EXPECT_EQ(st->_partyNameController, QString());
    EXPECT_TRUE(st->allocation.rows().empty());
    EXPECT_EQ(st->amountText(), QString());
    EXPECT_EQ(st->_tdsMonth, std::nullopt);
}

// An automatic number is built as type, first word of the bank's name, month and serial. The
// serial starts from the count of that type's vouchers for the bank in the month and moves on
// while the number is already taken.
TEST_F(Payment, AutomaticInstrumentNumbers) {
    books_->payment({.no = s("DIGITAL/Northbank/Apr/1"),
                     .date = s("2025-04-02"),
                     .party = kCreditor,
                     .bank = kBank});
    books_->payment({.no = s("DIGITAL/Northbank/Apr/2"),
                     .date = s("2025-04-03"),
                     .party = kCreditor,
                     .bank = kBank,
                     .cancelled = true});
    books_->payment(
        {.no = s("000777"), .date = s("2025-04-03"), .party = kCreditor, .bank = kBank});
    // The type decides which vouchers are counted. With 000777 marked as a cheque the DIGITAL
    // count for April is two, giving serial 3. Counted in, it would have given 4.
    db_->execute(
        s("UPDATE payment_voucher_master SET inst_type = CASE WHEN voucher_no LIKE "
          "'DIGITAL%' THEN 'DIGITAL' ELSE 'CHQ' END"));
    books_->ledger(s("BLANKBANK"), s("  "), s("GRP_BANK_ACCOUNTS"));

    auto st = screen();
    st->setInstType(s("CASH"));
    EXPECT_EQ(st->_instNoController, QString());  // no credit row yet: unchanged
    // The bank's name is part of the number, so only now, with a credit row, can the number for
    // the CASH type chosen earlier be made.
    st->_onGridChanged({dr(kRent, 100), cr(s("ACC_CASH"), 100)});
    EXPECT_EQ(st->_instNoController, s("CASH/Cash/Apr/1"));
    st->_onGridChanged({dr(kRent, 100), cr(kBank, 100)});
    st->setInstType(s("DIGITAL"));
    EXPECT_EQ(st->_instNoController, s("DIGITAL/Northbank/Apr/3"));  // cancelled counted
    // Going back to a cheque clears the automatic number, because a cheque's number is the printed
    // one and must be typed.
    st->setInstType(s("CHQ"));
    EXPECT_EQ(st->_instNoController, QString());
    st->setInstType(s("DIGITAL"));
    st->_onGridChanged({dr(kRent, 100), cr(s("BLANKBANK"), 100)});
    EXPECT_EQ(st->_instNoController, s("DIGITAL/NA/Apr/1"));

    // A year later April counts none, yet last April's numbers are taken.
    st->_onGridChanged({dr(kRent, 100), cr(kBank, 100)});
    // The number holds the month but no year, so April 2026 can collide with April 2025. Counting
    // gives serial 1, which exists, then 2, which exists as the cancelled voucher, so 3 is the
    // first free one.
    st->setVoucherDate(QDateTime(QDate(2026, 4, 5), QTime(9, 0)));
    EXPECT_EQ(st->_instNoController, s("DIGITAL/Northbank/Apr/3"));
}

TEST_F(Payment, SavesACreditorChequeWithItsBillsInOneBatch) {
    const qint64 p1 = bill("P1", "2025-04-01", 6000);
    const qint64 p2 = bill("P2", "2025-04-02", 6000);
    ChequeFormatStore::setEnabled(kPaymentStateCo, true);
    // Choosing the cheque brings the question back, while printing the advice ends it, so two
    // answers make exactly two questions before the screen closes.
    world_.nextSteps = {s("cheque"), s("print")};
    auto st = creditorCheque(10000);
    save(*st);

    const auto header = rows("SELECT * FROM payment_voucher_master");
    ASSERT_EQ(header.size(), 1u);
    const QVariantMap& h = header[0];
    EXPECT_EQ(h.value(s("voucher_no")).toString(), s("000123"));
    EXPECT_EQ(h.value(s("inst_no")).toString(), s("000123"));
    EXPECT_EQ(h.value(s("voucher_type")).toString(), s("PAYMENT"));
    EXPECT_EQ(h.value(s("voucher_date")).toString(), s("2025-04-20"));
    EXPECT_EQ(h.value(s("account_code")).toString(), kCreditor);
    EXPECT_EQ(h.value(s("bank_cash_account_code")).toString(), kBank);
    EXPECT_EQ(h.value(s("total_amount")).toDouble(), 10000.0);
    EXPECT_EQ(h.value(s("inst_type")).toString(), s("CHQ"));
    EXPECT_EQ(h.value(s("bank_name")).toString(), s("Northbank Current"));
    // The 10,000 is spread over the bills from the oldest on: P1 takes its full 6,000 and P2 the
    // remaining 4,000. The order by id also checks that the rows are written in that order.
    const auto clear = rows(
        "SELECT clearance_type, against_invoice_id, dr_cr, amount_cleared "
        "FROM payment_clearance_entries ORDER BY id");
    ASSERT_EQ(clear.size(), 2u);
    EXPECT_EQ(clear[0].value(s("against_invoice_id")).toLongLong(), p1);
    EXPECT_EQ(clear[0].value(s("amount_cleared")).toDouble(), 6000.0);
    EXPECT_EQ(clear[1].value(s("against_invoice_id")).toLongLong(), p2);
    EXPECT_EQ(clear[1].value(s("amount_cleared")).toDouble(), 4000.0);
    EXPECT_EQ(clear[1].value(s("clearance_type")).toString(), s("ADJUSTMENT"));
    // The header and the two clearance rows give three log rows under one batch id, so they can be
    // sent as one unit. The bills inserted by the fixture add none, and the whole save requests
    // one sync.
    const auto batches = rows("SELECT DISTINCT batch_id FROM sync_log");
    EXPECT_EQ(batches.size(), 1u);
    EXPECT_EQ(count("sync_log"), 3);
    EXPECT_EQ(sync_.requests, QStringList{kPaymentStateCo});

    EXPECT_EQ(st->notices.front(), (BankVoucherNotice{s("Payment voucher saved."), Tone::Success}));
    ASSERT_EQ(world_.offered.size(), 2u);  // cheque, then asked again
    EXPECT_EQ(world_.offered[0], std::make_pair(true, true));
    ASSERT_EQ(world_.cheques.size(), 1u);
    // The cheque's amount is in hundredths, 1000000 for 10,000.00, while the advice below takes
    // rupees as a double. Mixing the two would print an amount wrong by a factor of a hundred.
    EXPECT_EQ(world_.cheques[0],
              (ChequePrintRequest{kBank, kPaymentStateCo, st->_voucherDate, s("Gupta Suppliers"), 1000000}));
    ASSERT_EQ(world_.advices.size(), 1u);
    const PaymentAdviceInput& a = world_.advices[0];
    EXPECT_EQ(a.date, s("20-04-2025"));
    EXPECT_EQ(a.adviceNo, s("000123"));
    EXPECT_EQ(a.bankName, s("Northbank Current"));
    EXPECT_EQ(a.amount, 10000.0);
    ASSERT_EQ(a.billRows.size(), 2u);
    EXPECT_EQ(a.billRows[1].value(s("ref_no")).toString(), s("P2"));
    // The bill's date written as the advice writes its own.
    EXPECT_EQ(a.billRows[1].value(s("ref_date")).toString(), s("02-04-2025"));
    EXPECT_EQ(a.billRows[1].value(s("amount")).toDouble(), 4000.0);
    EXPECT_EQ(closed_, true);
    EXPECT_FALSE(st->_saving);
    EXPECT_EQ(world_.payNows.size(), 0u);  // a cheque: no pay-now
}

// The three payments share one database and one World, so their order matters. The count of zero
// clearance rows holds only before the creditor is paid, and later checks look at the last
// question or pick the voucher by its number.
TEST_F(Payment, WhatEachKindOfPaymentStores) {
    // An expense: no clearance rows, and no Print offered.
    {
        auto st = screen();
        st->_onGridChanged({dr(kRent, 2500), cr(kBank, 2500)});
        st->_instNoController = s("000200");
        save(*st);
        EXPECT_EQ(count("payment_clearance_entries"), 0);
        EXPECT_FALSE(world_.offered.back().second);
    }
    // A creditor without bills: the whole amount on account under the voucher number.
    {
        auto st = creditorCheque(10000);
        save(*st);
        const auto on = rows(
            "SELECT clearance_type, ref_no, ref_date, dr_cr, amount_cleared "
            "FROM payment_clearance_entries");
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0].value(s("clearance_type")).toString(), s("ON_ACCOUNT"));
        EXPECT_EQ(on[0].value(s("ref_no")).toString(), s("000123"));
        EXPECT_EQ(on[0].value(s("ref_date")).toString(), s("2025-04-20"));
        EXPECT_EQ(on[0].value(s("dr_cr")).toString(), s("DR"));
        EXPECT_EQ(on[0].value(s("amount_cleared")).toDouble(), 10000.0);
    }
    // Party plus charges, paid from two banks: the extra lines in order, the first bank's
    // share to the cheque and the pay-now.
    {
        // Cheque printing is switched on so that the missing cheque offer further down can only
        // come from the DIGITAL type and not from the company's setting.
        ChequeFormatStore::setEnabled(kPaymentStateCo, true);
        auto st = screen();
        st->_onGridChanged(
            {dr(kCreditor, 10000), dr(kCharges, 50), cr(kBank, 8000), cr(kBank2, 2050)});
        st->setInstType(s("DIGITAL"));
        // The number is set after the type, because choosing DIGITAL fills in an automatic number
        // that would replace it.
        st->_instNoController = s("UTR555");
        save(*st);
        const auto h = rows(
            "SELECT total_amount FROM payment_voucher_master WHERE voucher_no = "
            "'UTR555'");
        EXPECT_EQ(h.at(0).value(s("total_amount")).toDouble(), 10050.0);
        const auto extra = rows(
            "SELECT account_code, amount, line_side FROM "
            "payment_voucher_extra_lines ORDER BY rowid");
        // Extra debits are stored as MAIN and further banks as BANK. The first bank gets no extra
        // line: its share is the total less the BANK lines, here 10,050 - 2,050 = 8,000, and that
        // is the amount offered for pay-now.
        ASSERT_EQ(extra.size(), 2u);
        EXPECT_EQ(extra[0].value(s("line_side")).toString(), s("MAIN"));
        EXPECT_EQ(extra[0].value(s("amount")).toDouble(), 50.0);
        EXPECT_EQ(extra[1].value(s("line_side")).toString(), s("BANK"));
        EXPECT_EQ(extra[1].value(s("account_code")).toString(), kBank2);
        ASSERT_EQ(world_.payNows.size(), 1u);
        EXPECT_EQ(world_.payNows[0].details.back(), std::make_pair(s("Amount"), s("8000.00")));
        EXPECT_FALSE(world_.offered.back().first);  // a digital payment offers no cheque
        // What the cheque would pay: the first bank's share.
        EXPECT_EQ(st->firstBankAmount(), 800000);
    }
}

TEST_F(Payment, ATdsDepositStoresItsChallanAndAsksForTheBankDetails) {
    tdsCompany();
    books_->journal(
        {.no = s("J1"),
         .date = s("2025-03-10"),
         .lines = {{s("ACC_PROF_FEES"), s("DEBIT"), 10000}, {kPaymentStateTds, s("CREDIT"), 10000}}});
    Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));  // late: Apr..Jun, 4 months
    world_.challan = ChallanEntry{s("1234567"), s("00042"), QDate(2025, 6, 10)};
    auto st = screen();
    // The debit is left at zero for the state to fill. The bank's 10,600 is already the final sum,
    // 10,000 of tax and 600 of interest. In June the month offered first is the one before, May,
    // although the tax was booked in March.
    st->_onGridChanged({dr(kPaymentStateTds, 0), cr(kBank, 10600)});
    EXPECT_EQ(st->_tdsMonth, s("2025-05"));
    st->setTdsMonth(s("2025-03"));
    EXPECT_EQ(st->amountText(), s("10000.00"));
    // Choosing March changes the amount and adds an interest line, so the state replaces the
    // grid's lines. They are handed back as the real grid would do, and the save then works on all
    // three.
    ASSERT_EQ(grid_.size(), 3u);  // party, automatic interest, bank
    st->_onGridChanged(grid_);
    st->_instNoController = s("000900");
    save(*st);
    const auto ch = rows(
        "SELECT tds_ledger_code, tds_month, tds_amount, interest_amount, "
        "bsr_code, challan_no, challan_date FROM tds_challans");
    ASSERT_EQ(ch.size(), 1u);
    EXPECT_EQ(ch[0].value(s("tds_month")).toString(), s("2025-03"));
    EXPECT_EQ(ch[0].value(s("tds_amount")).toDouble(), 10000.0);
    // Interest is 1.5 % for each month begun, from the month of the tax to that of the deposit:
    // March to June counts as four, so 10,000 x 1.5 % x 4 = 600. It is kept apart from the tax in
    // the challan row.
    EXPECT_EQ(ch[0].value(s("interest_amount")).toDouble(), 600.0);
    EXPECT_EQ(ch[0].value(s("bsr_code")).toString(), s("1234567"));
    EXPECT_EQ(ch[0].value(s("challan_date")).toString(), s("2025-06-10"));
    EXPECT_EQ(world_.challansAsked, 1);
}

// The TDS ledger chosen on the first debit row of an empty payment: the month's tax due fills
// the amount and the interest of a late deposit follows it (November's 6,000, paid on 16 December
// after the 7th: two months at 1.5 %).
TEST_F(Payment, ATdsLedgerOnTheFirstRowFillsTheTaxDueAndItsInterest) {
    tdsCompany();
    books_->journal(
        {.no = s("J1"),
         .date = s("2025-11-20"),
         .lines = {{s("ACC_PROF_FEES"), s("DEBIT"), 6000}, {kPaymentStateTds, s("CREDIT"), 6000}}});
    Clock::setFixed(QDateTime(QDate(2025, 12, 16), QTime(10, 0)));
    const QString late =
        s("Late payment — interest @1.5% per month: ₹180.00 (added as Interest on TDS line)");
    auto st = screen();
    // With both amounts at zero the tax due can only come from the journal: 6,000 credited in
    // November. November and December count as two months, so the interest is 6,000 x 1.5 % x 2 =
    // 180.
    st->_onGridChanged({dr(kPaymentStateTds, 0), cr(kBank, 0)});
    EXPECT_EQ(st->_tdsMonth, s("2025-11"));
    EXPECT_EQ(st->amountText(), s("6000.00"));
    EXPECT_EQ(PaymentTds::note(st->_extraDebitLines), late);
    ASSERT_EQ(grid_.size(), 3u);  // the tax, the automatic interest, the bank
    EXPECT_EQ(grid_[0].amount, 6000);
    EXPECT_EQ(grid_[1].amount, 180);
    // The grid's own report of what it was given changes nothing.
    st->_onGridChanged(grid_);
    EXPECT_EQ(st->amountText(), s("6000.00"));
    EXPECT_EQ(PaymentTds::note(st->_extraDebitLines), late);
}

// The refusals a receipt shares are in bank_voucher_refusals_test.cpp.
TEST_F(Payment, RefusalsStoreNothing) {
    // The bill gives the allocation its row 0, which each case ticks below before it arranges its
    // own fault.
    bill("P1", "2025-04-01", 6000);
    books_->ledger(s("SUPP2"), s("Second Supplier"), s("GRP_SUNDRY_CREDITORS"));
    books_->payment({.no = s("000555"),
                     .date = s("2025-04-01"),
                     .party = kCreditor,
                     .bank = kBank,
                     .cancelled = true});
    // The failure hook runs during the save, after arrange has returned, and counts through a
    // reference. The counter therefore lives outside the cases, and the case sets it back to zero
    // itself.
    int clearances = 0;
    const struct Case {
        const char* what;
        std::function<void(PaymentScreenState&)> arrange;
        const char* message;  // "": silent; nullptr: some red notice
    } cases[] = {
        {"extra line without amount",
         [](auto& st) {
             st._onGridChanged({dr(kCreditor, 100), dr(kRent, 0), cr(kBank, 100)});
         },
         "Select account and amount in every extra Debit line"},
        {"two creditors",
         [](auto& st) {
             st._onGridChanged({dr(kCreditor, 100), dr(s("SUPP2"), 50), cr(kBank, 150)});
         },
         "One Payment can have only one party (Debtor/Creditor)"},
        {"a cancelled payment's number", [](auto& st) { st._instNoController = s("000555"); },
         "This Cheque/Transaction No. already exists — please use a different number."},
        {"Change Date",
         [this](auto&) {
             // The voucher is dated 20 April 2025, outside the active year 2024 that ended in
             // March. The save asks whether to switch the year, and a no just returns the user to
             // the form, so no notice is expected.
             FinancialYearHelper::setActiveFY(*db_, kPaymentStateCo, 2024);
             dialogs_.switchYear = false;
         },
         ""},
        {"failure at the second clearance row",
         [&](auto& st) {
             st.setAmountText(s("7000"));  // P1 and 1,000 on account
             clearances = 0;
             // A non-empty text returned by the hook makes that statement fail with it. The header
             // and the first clearance row have gone in by then, so an unchanged count of rows
             // proves that the save is undone as a whole.
             db_->setFailureHook([&](const QString& sql) -> QString {
                 if (sql.contains(s("INSERT INTO \"payment_clearance_entries\"")) &&
                     ++clearances == 2)
                     return s("disk I/O error");
                 return {};
             });
         },
         "Something went wrong while saving: disk I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case that makes 2024 active would otherwise have its question come up in the cases
        // after it.
        db_->execute(s("DELETE FROM financial_years"));
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        auto st = creditorCheque(6000);
        st->allocation.tick(0, true);  // a user edit that survives a new amount
        c.arrange(*st);
        // Counted after arrange, so only what the save itself does can change the total.
        const qint64 before = stored();
        save(*st);
        db_->setFailureHook({});
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(st->_saving);
        EXPECT_FALSE(closed_.has_value());
        if (!c.message) {
            ASSERT_EQ(st->notices.size(), 1u);
            EXPECT_EQ(st->notices[0].tone, Tone::Error);
        } else if (*c.message == 0) {
            EXPECT_TRUE(st->notices.empty());
        } else {
            ASSERT_EQ(st->notices.size(), 1u);
            EXPECT_EQ(st->notices[0], (BankVoucherNotice{s(c.message), Tone::Error}));
        }
    }
    EXPECT_TRUE(sync_.requests.isEmpty());

    // A receipt's number is not a payment's.
    books_->payment({.type = s("RECEIPT"),
                     .no = s("000777"),
                     .date = s("2025-04-01"),
                     .party = kCreditor,
                     .bank = kBank});
    auto st = creditorCheque(100);
    st->_instNoController = s("000777");
    save(*st);
    // Receipts and payments share this table, so the three are the cancelled payment, the receipt
    // and the new payment. The same number is allowed because the duplicate check looks at
    // payments only.
    EXPECT_EQ(count("payment_voucher_master"), 3);
}

TEST_F(Payment, SecondF2WhileTheFirstWaitsStoresOne) {
    world_.nextSteps = {s("add_new")};
    world_.slowNextStep = true;
    auto st = creditorCheque(500);
    // The task runs at once up to its first real wait, which is the slow answer. When the call
    // returns the voucher is already stored and _saving is still set, and that flag is what turns
    // the second F2 away.
    QCoro::Task<> first = st->_save();
    EXPECT_EQ(count("payment_voucher_master"), 1);
    EXPECT_TRUE(st->_saving);
    save(*st);  // F2 again while the post-save question is open
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(count("payment_voucher_master"), 1);
    // Add New: an empty form for the next payment.
    EXPECT_FALSE(st->_saving);
    EXPECT_FALSE(closed_.has_value());
    EXPECT_TRUE(st->_gridLines.empty());
    EXPECT_TRUE(grid_.empty());
    EXPECT_EQ(st->_instType, s("CHQ"));
    EXPECT_EQ(st->_partyCode, QString());
    EXPECT_EQ(st->amountText(), QString());
    EXPECT_EQ(st->_voucherDate, Clock::now());
}

TEST_F(Payment, AFailingChallanUpdateDoesNotCallTheStoredPaymentUnsaved) {
    tdsCompany();
    world_.challan = ChallanEntry{s("1234567"), s("00042"), QDate(2025, 4, 20)};
    auto st = screen();
    st->_onGridChanged({dr(kPaymentStateTds, 500), cr(kBank, 500)});
    st->_instNoController = s("000901");
    // Only the update fails, so the payment and its challan row go in as usual. The bank's details
    // are written afterwards, once the user has answered, and a failure there must not suggest
    // paying again: the success notice stays and the error follows it.
    db_->setFailureHook([](const QString& sql) -> QString {
        return sql.startsWith(s("UPDATE tds_challans")) ? s("disk full") : QString();
    });
    DebugCapture debug;
    save(*st);
    EXPECT_EQ(count("payment_voucher_master"), 1);
    EXPECT_TRUE(debug.has(s("Error after saving payment voucher: ")));
    ASSERT_EQ(st->notices.size(), 2u);
    EXPECT_EQ(st->notices[0].tone, Tone::Success);
    EXPECT_EQ(
        st->notices[1],
        (BankVoucherNotice{s("Payment saved, but a later step failed: disk full"), Tone::Error}));
    EXPECT_EQ(world_.offered.size(), 1u);  // the road went on
    EXPECT_EQ(closed_, true);
}

// An address without a scheme gets https, http is raised to https, and another scheme such as ftp
// gives no site. With no address and an IFSC code of "SB" there is no site either, but the offer
// still carries its details.
TEST_F(Payment, PayNowAddresses) {
    const struct {
        const char *url, *ifsc;
        std::optional<const char*> opens;
    } cases[] = {
        {"netbank.example.in/login", "", "https://netbank.example.in/login"},
        {"", "SB", std::nullopt},
        {"ftp://x.example.in", "", std::nullopt},
        {"http://bank.example.in/x", "", "https://bank.example.in/x"},
    };
    auto st = screen();
    st->_onGridChanged({dr(kCreditor, 10000), cr(kBank, 10000)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QVariantMap bankRow{{s("name_en"), s("Northbank Current")},
                                  {s("net_banking_url"), s(c.url)},
                                  {s("bank_ifsc_code"), s(c.ifsc)}};
        // The party's row is empty here, so its name has to come from what the state already
        // holds. Account number and IFSC code are left out when blank.
        const PayNowOffer offer = st->payNowOffer(bankRow, {});
        if (c.opens)
            EXPECT_EQ(offer.site, QUrl(s(*c.opens)));
        else
            EXPECT_EQ(offer.site, std::nullopt);
        // A party without bank details: Party and Amount only.
        ASSERT_EQ(offer.details.size(), 2u);
        EXPECT_EQ(offer.details[0], std::make_pair(s("Party"), s("Gupta Suppliers")));
    }
    const PayNowOffer full = st->payNowOffer({}, {{s("name_en"), s("Gupta Suppliers")},
                                                  {s("bank_account_no"), s(" 0012 ")},
                                                  {s("bank_ifsc_code"), s("PUNB0001234")}});
    ASSERT_EQ(full.details.size(), 4u);
    EXPECT_EQ(full.details[1], std::make_pair(s("Account Number"), s("0012")));
    EXPECT_EQ(full.details[2], std::make_pair(s("IFSC Code"), s("PUNB0001234")));

    // Yes with a failing launcher, and with a raising one: the red notice.
    db_->execute(s("UPDATE ledgers SET net_banking_url = 'netbank.example.in' WHERE "
                   "account_code = ?"),
                 {kBank});
    world_.payNowYes = true;
    // A launcher that says no and one that raises must end in the same notice, so the error may
    // not escape the question. The bank's address was changed after the screen started, which
    // shows that the ledger is read when the question is asked.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        world_.launcherAnswer = answer;
        st->notices.clear();
        QCoro::waitFor(st->_askPayNowOnDesktop());
        ASSERT_EQ(st->notices.size(), 1u);
        EXPECT_EQ(st->notices[0].text, s("The net-banking page could not be opened."));
    }
    EXPECT_EQ(world_.opened.back(), QUrl(s("https://netbank.example.in")));
}

TEST_F(Payment, ViewShowsTheStoredPaymentAndReprintsIt) {
    const qint64 inv = bill("P1", "2025-04-01", 6000);
    // The stored total is what the bank paid, with the charges in it. The party's amount is worked
    // back as 10,050 - 50 = 10,000, which the two clearance rows below, 6,000 and 4,000, add up
    // to.
    const qint64 id = books_->payment({.no = s("000123"),
                                       .date = s("2025-04-05"),
                                       .party = kCreditor,
                                       .bank = kBank,
                                       .total = 10050,
                                       .extras = {{kCharges, 50, s("MAIN")}}});
    books_->clearance(id, s("ADJUSTMENT"), s("against_invoice_id"), inv, 6000, s("DR"), s("P1"),
                      s("2025-04-01"));
    books_->clearance(id, s("ON_ACCOUNT"), QString(), 0, 4000, s("DR"), s("000123"),
                      s("2025-04-05"));
    // The padded lower-case type checks that a stored value is trimmed and raised to upper case
    // before it is compared.
    db_->execute(
        s("UPDATE payment_voucher_master SET inst_type = ' cash ', inst_no = voucher_no, "
          "narration = 'April'"));
    db_->execute(s("INSERT INTO tds_challans (company_id, payment_voucher_id, tds_ledger_code, "
                   "tds_month, tds_amount) VALUES (?, ?, ?, '2023-01', 1)"),
                 {kPaymentStateCo, id, kPaymentStateTds});

    auto st = screen("view", id);
    EXPECT_FALSE(st->_loadingVoucher);
    EXPECT_EQ(st->loadedVoucherId, id);
    EXPECT_EQ(st->amountText(), s("10000.00"));
    EXPECT_EQ(st->_instType, s("CASH"));
    EXPECT_EQ(st->_tdsMonth, s("2023-01"));  // beyond the months offered
    // A stored month older than those usually offered is added to the options, so the field can
    // show it.
    EXPECT_TRUE(st->tdsMonthOptions().contains(s("2023-01")));
    EXPECT_EQ(st->_viewVoucherDate, s("2025-04-05"));
    ASSERT_EQ(st->_gridLines.size(), 3u);
    EXPECT_EQ(st->_gridLines[0],
              (DcLine{s("D"), kCreditor, s("Gupta Suppliers"), 10000, QString()}));
    EXPECT_EQ(st->_gridLines[1].amount, 50);
    EXPECT_EQ(st->_gridLines[1].accountName, s("Bank Charges"));
    EXPECT_EQ(st->_gridLines[2], (DcLine{s("C"), kBank, s("Northbank Current"), 10050, QString()}));
    // In view mode the rows come from the stored clearances and not from a new allocation over
    // open bills. The on-account row belongs to no bill and so has no reference id.
    const auto& alloc = st->allocation.rows();
    ASSERT_EQ(alloc.size(), 2u);
    EXPECT_EQ(alloc[1].source, s("clearance"));
    EXPECT_EQ(alloc[1].refId, std::nullopt);

    // The advice is made again from the loaded state: the party's 10,000 and not the total, with
    // dates turned from the stored year-first form into day-first.
    st->_reprintVoucher();
    ASSERT_EQ(world_.advices.size(), 1u);
    const PaymentAdviceInput& a = world_.advices[0];
    EXPECT_EQ(a.date, s("05-04-2025"));
    EXPECT_EQ(a.adviceNo, s("000123"));
    EXPECT_EQ(a.amount, 10000.0);
    ASSERT_EQ(a.billRows.size(), 2u);
    EXPECT_EQ(a.billRows[1].value(s("ref_no")).toString(), s("000123"));
    EXPECT_EQ(a.billRows[1].value(s("ref_date")).toString(), s("05-04-2025"));
    EXPECT_EQ(a.billRows[1].value(s("dr_cr")).toString(), s("DR"));
    EXPECT_EQ(st->notices.back().tone, Tone::Info);

    // A bank line of 2,050 beside a total of 10,050: the first bank pays 8,000.
    const qint64 two = books_->payment({.no = s("000124"),
                                        .date = s("2025-04-05"),
                                        .party = kRent,
                                        .bank = kBank,
                                        .total = 10050,
                                        .extras = {{kBank2, 2050, s("BANK")}}});
    auto banks = screen("view", two);
    ASSERT_EQ(banks->_gridLines.size(), 3u);
    EXPECT_EQ(banks->_gridLines[1].amount, 8000);
    EXPECT_EQ(banks->_gridLines[2].amount, 2050);
    EXPECT_EQ(banks->_instType, s("CHQ"));  // none stored

    // A receipt's id, an unknown id: an empty form that cannot be cancelled.
    const qint64 receipt = books_->payment(
        {.type = s("RECEIPT"), .no = s("R1"), .date = s("2025-04-05"), .party = kCreditor});
    // Receipts lie in the same table, so the id alone is not enough: a row of another voucher type
    // is treated like one that does not exist.
    for (const qint64 other : {receipt, qint64(9999)}) {
        auto none = screen("view", other);
        EXPECT_EQ(none->loadedVoucherId, std::nullopt);
        EXPECT_EQ(none->_partyCode, QString());
        EXPECT_TRUE(none->_gridLines.empty());
    }
}

TEST_F(Payment, InstrumentTypesReadBack) {
    const struct {
        QVariant stored;
        // A missing type is shown as a cheque, a known one in upper case, and a name the screen
        // has no choice for, such as NEFT, as DIGITAL. The three vouchers can share the number X
        // because the fixture writes them without the screen's duplicate check.
        const char* shown;
    } cases[] = {{QString(), "CHQ"}, {s("cash"), "CASH"}, {s("NEFT"), "DIGITAL"}};
    for (const auto& c : cases) {
        const qint64 id = books_->payment({.no = s("X"), .date = s("2025-04-05"), .party = kRent});
        db_->execute(s("UPDATE payment_voucher_master SET inst_type = ? WHERE id = ?"),
                     {c.stored, id});
        EXPECT_EQ(screen("view", id)->_instType, s(c.shown));
    }
}

TEST_F(Payment, ACopiedPaymentPastesItsLinesWithANewDateAndNumber) {
    const qint64 id = books_->payment({.no = s("UTR1"),
                                       .date = s("2025-04-05"),
                                       .party = kRent,
                                       .bank = kBank,
                                       .total = 10050,
                                       .extras = {{kCharges, 50, s("MAIN")}}});
    db_->execute(s("UPDATE payment_voucher_master SET inst_type = 'DIGITAL', narration = "
                   "' April rent ' WHERE id = ?"),
                 {id});
    // The viewing screen is gone at the end of this statement, so the copy has to hold its lines
    // and texts itself.
    const VoucherCopy copy = screen("view", id)->_copyVoucher();
    EXPECT_EQ(copy.voucherType, s("PAYMENT"));
    EXPECT_EQ(copy.narration, s("April rent"));
    EXPECT_EQ(copy.extra.at(s("instType")), s("DIGITAL"));

    auto st = screen();
    EXPECT_TRUE(st->_copyVoucher().isEmpty());  // "Nothing to copy"
    st->_pasteVoucher(copy);
    EXPECT_EQ(grid_, copy.dcLines);
    EXPECT_EQ(st->_gridLines, copy.dcLines);
    EXPECT_EQ(st->_partyCode, kRent);
    EXPECT_EQ(st->amountText(), s("10000.00"));
    EXPECT_EQ(st->_narrationController, s("April rent"));
    EXPECT_EQ(st->_instType, s("DIGITAL"));
    // The number is worked out afresh: the copied payment is the one DIGITAL voucher of this bank
    // in April, so the next serial is 2. The date is likewise today's and not the copied 5 April.
    EXPECT_EQ(st->_instNoController, s("DIGITAL/Northbank/Apr/2"));  // new, not the copy's
    EXPECT_EQ(st->_voucherDate, Clock::now());
}
