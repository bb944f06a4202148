// The bank reconciliation's state: the start dates by a fixed clock, the first bank chosen, the
// panel of the sample books, figures that go with their dates, failures shown, and the print's
// fresh read. Also the register's state: its filter, moves, sibling clearing in one
// transaction with its Undo, the period and the voucher an entry opens.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <map>

#include "fakes/fake_channels.h"
#include "fakes/report_books.h"
#include "reports/bankrec/bank_recon_books.h"
#include "reports/bankrec/bank_recon_drill_down_state.h"
#include "reports/bankrec/bank_reconciliation_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Checks the two state objects behind the reconciliation's pages without any widgets. The panel's
// state goes through init, which loads the banks and chooses one, then its dates, then viewReport,
// which fills the summary that the lines are made from; changing a date or bank empties it again.
// The register's state loads the entries of one filter, and clearing, undo or a new period reads
// them again. Coroutines are awaited in place, failures are injected through the database's hook,
// and results are checked both in the state and in the status table.
const QString kBrCo = BankReconBooks::kCompany;
const QString kBrBank = BankReconBooks::kBank;

class BankReconStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Keys are looked up when asked for, so a test stores its key before init runs; an absent
        // key is answered with null.
        channels_.fake("secure_storage", [this](const std::string& method, const Json& args) -> Json {
            const std::string key = args.value("key", "");
            if (method == "fetch") return keys_.count(key) ? Json(keys_[key]) : Json();
            return true;
        });
        // The date lies after the quarter under test, so the default ending date would be 10 July;
        // viewed() therefore sets both dates.
        Clock::setFixed(QDateTime(QDate(2025, 7, 10), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kBrCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kBrCo);
    }
    void TearDown() override { Clock::reset(); }

    // A state on the sample books for April to June 2025, its View done.
    std::unique_ptr<BankReconciliationState> viewed() {
        auto state = std::make_unique<BankReconciliationState>(processReportSources(), kBrCo);
        // Init must finish first: without a chosen bank viewReport returns with no summary.
        QCoro::waitFor(state->init());
        state->setFromDate(QDate(2025, 4, 1));
        state->setToDate(QDate(2025, 6, 30));
        QCoro::waitFor(state->viewReport());
        return state;
    }
    // Pairs each label with its amount as formatted text, so that a whole panel, its order
    // included, is compared in one expectation.
    static std::vector<std::pair<QString, QString>> shown(const BankReconciliationState& state) {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& line : state.lines())
            out.emplace_back(line.label, BankReconciliationState::balanceText(line.amount));
        return out;
    }
    // Counts the rows of the whole status table, not of one bank. The sample books already hold
    // one row, so 1 means that a test has left nothing of its own.
    qint64 statusRows() {
        return db_->scalar(s("SELECT COUNT(*) FROM bank_reconciliation_status"))->toLongLong();
    }

    DbTestEnv env_;
    FakeChannels channels_;
    std::map<std::string, std::string> keys_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// The year starts on 1 April: January and February 2026 belong to the year from April 2025, 1
// April 2026 starts its own, and 31 March 2025 is the last day of the year from April 2024.
TEST_F(BankReconStateTest, StartsOnTheFinancialYearHoldingToday) {
    struct Case {
        QDate today;
        QDate from;
    };
    for (const Case& c : {Case{{2026, 1, 15}, {2025, 4, 1}}, Case{{2026, 2, 15}, {2025, 4, 1}},
                          Case{{2026, 4, 1}, {2026, 4, 1}}, Case{{2025, 3, 31}, {2024, 4, 1}}}) {
        // The clock is set before the state is built, because the dates are taken in the
        // constructor; no init is needed to read them.
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        BankReconciliationState state(processReportSources(), kBrCo);
        EXPECT_EQ(state.fromDate(), c.from) << c.today.toString().toStdString();
        EXPECT_EQ(state.toDate(), c.today);
    }
}

TEST_F(BankReconStateTest, ACompanyWithoutBanksChoosesNoneAndCannotView) {
    BankReconciliationState state(processReportSources(), kBrCo);
    QCoro::waitFor(state.init());
    EXPECT_TRUE(state.loaded());
    EXPECT_TRUE(state.bankLedgers().empty());
    EXPECT_FALSE(state.bankCode());
    EXPECT_FALSE(state.canView());
    EXPECT_FALSE(state.aiAvailable());  // no key stored
    // Asking for the report without a bank is a quiet no-op: no summary and no notice.
    QCoro::waitFor(state.viewReport());
    EXPECT_FALSE(state.summary());
    EXPECT_TRUE(state.notice().isEmpty());
}

TEST_F(BankReconStateTest, ThePanelOfTheSampleBooks) {
    BankReconBooks sample(*books_);
    // A second bank whose name sorts after the sample one, to show that the first by name is
    // chosen. It has no entries and serves again at the end of the test.
    books_->ledger(s("ACC_ZETA_BANK"), s("Zeta Bank"), s("GRP_BANK_ACCOUNTS"));
    keys_["ai_api_key_gemini"] = "AIza-key";
    const auto state = viewed();
    EXPECT_EQ(state->bankCode(), kBrBank);  // the first by name
    EXPECT_EQ(state->bankName(), s("Sample Bank A/c 1234"));
    EXPECT_TRUE(state->aiAvailable());
    using P = std::pair<QString, QString>;
    // Amounts are signed, debit positive, so the last line is the plain sum of the others: 15,500
    // - 1,500 - 10,000 + 2,000 + 7,500 = 13,500.
    EXPECT_EQ(shown(*state),
              (std::vector<P>{
                  {s("Bank Balance as per ledger as on 30-06-2025"), s("15,500.00 Dr")},
                  {s("Less: Cheques deposited before 01-04-2025 but not cleared"), s("1,500.00 Cr")},
                  {s("Less: Cheques deposited from 01-04-2025 to 30-06-2025 but not cleared"),
                   s("10,000.00 Cr")},
                  {s("Add: Cheques issued before 01-04-2025 but not cleared"), s("2,000.00 Dr")},
                  {s("Add: Cheques issued from 01-04-2025 to 30-06-2025 but not cleared"),
                   s("7,500.00 Dr")},
                  {s("Actual Bank Balance as on 30-06-2025"), s("13,500.00 Dr")},
              }));
    const auto lines = state->lines();
    // The four uncleared lines carry the filter of the register they open; the closing balance has
    // none, as no list stands behind it.
    EXPECT_EQ(lines[1].drill, DrillFilter::depositsBefore);
    EXPECT_EQ(lines[4].drill, DrillFilter::paymentsWithin);
    EXPECT_FALSE(lines[5].drill);
    EXPECT_TRUE(lines[5].shaded);
    EXPECT_EQ(BankReconciliationState::balanceText(-250), s("250.00 Cr"));
    // Zero counts as a debit, so an even balance still has a side.
    EXPECT_EQ(BankReconciliationState::balanceText(0), s("0.00 Dr"));

    // A new Ending Date or bank drops the figures until View.
    state->setToDate(QDate(2025, 5, 31));
    // The summary goes as soon as the date is set, so figures are never shown under a date they
    // were not computed for.
    EXPECT_FALSE(state->summary());
    EXPECT_TRUE(state->lines().empty());
    QCoro::waitFor(state->viewReport());
    ASSERT_TRUE(state->summary());
    EXPECT_EQ(state->lines().front().label, s("Bank Balance as per ledger as on 31-05-2025"));
    state->chooseBank(s("ACC_ZETA_BANK"));
    EXPECT_FALSE(state->summary());
    QCoro::waitFor(state->viewReport());
    // Lines without an uncleared amount are left out, so the number of lines varies and callers
    // cannot rely on fixed positions.
    EXPECT_EQ(state->lines().size(), 2u);  // no uncleared entries: the two balances alone
}

TEST_F(BankReconStateTest, AFailedViewEndsComputingWithTheNoticeAndPrintReadsAfresh) {
    BankReconBooks sample(*books_);
    // The print takes the company's name from the preference under the company id followed by
    // "_name".
    PreferenceStore::instance().setString(kBrCo + s("_name"), s("Shree Traders"));
    auto state = viewed();
    ASSERT_TRUE(state->summary());
    // Cleared after the View: the print's figures are read again, not the panel's.
    BankReconciliationHelper::setClearedDate(kBrBank, s("2025-04-02"), kBrCo, sample.chq778,
                                             s("OPENING_BANK_ITEM"));
    // No View is run in between, so the 1,500 of the opening cheque can be missing here only if
    // printInput reads the database itself.
    const BankReconPdfInput in = state->printInput();
    EXPECT_EQ(in.summary.depositedBefore, 0);
    EXPECT_TRUE(in.entries.depositedBefore.empty());
    // The print merges the two lines of P/9 into one entry, while the register lists them
    // separately.
    EXPECT_EQ(in.entries.issuedWithin.size(), 1u);  // P/9 as one merged entry
    EXPECT_EQ(in.fromText, s("01-04-2025"));
    EXPECT_EQ(in.companyName, s("Shree Traders"));
    EXPECT_EQ(in.bankName, s("Sample Bank A/c 1234"));

    QStringList told;
    QObject::connect(state.get(), &BankReconciliationState::failed,
                     [&told](const QString& m) { told << m; });
    // The hook sees each statement's SQL: a text it returns becomes that statement's error, and an
    // empty string lets the statement run. Only reads naming opening_balance fail here.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("opening_balance")) ? s("disk I/O error") : QString();
    });
    state->setFromDate(QDate(2025, 4, 2));
    QCoro::waitFor(state->viewReport());
    // Removed before the checks, so that no later statement meets the injected error.
    db_->setFailureHook({});
    EXPECT_FALSE(state->computing());
    EXPECT_FALSE(state->summary());
    // The bank and dates are kept after a failure, so View can be pressed again.
    EXPECT_TRUE(state->canView());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(s("disk I/O error")));
}

TEST_F(BankReconStateTest, TheRegisterClearsAVoucherWithItsLinesInOneTransaction) {
    BankReconBooks sample(*books_);
    BankReconDrillDownState state(kBrCo, kBrBank, s("Sample Bank A/c 1234"), s("2025-04-01"),
                                  s("2025-06-30"), DrillFilter::paymentsWithin);
    // The state counts as loading from its construction, before load is called, so an empty list
    // is not mistaken for a finished one.
    EXPECT_TRUE(state.loading());
    QCoro::waitFor(state.load());
    ASSERT_EQ(state.entries().size(), 2u);
    EXPECT_EQ(state.entries()[0].otherLabel, s("Kappa Suppliers"));
    EXPECT_EQ(state.entries()[1].otherLabel, s("Office Rent"));
    // Both entries are lines of one voucher, 4,000 for Kappa Suppliers and 3,500 for Office Rent,
    // so each has one sibling and together they make 7,500.
    EXPECT_EQ(state.siblingsOf(0).size(), 1u);
    EXPECT_EQ(state.withdrawalTotal(), 7500);
    EXPECT_EQ(state.counterText(), s("Entry No : 1 / 2"));

    // A failure at the second line's write: neither line is cleared, the list stays.
    QStringList failures;
    QObject::connect(&state, &BankReconDrillDownState::failed,
                     [&failures](const QString& m) { failures << m; });
    // Counts only the writes to the status table, because the && leaves ++writes alone for any
    // other statement. The first line's write succeeds and the second one's fails.
    int writes = 0;
    db_->setFailureHook([&writes](const QString& sql) {
        return sql.contains(s("INSERT OR REPLACE INTO bank_reconciliation_status")) && ++writes == 2
                   ? s("disk is full")
                   : QString();
    });
    QCoro::waitFor(state.clearCurrent(s("2025-05-05"), true));
    db_->setFailureHook({});
    EXPECT_EQ(failures.size(), 1);
    // The first write had gone through, so a count of 1 shows that the transaction was rolled back
    // as a whole.
    EXPECT_EQ(statusRows(), 1);  // R/20's alone
    EXPECT_EQ(state.entries().size(), 2u);

    // The cleared signal hands over the rows that were cleared. Undo needs them, since by then
    // they are gone from the list.
    std::vector<BankTxnRow> undone;
    QObject::connect(&state, &BankReconDrillDownState::cleared,
                     [&undone](const std::vector<BankTxnRow>& rows) { undone = rows; });
    // The same call as the failed one, now without the hook: both lines are cleared and the list,
    // counter and totals are empty.
    QCoro::waitFor(state.clearCurrent(s("2025-05-05"), true));
    EXPECT_TRUE(state.entries().empty());
    EXPECT_EQ(state.counterText(), QString());
    EXPECT_EQ(state.depositTotal() + state.withdrawalTotal(), 0);
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM bank_reconciliation_status WHERE "
                            "clr_date = '2025-05-05'"))
                  ->toLongLong(),
              2);
    ASSERT_EQ(undone.size(), 2u);
    QCoro::waitFor(state.undo(undone));
    EXPECT_EQ(state.entries().size(), 2u);
    // Undo removes the two status rows again and leaves the one the sample books came with.
    EXPECT_EQ(statusRows(), 1);

    // Without "full" the entry goes alone.
    QCoro::waitFor(state.clearCurrent(s("2025-05-06"), false));
    ASSERT_EQ(state.entries().size(), 1u);
    EXPECT_EQ(state.entries()[0].otherLabel, s("Office Rent"));
    EXPECT_TRUE(state.siblingsOf(0).empty());
}

TEST_F(BankReconStateTest, TheRegisterMovesFiltersAndOpensVouchers) {
    BankReconBooks sample(*books_);
    // Adds R/30 to R/37, dated 11 to 18 April. With the two sample receipts that makes ten
    // entries, enough for a page step to run past the end.
    for (int i = 0; i < 8; ++i)
        books_->payment({.type = s("RECEIPT"), .no = s("R/%1").arg(30 + i),
                         .date = s("2025-04-%1").arg(11 + i), .party = s("ACC_BETA"),
                         .bank = kBrBank, .total = 100});
    BankReconDrillDownState within(kBrCo, kBrBank, QString(), s("2025-04-01"), s("2025-06-30"),
                                   DrillFilter::depositsWithin);
    QCoro::waitFor(within.load());
    ASSERT_EQ(within.entries().size(), 10u);
    within.setCurrent(2);
    // A page down from row 2 stops at the last row, 9, and a step up from row 0 stays at 0: moves
    // are held within the list and do not wrap.
    within.move(BankReconDrillDownState::kPageStep);
    EXPECT_EQ(within.current(), 9);
    within.setCurrent(0);
    within.move(-1);
    EXPECT_EQ(within.current(), 0);
    const auto voucher = within.voucherOfCurrent();
    ASSERT_TRUE(voucher);
    EXPECT_EQ(voucher->route, s("/receipt"));
    // The voucher opens for viewing, not editing, and is named by its id and company. The first
    // entry is R/12.
    EXPECT_EQ(voucher->argument,
              (QVariantMap{{s("companyId"), kBrCo}, {s("mode"), s("view")},
                           {s("voucherId"), sample.r12}}));

    BankReconDrillDownState before(kBrCo, kBrBank, QString(), s("2025-04-01"), s("2025-06-30"),
                                   DrillFilter::depositsBefore);
    QCoro::waitFor(before.load());
    // Only the opening item lies before 1 April; the receipts all belong to the period.
    ASSERT_EQ(before.entries().size(), 1u);
    EXPECT_EQ(BankReconDrillDownState::typeText(before.entries()[0]), s("Opening"));
    EXPECT_FALSE(before.voucherOfCurrent());  // an opening item opens nothing
    // A later start takes the April receipts into "before"; the filter stays.
    QCoro::waitFor(before.changePeriod(s("2025-04-10"), s("2025-06-30")));
    // The opening item and the two sample receipts now fall before the start. The eight added ones
    // begin on 11 April and stay out.
    EXPECT_EQ(before.entries().size(), 3u);
    EXPECT_EQ(before.current(), 0);

    // The dialogs' reading of dates and periods.
    EXPECT_EQ(BankReconDrillDownState::parseClearingDate(s("5/5/25")), s("2025-05-05"));
    // A date that is not in the calendar gives no value; it is not moved on to March.
    EXPECT_FALSE(BankReconDrillDownState::parseClearingDate(s("31-02-2025")));
    EXPECT_EQ(BankReconDrillDownState::parsePeriod(s("01-04-2025"), s("30-06-2025")),
              std::make_pair(s("2025-04-01"), s("2025-06-30")));
    // A period that ends before it starts is refused, as is one with a side that cannot be read as
    // a date.
    EXPECT_FALSE(BankReconDrillDownState::parsePeriod(s("01-07-2025"), s("30-06-2025")));
    EXPECT_FALSE(BankReconDrillDownState::parsePeriod(s("01-04-2025"), s("x")));
}
