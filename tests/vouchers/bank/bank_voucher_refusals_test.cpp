// The refusals a payment and a receipt share, one table over the two kinds on a real company
// file: each is the first failed check's red notice, and nothing is stored. What only a payment
// refuses stays with the payment's own tests.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/bank/receipt_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
const QString kParty = s("PARTY1");
const QString kBank = s("BANK1");
const QString kBank2 = s("BANK2");
using Tone = BankVoucherNotice::Tone;

// What differs between the two kinds. A row drives which screen state is built, which sides the
// lines fall on, and which party group and bill type are stored, so the cases themselves never
// need to ask for the kind.
struct BankKind {
    const char* name;
    bool payment;
    const char* partyGroup;
    const char* billType;
    const char* saveErrorPrefix;  // before the save's own message
};

// The two screens word a failed save in different languages, so the prefix belongs to the row
// while the message after it is shared.
const BankKind kKinds[] = {
    {"payment", true, "GRP_SUNDRY_CREDITORS", "PURCHASE", "Something went wrong while saving: "},
    {"receipt", false, "GRP_SUNDRY_DEBTORS", "SALE", "सेव करने में गड़बड़ी हुई: "},
};

class BankVoucherRefusals : public ::testing::TestWithParam<BankKind> {
  protected:
    // The clock is fixed at 20 April 2025 and the counting sync is installed before the company is
    // opened. The party's one bill is dated 2 April, earlier than that day, and its 1,200 equals
    // the cheque that cheque() prepares.
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(kParty, s("Gupta Traders"), s(GetParam().partyGroup));
        books_->ledger(kBank, s("Northbank Current"), s("GRP_BANK_ACCOUNTS"));
        books_->ledger(kBank2, s("Eastbank Savings"), s("GRP_BANK_ACCOUNTS"));
        books_->bill({.type = s(GetParam().billType),
                      .no = s("B1"),
                      .date = s("2025-04-02"),
                      .party = kParty,
                      .taxable = 1200,
                      .grand = 1200});
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed SetUp, so db_ may still be null here.
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // The party's line and a bank line, on the kind's sides.
    DcLine party(const QString& code, double amount) const {
        // A payment debits the party and credits the bank; a receipt does the reverse. bank()
        // mirrors this choice, so equal amounts passed to the two helpers always balance.
        return {GetParam().payment ? s("D") : s("C"), code, code, amount, QString()};
    }
    DcLine bank(const QString& code, double amount) const {
        return {GetParam().payment ? s("C") : s("D"), code, code, amount, QString()};
    }
    // A cheque of 1,200 from the bank, the party's bill ticked.
    std::unique_ptr<BankVoucherState> cheque() {
        // Builds the starting voucher every case then spoils in one way: balanced at 1,200,
        // numbered 556677, with bill 0 ticked. The lines go in before the tick, so the amount is
        // there when the bill is allocated.
        std::unique_ptr<BankVoucherState> st;
        if (GetParam().payment)
            st = std::make_unique<PaymentScreenState>(test::processSources(), kCo, s("add"),
                                                      std::nullopt, dialogs_, PaymentScreenHooks{});
        else
            st = std::make_unique<ReceiptScreenState>(test::processSources(), kCo, s("add"),
                                                      std::nullopt, dialogs_, ReceiptScreenHooks{});
        st->onClose = [this](bool result) { closed_ = result; };
        st->start();
        st->_onGridChanged({party(kParty, 1200), bank(kBank, 1200)});
        st->_instNoController = s("556677");
        st->allocation.tick(0, true);
        return st;
    }
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Sums the tables a save could write to, sync_log included, so a refused voucher that still
    // left a log row would show up as well.
    qint64 stored() {
        return count("payment_voucher_master") + count("payment_clearance_entries") +
               count("payment_voucher_extra_lines") + count("tds_challans") + count("sync_log");
    }

    // Declared first, so it is built before SetUp opens the company and destroyed after books_ and
    // db_ have let go of the database.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    RecordingVoucherDialogs dialogs_;
    std::optional<bool> closed_;
};

}  // namespace

TEST_P(BankVoucherRefusals, InOrderStoreNothing) {
    const struct Case {
        const char* what;
        // Takes the base state, so one lambda serves both the payment and the receipt screen.
        std::function<void(BankVoucherState&)> arrange;
        QString message;  // empty: some red notice
    } cases[] = {
        {"no party", [&](auto& st) { st._onGridChanged({bank(kBank, 100)}); },
         s("Please select a party.")},
        {"no bank", [&](auto& st) { st._onGridChanged({party(kParty, 100)}); },
         s("Please select a Bank/Cash Account.")},
        {"no amount", [&](auto& st) { st._onGridChanged({party(kParty, 0), bank(kBank, 0)}); },
         s("Please enter a valid amount.")},
        {"bank line without amount",
         [&](auto& st) {
             // The totals agree at 100 each, which leaves the zero line as the only thing wrong.
             st._onGridChanged({party(kParty, 100), bank(kBank, 100), bank(kBank2, 0)});
         },
         s("Every line needs an account and an amount")},
        {"eleven lines",
         [&](auto& st) {
             // One party line of 1,000 and ten bank lines of 100 make eleven balanced lines. They
             // also repeat kBank, so the expected message requires the line limit to be checked
             // before the repeated account.
             std::vector<DcLine> lines{party(kParty, 1000)};
             for (int i = 0; i < 10; ++i) lines.push_back(bank(kBank, 100));
             st._onGridChanged(lines);
         },
         s("A voucher can have at most 10 lines")},
        {"same account twice",
         [&](auto& st) {
             // Two halves of 50 balance the 100, so the repeated account is the only complaint.
             st._onGridChanged({party(kParty, 100), bank(kBank, 50), bank(kBank, 50)});
         },
         s("The same account is used in two lines")},
        {"unbalanced", [&](auto& st) { st._onGridChanged({party(kParty, 100), bank(kBank, 90)}); },
         s("Debit and Credit totals do not match")},
        {"over-allocated",
         [](auto& st) {
             // The bill is allocated 1,200 first and the voucher's amount is then set to 100,
             // which leaves 1,100 more allocated than paid or received.
             st.allocation.typeAmount(0, s("1200"));
             st.setAmountText(s("100"));
         },
         QString()},
        {"no number", [](auto& st) { st._instNoController = s(" "); },
         s("Please enter Cheque/Transaction No. — this will also become the Voucher No.")},
        {"locked year", [](auto&) { Clock::setFixed(QDateTime(QDate(2026, 10, 1), QTime(10, 0))); },
         s(GetParam().saveErrorPrefix) +
             s("The financial year of this date was locked on 30 September at 23:59:59 hrs. No "
               "changes are possible now.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db_->execute(s("DELETE FROM financial_years"));
        // Puts the clock back for each case before cheque() opens the voucher. The locked year
        // case moves it to 1 October 2026 only afterwards, so the voucher is opened in April 2025
        // and saved after the 30 September lock.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        closed_.reset();
        std::unique_ptr<BankVoucherState> st = cheque();
        c.arrange(*st);
        // Counted after the voucher is opened and arranged, so only what _save() writes can change
        // the total.
        const qint64 before = stored();
        QCoro::waitFor(st->_save());
        EXPECT_EQ(stored(), before);
        // The busy flag must drop after a refusal, and onClose must not have run, so the user can
        // correct the voucher and save again.
        EXPECT_FALSE(st->_saving);
        EXPECT_FALSE(closed_.has_value());
        // Exactly one notice shows that checking stopped at the first failure. ASSERT is used
        // because the next lines read notices[0].
        ASSERT_EQ(st->notices.size(), 1u);
        EXPECT_EQ(st->notices[0].tone, Tone::Error);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(st->notices[0].text, c.message);
        }
    }
    // Checked once after the loop, so it covers every case: no refusal may ask for a sync.
    EXPECT_TRUE(sync_.requests.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BankVoucherRefusals, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<BankKind>& info) {
                             // The name becomes the test's suffix, so it has to be unique and free
                             // of spaces.
                             return std::string(info.param.name);
                         });
