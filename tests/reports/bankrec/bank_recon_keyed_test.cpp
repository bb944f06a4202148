// The reconciliation of vouchers keyed through their screens and cleared through the register:
// each bank row keeps its key (PAYMENT by the voucher, PAYMENT_LINE by the further party line,
// CONTRA by the contra), its amount and its stored clearing date, and every clearing row stored
// finds its row again.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <tuple>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/bankrec/bank_recon_drill_down_state.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "utils/clock.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/bank/receipt_state.h"
#include "vouchers/journal/contra_voucher_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Saves payments, receipts and a contra through the states behind their screens, clears the
// resulting bank rows through BankReconDrillDownState, and reads them back with
// BankReconciliationHelper. The fixture's payment() and receipt() both go through key() and return
// the voucher's id, clearAll() works off one register filter of one bank, and rows() turns what is
// stored into tuples that compare exactly. The order matters: vouchers first, then clearing, then
// the comparison. Vouchers, register and helper share one database and a fixed clock.
const QString kKeyedCo = s("OVCOMP001");
const QString kBank1 = s("BANK1");
const QString kBank2 = s("BANK2");
const QString kSupplier = s("SUPP");
const QString kCustomer = s("CUST");
const QString kRent = s("ACC_OFFICE_RENT");
const QString kToday = s("2025-04-20");
const QString kEnd = s("2026-03-31");

// One debit line of the grid, with the account code standing in for the account's name as well.
DcLine dr(const QString& code, double amount) { return {s("D"), code, code, amount, QString()}; }
DcLine cr(const QString& code, double amount) { return {s("C"), code, code, amount, QString()}; }

// A bank row as the reconciliation keys it: table, id, amount in paise, clearing date.
using Keyed = std::tuple<QString, qint64, qint64, QString>;

// Two banks, a supplier and a customer, all without opening balances, so each balance in a test
// comes from its own vouchers alone.
class BankReconKeyed : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        // Fixed to the day on which the vouchers are dated, so the result does not depend on the
        // day of the run.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kKeyedCo);
        db_ = DatabaseHelper::instance().database();
        Books books(*db_);
        books.ledger(kBank1, s("Northbank Current"), s("GRP_BANK_ACCOUNTS"));
        books.ledger(kBank2, s("Eastbank Savings"), s("GRP_BANK_ACCOUNTS"));
        books.ledger(kSupplier, s("Gupta Suppliers"), s("GRP_SUNDRY_CREDITORS"));
        books.ledger(kCustomer, s("Mehta Stores"), s("GRP_SUNDRY_DEBTORS"));
    }
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // The grid's lines and the cheque number typed into a payment or receipt, then its save.
    qint64 key(BankVoucherState& st, const std::vector<DcLine>& lines, const char* number) {
        // The steps follow a user's: open the screen, set the date, fill the grid, type the
        // number, save. start() comes first so that its set-up cannot overwrite what is entered
        // after it.
        st.start();
        st.setVoucherDate(QDateTime(QDate(2025, 4, 20), QTime(14, 0)));
        st._onGridChanged(lines);
        st._instNoController = s(number);
        QCoro::waitFor(st._save());
        EXPECT_TRUE(st.notices.empty() || st.notices.back().tone != BankVoucherNotice::Tone::Error)
            << (st.notices.empty() ? std::string() : st.notices.back().text.toStdString());
        // The voucher is found by the number typed as its cheque number, so each call within a
        // test needs a number of its own.
        return db_->scalar(s("SELECT id FROM payment_voucher_master WHERE voucher_no = ?"),
                           {s(number)})
            ->toLongLong();
    }
    qint64 payment(const std::vector<DcLine>& lines, const char* number) {
        PaymentScreenHooks hooks;
        // The hooks answer the questions a save may ask, so the awaited _save() can finish with no
        // user: the next step is "done", paying now is declined and the advice is not printed.
        hooks.askNextStep = [](bool, bool) -> QCoro::Task<QString> { co_return s("done"); };
        hooks.askPayNow = [](PayNowOffer) -> QCoro::Task<bool> { co_return false; };
        hooks.printAdvice = [](const PaymentAdviceInput&) {};
        PaymentScreenState st(test::processSources(), kKeyedCo, s("add"), std::nullopt, dialogs_,
                              std::move(hooks));
        return key(st, lines, number);
    }
    qint64 receipt(const std::vector<DcLine>& lines, const char* number) {
        ReceiptScreenHooks hooks;
        // Declines the reuse of a number, which a user would otherwise be asked about.
        hooks.askReuseNumber = []() -> QCoro::Task<bool> { co_return false; };
        ReceiptScreenState st(test::processSources(), kKeyedCo, s("add"), std::nullopt, dialogs_,
                              std::move(hooks));
        return key(st, lines, number);
    }
    void contra(const QString& debited, const QString& credited, double amount) {
        auto st = std::make_shared<ContraVoucherScreenState>(
            test::processSources(), kKeyedCo, s("add"), std::nullopt, sharedDialogs_);
        st->start();
        st->setVoucherDate(QDate(2025, 4, 20));
        st->_onGridChanged({dr(debited, amount), cr(credited, amount)});
        QCoro::waitFor(st->_save());
        // The table must hold exactly one contra afterwards, so this helper can be called only
        // once in a test.
        ASSERT_EQ(db_->scalar(s("SELECT COUNT(*) FROM contra_voucher_master"))->toLongLong(), 1);
    }
    // Clears every entry of the register of one filter, one by one, on the dates given in turn.
    void clearAll(const QString& bank, DrillFilter filter, QStringList dates) {
        // The period starts on the vouchers' own day, which puts them under the "within" filters.
        // The bank's code is passed for its name too.
        BankReconDrillDownState state(kKeyedCo, bank, bank, kToday, kEnd, filter);
        QCoro::waitFor(state.load());
        ASSERT_EQ(state.entries().size(), std::size_t(dates.size()));
        while (!dates.isEmpty()) {
            // A cleared entry leaves the list and the next one moves up to index 0, so the first
            // position is cleared each time and the dates fall on the entries in register order.
            state.setCurrent(0);
            QCoro::waitFor(state.clearCurrent(dates.takeFirst(), false));
        }
        EXPECT_TRUE(state.entries().empty());
    }
    static std::vector<Keyed> rows(const QString& bank) {
        std::vector<Keyed> out;
        // Amounts become whole paise so that doubles compare exactly, 1,000.00 giving 100000. A
        // row without a clearing date gets an empty text.
        for (const BankTxnRow& row : BankReconciliationHelper::voucherRows(bank, kKeyedCo, kEnd))
            out.emplace_back(row.srcTable, row.srcId, qRound64(row.amount * 100),
                             row.clrDate.value_or(QString()));
        return out;
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
    // The contra screen takes its dialogs as a shared pointer, while the payment and receipt
    // screens use dialogs_ itself.
    std::shared_ptr<RecordingVoucherDialogs> sharedDialogs_ =
        std::make_shared<RecordingVoucherDialogs>();
};

}  // namespace

TEST_F(BankReconKeyed, StoredClearingsFindTheirRowsByTableAndId) {
    // A cheque to the supplier with the rent beside it; one paid from two banks; a receipt;
    // a contra into the first bank.
    const qint64 rentCheque = payment({dr(kSupplier, 1000), dr(kRent, 300), cr(kBank1, 1300)},
                                      "000101");
    // One voucher gives a row in each bank, 700 and 300, under the same table and id. Only the
    // bank account keeps their clearings apart.
    const qint64 twoBanks = payment({dr(kSupplier, 1000), cr(kBank1, 700), cr(kBank2, 300)},
                                    "000102");
    const qint64 received = receipt({cr(kCustomer, 500), dr(kBank1, 500)}, "000103");
    // The rent's own line id is needed because its row is keyed by that line and not by the
    // voucher.
    const qint64 rentLine = db_->scalar(s("SELECT id FROM payment_voucher_extra_lines WHERE "
                                          "payment_voucher_id = ? AND account_code = ?"),
                                        {rentCheque, kRent})
                                ->toLongLong();
    contra(kBank1, s("ACC_CASH"), 200);

    // Three entries from two cheques: the supplier's 1,000, the rent's 300 and the 700 share of
    // the second cheque.
    clearAll(kBank1, DrillFilter::paymentsWithin, {s("2025-04-22"), s("2025-04-23"), s("2025-04-24")});
    // One date is enough although two sums came in, because the register lists the receipt and not
    // the contra.
    clearAll(kBank1, DrillFilter::depositsWithin, {s("2025-04-25")});
    clearAll(kBank2, DrillFilter::paymentsWithin, {s("2025-04-26")});

    // The order is compared too, and the contra does not appear among the voucher rows.
    EXPECT_EQ(rows(kBank1), (std::vector<Keyed>{
                                {s("PAYMENT"), rentCheque, 100000, s("2025-04-22")},
                                {s("PAYMENT_LINE"), rentLine, 30000, s("2025-04-23")},
                                {s("PAYMENT"), twoBanks, 70000, s("2025-04-24")},
                                {s("PAYMENT"), received, 50000, s("2025-04-25")},
                            }));
    EXPECT_EQ(rows(kBank2), (std::vector<Keyed>{{s("PAYMENT"), twoBanks, 30000, s("2025-04-26")}}));
    // Three payments and one receipt in the first bank plus one payment in the second. The contra
    // stores no clearing row.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM bank_reconciliation_status"))->toLongLong(), 5);
    EXPECT_TRUE(BankReconciliationHelper::getUnclearedEntries(kBank1, kKeyedCo, kEnd).empty());
    EXPECT_TRUE(BankReconciliationHelper::getUnclearedEntries(kBank2, kKeyedCo, kEnd).empty());

    // The contra is the first bank's deposit, cleared on its own date: with every other row
    // cleared the bank's balance is the books' (500 + 200 in, 1,300 + 700 out).
    const BankReconSummary summary =
        BankReconciliationHelper::getSummary(kBank1, kKeyedCo, s("2025-04-01"), kEnd);
    EXPECT_EQ(qRound64(summary.bookBalance * 100), -130000);
    EXPECT_EQ(qRound64(summary.bankBalance * 100), -130000);
}
