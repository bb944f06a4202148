// The ledger statement's state: the opening, running balances, totals and closing of the
// visible lines; hiding by voucher (two entries of one journal hide together) and after a
// refresh; skipped and zero openings; the selection kept within the lines; what a line opens;
// a failed load that keeps the last lines; the grouped TDS lines with their deductions; the
// printed lines; and a long statement's first lines shown while the rest is read.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/report_books.h"
#include "fakes/tds_books.h"
#include "fakes/utf8_text.h"
#include "reports/ledger/ledger_view_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "services/reports/ledger_report_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Besides choosing the books, this id is the prefix of the preference keys that the letterhead
// test fills.
const QString kLvsCo = s("OVCOMP001");

struct LvsIds {
    qint64 receipt = 0;
    qint64 journal = 0;
};

// Cash with a stored opening of 2,000 Dr, 3,000 Dr of lines before April 2025 and four lines in
// April: a receipt, a payment, a journal and a contra.
class LedgerViewStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kLvsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kLvsCo);
        // This is only part of April's opening: 2,000 stored and 3,000 received in March make the
        // 5,000 Dr that the tests expect.
        db_->execute(s("UPDATE ledgers SET opening_balance = 2000 WHERE company_id = ? AND "
                       "account_code = 'ACC_CASH'"),
                     {kLvsCo});
        books_->ledger(s("ALPHA"), s("Alpha Traders"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(s("BETA"), s("Beta Supplies"), s("GRP_SUNDRY_CREDITORS"));
        books_->ledger(s("BANK1"), s("Sample Bank A/c 1234"), s("GRP_BANK_ACCOUNTS"));
        // Dated before the period, this receipt counts in the opening and does not appear as a
        // line.
        books_->payment({.type = s("RECEIPT"), .no = s("R/0"), .date = s("2025-03-20"),
                         .party = s("ALPHA"), .total = 3000});
        ids_.receipt = books_->payment({.type = s("RECEIPT"), .no = s("R/1"),
                                        .date = s("2025-04-05"), .party = s("ALPHA"),
                                        .total = 10000});
        books_->payment({.no = s("P/1"), .date = s("2025-04-10"), .party = s("BETA"),
                         .total = 12000});
        ids_.journal = books_->journal({.no = s("J/1"), .date = s("2025-04-12"),
                                        .narration = s("Cash withdrawn"),
                                        .lines = {{s("ACC_CASH"), s("CREDIT"), 4500},
                                                  {s("BANK1"), s("DEBIT"), 4500}}});
        books_->contra(s("C/1"), s("2025-04-15"), s("ACC_CASH"), s("BANK1"), 2000);
    }

    // Builds a state and runs its load to the end, so the caller gets finished lines. With skip
    // set the running balance starts from zero instead of the opening.
    std::unique_ptr<LedgerViewState> loaded(bool skip = false, const QString& account = s("ACC_CASH"),
                                            const QString& from = s("2025-04-01"),
                                            const QString& to = s("2025-04-30")) {
        auto state = std::make_unique<LedgerViewState>(processReportSources(), kLvsCo, account,
                                                       s("Cash"), from, to, skip);
        QCoro::waitFor(state->load());
        return state;
    }

    // A hidden line has no running balance, so the empty result is written as "Hidden". The list
    // thus keeps one entry per line and its positions match those of lines().
    static std::vector<QString> balances(const LedgerViewState& state) {
        std::vector<QString> out;
        for (size_t i = 0; i < state.lines().size(); ++i) {
            const auto b = state.runningBalance(i);
            out.push_back(b ? LedgerViewState::balanceText(*b) : s("Hidden"));
        }
        return out;
    }

    // The books are built on the database handle and are declared after it, so they are destroyed
    // before it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    LvsIds ids_;
};

}  // namespace

TEST_F(LedgerViewStateTest, RunningBalancesTotalsAndClosingOfTheVisibleLines) {
    auto state = loaded();
    EXPECT_FALSE(state->loading());
    EXPECT_TRUE(state->notice().isEmpty());
    ASSERT_EQ(state->lines().size(), 4u);
    EXPECT_EQ(state->openingText(), s("Opening Bal. = Rs. 5,000.00 Dr"));
    EXPECT_EQ(state->periodText(), s("From 01-04-2025 to 30-04-2025"));
    // From 5,000 Dr: + 10,000 = 15,000 Dr, - 12,000 = 3,000 Dr, - 4,500 = 1,500 Cr, + 2,000 = 500
    // Dr.
    EXPECT_EQ(balances(*state), (std::vector<QString>{s("15,000.00 Dr"), s("3,000.00 Dr"),
                                                      s("1,500.00 Cr"), s("500.00 Dr")}));
    EXPECT_EQ(state->lines()[0].otherLabel, s("Alpha Traders"));
    EXPECT_EQ(state->lines()[3].otherLabel, s("Sample Bank A/c 1234"));
    EXPECT_EQ(state->totalDebit(), 12000);
    // The payment of 12,000 and the journal of 4,500. The closing agrees: 5,000 + 12,000 - 16,500
    // = 500 Dr.
    EXPECT_EQ(state->totalCredit(), 16500);
    EXPECT_EQ(state->closingText(), s("Closing Bal. = Rs. 500.00 Dr"));

    // J/1 hidden: its amounts leave the totals and every later balance.
    state->toggleHide(2);
    EXPECT_EQ(balances(*state), (std::vector<QString>{s("15,000.00 Dr"), s("3,000.00 Dr"),
                                                      s("Hidden"), s("5,000.00 Dr")}));
    EXPECT_EQ(state->totalDebit(), 12000);
    // 16,500 less the hidden 4,500. Debits and credits are now equal, so the closing comes back to
    // the opening of 5,000.
    EXPECT_EQ(state->totalCredit(), 12000);
    EXPECT_EQ(state->closingText(), s("Closing Bal. = Rs. 5,000.00 Dr"));
    EXPECT_EQ(state->hiddenCount(), 1);
    // Printed lines leave it out.
    const auto printed = state->printedLines();
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[2].voucherNo, s("C/1"));
    // A printed line has its balance as an amount with the side in isDr, and the balance leaves
    // out the hidden journal just as on the screen.
    EXPECT_EQ(printed[2].balance, 5000);
    EXPECT_TRUE(printed[2].isDr);
    EXPECT_EQ(printed[0].type, s("Receipt"));
    EXPECT_EQ(printed[0].date, s("05-04-2025"));

    // Still hidden after a refresh.
    QCoro::waitFor(state->load());
    // The load reads the lines again, yet the journal stays hidden, so the hiding must not be lost
    // when the lines are replaced.
    EXPECT_EQ(state->hiddenCount(), 1);
    EXPECT_TRUE(state->isHidden(2));
    EXPECT_EQ(state->closingText(), s("Closing Bal. = Rs. 5,000.00 Dr"));
    state->showAll();
    EXPECT_EQ(state->hiddenCount(), 0);
    EXPECT_EQ(state->closingText(), s("Closing Bal. = Rs. 500.00 Dr"));

    // Every line hidden: the closing is the opening.
    for (size_t i = 0; i < 4; ++i) state->toggleHide(i);
    // With no line left to add, the balance stays at 5,000, and the printed statement has no rows.
    EXPECT_EQ(state->closingBalance(), 5000);
    EXPECT_EQ(state->printedLines().size(), 0u);
}

TEST_F(LedgerViewStateTest, SkippedAndZeroOpenings) {
    auto skipped = loaded(true);
    EXPECT_EQ(skipped->openingText(), s("Opening Bal. = Skipped"));
    EXPECT_EQ(balances(*skipped).front(), s("10,000.00 Dr"));
    // Without the opening the lines alone give 10,000 - 12,000 - 4,500 + 2,000 = -4,500, shown as
    // 4,500.00 Cr.
    EXPECT_EQ(skipped->closingText(), s("Closing Bal. = Rs. 4,500.00 Cr"));

    // A negative stored opening is a credit: -3,000 and the 3,000 received in March cancel out,
    // and the zero is written on the debit side.
    db_->execute(s("UPDATE ledgers SET opening_balance = -3000 WHERE company_id = ? AND "
                   "account_code = 'ACC_CASH'"),
                 {kLvsCo});
    auto zero = loaded();
    EXPECT_EQ(zero->openingText(), s("Opening Bal. = Rs. 0.00 Dr"));
    // A residue below a paisa reads as zero, on the debit side.
    EXPECT_EQ(LedgerViewState::balanceText(-1e-9), s("0.00 Dr"));
    // The sign chooses the side and is not printed: a negative balance reads as Cr.
    EXPECT_EQ(LedgerViewState::balanceText(-1500), s("1,500.00 Cr"));
}

TEST_F(LedgerViewStateTest, TwoEntriesOfOneJournalHideTogether) {
    // The journal debits cash twice, so one voucher gives two lines in the statement, at 4 and 5
    // after the four of the fixture.
    books_->journal({.no = s("J/2"), .date = s("2025-04-20"),
                     .lines = {{s("ACC_CASH"), s("DEBIT"), 1000},
                               {s("ACC_CASH"), s("DEBIT"), 500},
                               {s("BANK1"), s("CREDIT"), 1500}}});
    auto state = loaded();
    ASSERT_EQ(state->lines().size(), 6u);
    EXPECT_EQ(state->lines()[4].hideKey(), state->lines()[5].hideKey());
    // Lines of this split journal carry a general label instead of the name of another account.
    EXPECT_EQ(state->lines()[4].otherLabel, s("Journal Entry"));
    state->select(5);
    state->toggleHideSelected();
    EXPECT_TRUE(state->isHidden(4));
    EXPECT_TRUE(state->isHidden(5));
    // Two lines are hidden but the count is 1, because it counts vouchers and not lines.
    EXPECT_EQ(state->hiddenCount(), 1);
    // Toggling from the other line of the pair shows both again, since the two share one key.
    state->toggleHide(4);
    EXPECT_EQ(state->hiddenCount(), 0);
    // Both debits count again: 500 + 1,000 + 500 = 2,000 Dr.
    EXPECT_EQ(state->closingText(), s("Closing Bal. = Rs. 2,000.00 Dr"));
}

TEST_F(LedgerViewStateTest, SelectionStopsAtTheEndsAndLinesOpenTheirVouchers) {
    auto state = loaded();
    EXPECT_EQ(state->selection(), 0);
    // The result tells whether the selection moved. At the first line a step up gives false and
    // leaves it there, with no wrap to the last.
    EXPECT_FALSE(state->moveSelection(-1));
    EXPECT_EQ(state->selection(), 0);
    for (int i = 0; i < 5; ++i) state->moveSelection(1);
    EXPECT_EQ(state->selection(), 3);
    EXPECT_FALSE(state->moveSelection(1));

    const auto receipt = state->activationOf(0);
    EXPECT_EQ(receipt.kind, LedgerViewState::Activation::Kind::voucher);
    EXPECT_EQ(receipt.route, s("/receipt"));
    EXPECT_EQ(receipt.args.value(s("companyId")).toString(), kLvsCo);
    EXPECT_EQ(receipt.args.value(s("mode")).toString(), s("view"));
    // The id is compared with the one returned when the receipt was saved, so the line opens that
    // very voucher and not merely the right kind of page.
    EXPECT_EQ(receipt.args.value(s("voucherId")).toLongLong(), ids_.receipt);
    EXPECT_EQ(state->activationOf(2).route, s("/journal"));
    EXPECT_EQ(state->activationOf(3).route, s("/contra"));
    // An index past the last line gives an activation of kind nothing rather than reading outside
    // the lines.
    EXPECT_EQ(state->activationOf(9).kind, LedgerViewState::Activation::Kind::nothing);

    // No lines: nothing moves and nothing opens.
    auto empty = loaded(false, s("ACC_CASH"), s("2026-04-01"), s("2026-04-30"));
    EXPECT_TRUE(empty->lines().empty());
    EXPECT_FALSE(empty->moveSelection(1));
    EXPECT_EQ(empty->activationOfSelected().kind, LedgerViewState::Activation::Kind::nothing);
    // There is no selected line to act on, so the call must neither fail nor leave a key behind.
    empty->toggleHideSelected();
    EXPECT_EQ(empty->hiddenCount(), 0);
}

TEST_F(LedgerViewStateTest, AFailedLoadKeepsTheLastLinesAndShowsItsNotice) {
    auto state = loaded();
    state->toggleHide(1);
    // A text returned by the hook makes the statement fail with that message; an empty string lets
    // it run. Only SQL with UNION ALL is hit, so the other queries of the load still work.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("UNION ALL")) ? s("database disk image is malformed") : QString();
    });
    QCoro::waitFor(state->load());
    // The hook stays on the database until it is cleared, and the second load below must succeed
    // to show that the notice goes away.
    db_->setFailureHook({});
    EXPECT_FALSE(state->loading());
    EXPECT_TRUE(state->notice().contains(s("malformed"))) << state->notice().toStdString();
    EXPECT_EQ(state->lines().size(), 4u);
    // The payment stays hidden, so a failed refresh loses neither the lines nor the choices made
    // on them.
    EXPECT_TRUE(state->isHidden(1));
    QCoro::waitFor(state->load());
    EXPECT_TRUE(state->notice().isEmpty());
}

TEST_F(LedgerViewStateTest, ATdsPayableAccountShowsOneLinePerPartyAndMonth) {
    // The quarter brings its own Alpha and Beta.
    db_->execute(s("DELETE FROM ledgers WHERE account_code IN ('ALPHA', 'BETA')"));
    seedTdsQuarter(*books_);
    auto state = loaded(false, s("ACC_TDS_JOB_WORK"), s("2025-04-01"), s("2025-06-30"));
    std::vector<size_t> grouped;
    // A group key marks a line that stands for several deductions of one party and month. Other
    // lines may appear in the account, so the positions are collected instead of assumed.
    for (size_t i = 0; i < state->lines().size(); ++i)
        if (state->lines()[i].groupKey) grouped.push_back(i);
    ASSERT_EQ(grouped.size(), 3u);
    const LedgerRow& april = state->lines()[grouped[0]];
    EXPECT_EQ(april.voucherNo, s("TDS/APR-ALPHA"));
    // The grouped line is dated on the last day of its month, although its one deduction is of 10
    // April.
    EXPECT_EQ(april.entryDate, s("2025-04-30"));
    EXPECT_EQ(LedgerViewState::tdsSubheading(april), s("M/s. Alpha & Sons · Cr 200.00"));
    const auto opened = state->activationOf(grouped[0]);
    EXPECT_EQ(opened.kind, LedgerViewState::Activation::Kind::tdsDetails);
    // The line's own key leads to its deductions. at() throws if the key is missing, so a line
    // without its group fails the test.
    const auto& deductions = state->tdsGroups().at(*april.groupKey);
    ASSERT_EQ(deductions.size(), 1u);
    EXPECT_EQ(deductions[0].voucherNo, s("TDS/ALPHA/45"));
    EXPECT_EQ(LedgerViewState::tdsRowSubtitle(deductions[0]),
              s("10-04-2025 · Bill 45 · Amt 20,000.00"));
    const LedgerRow& may = state->lines()[grouped[1]];
    EXPECT_EQ(may.voucherNo, s("TDS/MAY-BETA"));
    const auto& beta = state->tdsGroups().at(*may.groupKey);
    ASSERT_EQ(beta.size(), 1u);
    // A copy is changed, so the state's deductions stay as loaded. Without a bill number and a
    // base amount the subtitle is just the date, with no separators left over.
    TdsDeduction bare = beta[0];
    bare.billNo.clear();
    bare.baseAmount.reset();
    EXPECT_EQ(LedgerViewState::tdsRowSubtitle(bare), s("12-05-2025"));
    // The grouped line hides as one.
    state->toggleHide(grouped[0]);
    EXPECT_TRUE(state->isHidden(grouped[0]));
    // A grouped line is hidden under its group key, so hiding it does not depend on the single
    // vouchers behind it.
    EXPECT_EQ(state->hiddenKeys().values().front(), *april.groupKey);
}

TEST_F(LedgerViewStateTest, ThePrintInputCarriesTheLetterheadAndTheStatement) {
    auto& prefs = PreferenceStore::instance();
    // Each key is the company id followed by a suffix, which keeps the letterhead of one company
    // apart from another's.
    prefs.setString(kLvsCo + s("_name"), s("Shree Ganesh Traders"));
    prefs.setString(kLvsCo + s("_street"), s("12 Mall Rd"));
    prefs.setString(kLvsCo + s("_state"), s("Punjab"));
    prefs.setString(kLvsCo + s("_mobile"), s("9814012345"));
    prefs.setString(kLvsCo + s("_email"), s("acc@example.in"));
    prefs.setString(kLvsCo + s("_msme"), s("UDYAM-1"));
    auto state = loaded();
    state->toggleHide(2);
    LedgerPdfInput in = state->printInput();
    EXPECT_EQ(in.companyName, s("Shree Ganesh Traders"));
    // The parts of the address that are set are joined by line breaks, here the street and the
    // state.
    EXPECT_EQ(in.address, s("12 Mall Rd\nPunjab"));
    EXPECT_EQ(in.mobile, s("9814012345"));
    EXPECT_EQ(in.email, s("acc@example.in"));
    EXPECT_TRUE(in.msme.isEmpty()) << "only with its switch";
    EXPECT_EQ(in.fromText, s("01-04-2025"));
    EXPECT_EQ(in.toText, s("30-04-2025"));
    EXPECT_EQ(in.opening, 5000);
    // Opening and closing are equal because J/1 is hidden: 5,000 + 12,000 - 12,000 = 5,000. With
    // it shown the closing would be 500.
    EXPECT_EQ(in.closing, 5000);
    EXPECT_EQ(in.totalCredit, 12000);
    EXPECT_EQ(in.rows.size(), 3u);
    prefs.setBool(kLvsCo + s("_show_msme_number"), true);
    // The same state gives the number now, so the preferences are read at each call of printInput
    // and not kept from the load.
    EXPECT_EQ(state->printInput().msme, s("UDYAM-1"));
}

// A statement longer than a screenful on its first day: the first load shows the first day's
// lines with their running balances while it reads the rest, and ends with the lines, totals
// and closing of the whole statement; a voucher saved while the first lines show is in the
// lines at the end (the books are read again), and a failure of the rest leaves no lines.
TEST_F(LedgerViewStateTest, ALongStatementShowsItsFirstLinesWhileItReadsTheRest) {
    // Taken from the class and not written as a number, so the first day holds exactly one
    // screenful even if that size changes.
    const size_t firstDay = LedgerViewState::kFirstScreenful;
    for (size_t i = 0; i < firstDay; ++i)
        books_->payment({.type = s("RECEIPT"), .no = s("R/A%1").arg(i), .date = s("2025-04-01"),
                         .party = s("ALPHA"), .total = 100});
    // One on the day the rest starts.
    books_->payment({.type = s("RECEIPT"), .no = s("R/B"), .date = s("2025-04-02"),
                     .party = s("ALPHA"), .total = 100});
    // The lines read straight from the helper, in one go, are the measure for the lines that the
    // state puts together in two steps.
    const std::vector<LedgerRow> whole =
        LedgerReportHelper::getLedgerEntries(*db_, s("ACC_CASH"), kLvsCo, s("2025-04-01"), s("2025-04-30"));
    // The first day's receipts, R/B on the second day and the fixture's four lines of April.
    ASSERT_EQ(whole.size(), firstDay + 5);

    enum class During { nothing, save, fail };
    // The saving round comes last because its voucher stays in the books. An earlier place would
    // give the later rounds one line more than they count on.
    for (const During during : {During::nothing, During::fail, During::save}) {
        SCOPED_TRACE(static_cast<int>(during));
        LedgerViewState state(processReportSources(), kLvsCo, s("ACC_CASH"), s("Cash"),
                              s("2025-04-01"), s("2025-04-30"), false);
        std::vector<std::vector<QString>> shown;  // the balances of each partial showing
        QObject::connect(&state, &LedgerViewState::changed, &state, [&] {
            // Lets through only the signals sent while part of the statement is shown; those of
            // the finished load would otherwise be recorded as partial showings too.
            if (state.whole() || !state.loading()) return;
            EXPECT_FALSE(state.lines().empty());
            shown.push_back(balances(state));
            EXPECT_EQ(state.openingText(), s("Opening Bal. = Rs. 5,000.00 Dr"));
            // The voucher is saved from inside the signal, after the first lines were read and
            // before the load goes on. It can therefore reach the final lines only if the books
            // are read again.
            if (during == During::save)
                books_->payment({.type = s("RECEIPT"), .no = s("R/LATE"), .date = s("2025-04-01"),
                                 .party = s("ALPHA"), .total = 1000});
            // The hook is set only now, so the first part has been read without trouble and the
            // failure strikes the rest.
            if (during == During::fail)
                db_->setFailureHook([](const QString& sql) {
                    return sql.contains(s("UNION ALL")) ? s("database disk image is malformed") : QString();
                });
        });
        QCoro::waitFor(state.load());
        db_->setFailureHook({});
        // The first lines are shown just once per load, and the load replaces them with the
        // finished statement.
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].size(), firstDay);
        // True after a failure as well, so it tells that no more lines are coming and not that the
        // reading succeeded.
        EXPECT_TRUE(state.whole());
        EXPECT_FALSE(state.loading());
        if (during == During::fail) {
            EXPECT_TRUE(state.notice().contains(s("malformed")));
            // Unlike a failed refresh, which keeps a complete earlier statement, a failed first
            // load drops its partial lines. Leaving them would pass off part of a statement as the
            // whole.
            EXPECT_TRUE(state.lines().empty());
            EXPECT_EQ(state.closingBalance(), 0);
            continue;
        }
        const std::vector<QString> final = balances(state);
        ASSERT_EQ(final.size(), firstDay + 5 + (during == During::save ? 1 : 0));
        // The first lines shown ran as they run in the whole statement.
        EXPECT_EQ(shown[0], std::vector<QString>(final.begin(), final.begin() + firstDay));
        if (during == During::nothing) {
            for (size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(state.lines()[i].srcId, whole[i].srcId);
                EXPECT_EQ(state.lines()[i].voucherNo, whole[i].voucherNo);
            }
            // 5,000 opening, 6,000 from a first day of 60 receipts, 100 for R/B and -4,500 from
            // the four fixture lines make 6,600. The figure is fixed, so it must be changed if
            // kFirstScreenful does.
            EXPECT_EQ(state.closingText(), s("Closing Bal. = Rs. 6,600.00 Dr"));
        } else {
            // The late receipt follows the receipts already saved on 1 April and comes before R/B
            // of 2 April, at the index right after the first screenful.
            EXPECT_EQ(state.lines()[firstDay].voucherNo, s("R/LATE"));
            // The 6,600 of the undisturbed round and the 1,000 saved during the load.
            EXPECT_EQ(state.closingText(), s("Closing Bal. = Rs. 7,600.00 Dr"));
        }
    }
}

// The company closed outright (its deletion does so) while the first lines are on the screen:
// the rest of the load finds it gone and says so, touching nothing of the closed books.
TEST_F(LedgerViewStateTest, ACompanyReleasedWhileTheFirstLinesShowEndsTheLoadWithANotice) {
    // A full screenful on the first day makes the load stop to show its first lines, which is the
    // moment at which the company is released.
    for (size_t i = 0; i < LedgerViewState::kFirstScreenful; ++i)
        books_->payment({.type = s("RECEIPT"), .no = s("R/A%1").arg(i), .date = s("2025-04-01"),
                         .party = s("ALPHA"), .total = 100});
    LedgerViewState state(processReportSources(), kLvsCo, s("ACC_CASH"), s("Cash"), s("2025-04-01"),
                          s("2025-04-30"), false);
    bool released = false;
    QObject::connect(&state, &LedgerViewState::changed, &state, [&] {
        // The flag keeps the release to a single time, as a later signal would find the books
        // already gone.
        if (state.whole() || released) return;
        released = true;
        // The books go before the handle because they were built on the database behind it. Both
        // are empty from here on, so nothing later in this test may use them.
        books_.reset();
        db_.reset();  // the last hold but the load's own
        DatabaseHelper::instance().releaseCompany(kLvsCo);
    });
    QCoro::waitFor(state.load());
    // Proves that a partial showing took place; otherwise the checks below would be made on a load
    // that nothing had disturbed.
    ASSERT_TRUE(released);
    EXPECT_TRUE(state.whole());
    EXPECT_FALSE(state.loading());
    // The load must end by itself with a notice and no lines, rather than stay in loading or keep
    // showing lines of a company that is gone.
    EXPECT_FALSE(state.notice().isEmpty());
    EXPECT_TRUE(state.lines().empty());
}
