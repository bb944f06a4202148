// The report states handed their books and preferences, with nothing of the process set up: no
// selected company and no process-wide preferences. A company of the test's own holds a rent
// paid from the bank, saved through the journal's own save, and a debtor's opening balance
// saved through the account master's store; each report reads them, and its letterhead, from
// what it was handed.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <algorithm>

#include "fakes/own_company.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/report_books.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "reports/balancesheet/balance_sheet_state.h"
#include "reports/bankrec/bank_reconciliation_state.h"
#include "reports/gst/gstr1_summary_state.h"
#include "reports/ledger/ledger_report_state.h"
#include "reports/ledger/ledger_view_state.h"
#include "reports/outstanding/outstanding_bills_state.h"
#include "reports/outstanding/outstanding_state.h"
#include "reports/profitloss/profit_loss_state.h"
#include "reports/tds/tds_report_state.h"
#include "reports/trialbalance/trial_balance_state.h"
#include "services/accounts/account_master_store.h"
#include "services/accounts/default_accounts_data.h"
#include "services/prefs/last_gstr1_json.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/journal/journal_voucher_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Both amounts are in paise: 4500050 is 45,000.50 and 123456 is 1,234.56. The tests turn the
// reports' figures back into whole paise, so they compare integers rather than doubles.
constexpr qint64 kRentPaise = 4500050;
constexpr qint64 kOpeningPaise = 123456;

class ReportsHanded : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before anything is saved, so that today is 12 June 2025 throughout; the GSTR-1 test
        // expects this day as the recorded date.
        Clock::setFixed(QDateTime(QDate(2025, 6, 12), QTime(11, 0)));
        DefaultAccountsData::seedCompany(*company_.db, kCo);
        // The store hands back the code of each new account. The tests find rows by these codes,
        // and the journal needs the bank's and the rent's, so the ledgers come before payRent().
        bank_ = ledger("Northbank Current", "GRP_BANK_ACCOUNTS", 0);
        rent_ = ledger("Godown Rent", "GRP_INDIRECT_EXPENSE", 0);
        party_ = ledger("Gupta Traders", "GRP_SUNDRY_DEBTORS", kOpeningPaise);
        payRent();
        PreferenceStore& prefs = company_.sources->prefs;
        prefs.setString(kCo + s("_name"), s("Shree Ganesh Traders"));
        prefs.setString(kCo + s("_gstin"), s("03ABCDE1234F1Z5"));
        // With no street or area stored, the address block comes down to "Punjab-141001", which
        // the print inputs below are compared with.
        prefs.setString(kCo + s("_state"), s("Punjab"));
        prefs.setString(kCo + s("_pincode"), s("141001"));
        prefs.setString(kCo + s("_email"), s("bills@ganesh.in"));
        // Taken last, so that units of work spent on the set-up's own saves cannot satisfy the
        // check in TearDown; a test has to add at least one itself.
        unitsBefore_ = company_.sources->books.units;
    }
    void TearDown() override {
        // Every report read in units of work on its own books, none on the process's.
        EXPECT_GT(company_.sources->books.units, unitsBefore_);
        company_.expectProcessUntouched();
        Clock::reset();
    }

    ReportSources sources() { return reportSourcesOf(*company_.sources); }

    // Saves one account and returns its code. The kind must be `inserted`, so a name that matched
    // an existing account and updated it would be reported. The check is not fatal, and the code
    // is returned either way.
    QString ledger(const char* name, const char* group, qint64 openingPaise) {
        LedgerAccount account;
        account.companyId = kCo;
        account.name = s(name);
        account.groupCode = s(group);
        account.openingBalance = money::fromPaise(openingPaise);
        const AccountMasterStore::Saved saved = AccountMasterStore::save(*company_.db, account);
        EXPECT_EQ(saved.kind, AccountMasterStore::Saved::Kind::inserted) << name;
        return saved.code;
    }

    // The rent keyed into a journal and saved as the journal screen saves it.
    void payRent() {
        const auto dialogs = std::make_shared<RecordingVoucherDialogs>();
        auto journal = std::make_shared<JournalVoucherScreenState>(company_.sources->sources(), kCo,
                                                                   s("add"), std::nullopt, dialogs);
        // Stays empty until onClose is called, which lets the assertion tell a screen that never
        // closed from one that closed with false.
        std::optional<bool> closed;
        journal->onClose = [&closed](bool result) { closed = result; };
        journal->start();
        const double amount = money::fromPaise(kRentPaise);
        // The tenth of June lies inside each period the tests ask for and before the balance
        // sheet's date of 30 June.
        journal->setVoucherDate(QDate(2025, 6, 10));
        // One debit to the rent and one credit to the bank, both of 45,000.50, so the voucher
        // balances.
        journal->_onGridChanged({{s("D"), rent_, s("Godown Rent"), amount, QString()},
                                 {s("C"), bank_, s("Northbank Current"), amount, QString()}});
        // Blocks until the save has finished while the event loop keeps running, so `closed` can
        // be read right after it.
        QCoro::waitFor(journal->_save());
        // A failure returns from payRent() only and SetUp carries on, but GoogleTest then skips
        // the test body. The message lists what the journal told the user.
        ASSERT_EQ(closed, std::optional<bool>(true))
            << dialogs->messages.join(s("; ")).toStdString();
    }

    OwnCompany company_;
    QString bank_;
    QString rent_;
    QString party_;
    int unitsBefore_ = 0;
};

// Finds the first row whose key, as read by `codeOf`, equals `code`, or gives nullptr. The result
// points into `rows`, so it is good only while that vector lives unchanged.
template <typename Row, typename Code>
const Row* rowOf(const std::vector<Row>& rows, const QString& code, Code codeOf) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return codeOf(r) == code; });
    return it == rows.end() ? nullptr : &*it;
}

}  // namespace

TEST_F(ReportsHanded, TheTrialBalanceAndTheLedgersReadTheBooksTheyAreHanded) {
    TrialBalanceScreenState trial(sources(), kCo);
    trial.setFromDate(QDate(2025, 4, 1));
    trial.setToDate(QDate(2025, 6, 30));
    QCoro::waitFor(trial.load());
    EXPECT_EQ(trial.notice(), QString());
    const auto code = [](const TrialBalanceRow& r) { return r.accountCode; };
    const TrialBalanceRow* rent = rowOf(trial.rows(), rent_, code);
    const TrialBalanceRow* bank = rowOf(trial.rows(), bank_, code);
    ASSERT_NE(rent, nullptr);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(money::toPaise(rent->balance), kRentPaise);  // a debit
    // Balances are signed, with credits negative: the payment leaves the bank at -45,000.50 from
    // an opening of zero.
    EXPECT_EQ(money::toPaise(bank->balance), -kRentPaise);
    const TrialBalancePdfInput print = trial.printInput();
    EXPECT_EQ(print.companyName, s("Shree Ganesh Traders"));
    EXPECT_EQ(print.gstin, s("03ABCDE1234F1Z5"));
    EXPECT_EQ(print.address, s("Punjab-141001"));

    LedgerReportState report(sources(), kCo);
    const std::optional<std::vector<QVariantMap>> ledgers = QCoro::waitFor(report.loadLedgers());
    ASSERT_TRUE(ledgers.has_value());
    const auto named = [](const QVariantMap& l) { return l.value(s("name_en")).toString(); };
    EXPECT_NE(rowOf(*ledgers, s("Godown Rent"), named), nullptr);

    LedgerViewState view(sources(), kCo, rent_, s("Godown Rent"), s("2025-04-01"), s("2025-06-30"),
                         false);
    QCoro::waitFor(view.load());
    EXPECT_EQ(view.notice(), QString());
    // The rent account opened at zero and has the one journal, so there is a single line and the
    // closing balance equals its amount.
    ASSERT_EQ(view.lines().size(), 1u);
    EXPECT_EQ(money::toPaise(view.closingBalance()), kRentPaise);
    const LedgerPdfInput statement = view.printInput();
    EXPECT_EQ(statement.companyName, s("Shree Ganesh Traders"));
    EXPECT_EQ(statement.email, s("bills@ganesh.in"));
}

TEST_F(ReportsHanded, TheFinalAccountsReadTheBooksTheyAreHanded) {
    ProfitLossScreenState profit(sources(), kCo);
    profit.setFromDate(QDate(2025, 4, 1));
    profit.setToDate(QDate(2025, 6, 30));
    QCoro::waitFor(profit.start());
    // Each task is waited for in turn, so view() begins only after start() has finished.
    QCoro::waitFor(profit.view());
    EXPECT_EQ(profit.notice(), QString());
    ASSERT_TRUE(profit.result().has_value());
    EXPECT_EQ(money::toPaise(profit.result()->indirectExpenses.total), kRentPaise);
    // The books hold no income, so the rent of 45,000.50 becomes a loss of the same size.
    EXPECT_EQ(money::toPaise(profit.result()->netProfit), -kRentPaise);
    EXPECT_EQ(profit.printInput().companyName, s("Shree Ganesh Traders"));

    BalanceSheetScreenState sheet(sources(), kCo);
    sheet.setAsOnDate(QDate(2025, 6, 30));
    QCoro::waitFor(sheet.view());
    EXPECT_EQ(sheet.notice(), QString());
    ASSERT_TRUE(sheet.result().has_value());
    // The sheet is given only a closing date, yet must arrive at the same loss as the profit and
    // loss report does for April to June.
    EXPECT_EQ(money::toPaise(sheet.result()->currentYearProfit), -kRentPaise);
    EXPECT_EQ(sheet.printInput().address, s("Punjab-141001"));
}

TEST_F(ReportsHanded, OutstandingAndTheBankReconciliationReadTheBooksTheyAreHanded) {
    OutstandingScreenState outstanding(sources(), kCo, s("GRP_SUNDRY_DEBTORS"), s("2025-06-12"));
    QCoro::waitFor(outstanding.viewReport());
    EXPECT_EQ(outstanding.notice(), QString());
    // Gupta Traders is the one ledger the set-up puts among the debtors, and no voucher touches
    // it, so its balance is still the opening 1,234.56.
    ASSERT_EQ(outstanding.summaryRows().size(), 1u);
    EXPECT_EQ(outstanding.summaryRows().front().accountCode, party_);
    EXPECT_EQ(money::toPaise(outstanding.summaryRows().front().balance), kOpeningPaise);
    EXPECT_EQ(outstanding.printHead().companyName, s("Shree Ganesh Traders"));

    const std::optional<OutstandingBillsArgs> args = outstanding.billsFor(0);
    ASSERT_TRUE(args.has_value());
    // The bills screen is built from the sources the outstanding screen holds and the arguments of
    // its first row, so this also checks that the handed books are passed on.
    OutstandingBillsScreenState bills(outstanding.sources(), *args);
    QCoro::waitFor(bills._load());
    EXPECT_EQ(bills.notice(), QString());
    ASSERT_TRUE(bills.billWise().has_value());
    EXPECT_EQ(bills.printInput().email, s("bills@ganesh.in"));

    BankReconciliationState bank(sources(), kCo);
    QCoro::waitFor(bank.init());
    EXPECT_EQ(bank.notice(), QString());
    // The bank is chosen after init() has finished, and bankCode() must confirm the choice before
    // the report is viewed.
    bank.chooseBank(bank_);
    ASSERT_EQ(bank.bankCode(), std::optional<QString>(bank_));
    bank.setFromDate(QDate(2025, 4, 1));
    bank.setToDate(QDate(2025, 6, 30));
    QCoro::waitFor(bank.viewReport());
    EXPECT_EQ(bank.notice(), QString());
    ASSERT_TRUE(bank.summary().has_value());
    EXPECT_EQ(money::toPaise(bank.summary()->bookBalance), -kRentPaise);
    const BankReconPdfInput print = bank.printInput();
    EXPECT_EQ(money::toPaise(print.summary.bookBalance), -kRentPaise);
    EXPECT_EQ(print.companyName, s("Shree Ganesh Traders"));
}

TEST_F(ReportsHanded, TheTaxReportsReadAndRecordInWhatTheyAreHanded) {
    Gstr1SummaryScreenState gst(sources(), kCo, s("2025-06-01"), s("2025-06-30"));
    QCoro::waitFor(gst.load());
    EXPECT_EQ(gst.loadError(), std::nullopt);
    EXPECT_TRUE(gst.summary().has_value());
    EXPECT_EQ(gst.companyName(), s("Shree Ganesh Traders"));
    EXPECT_EQ(gst.addressLine(), s("Punjab-141001"));
    // The portal file, once saved, is recorded in the preferences it was handed.
    QStringList saved;
    // Takes the place of writing a file: it notes the suggested name and returns a path, which
    // tells the state that the save succeeded. It is set before generateJson() runs.
    gst.setSaver([&saved](QByteArray, QString name) -> QCoro::Task<std::optional<QString>> {
        saved << name;
        co_return s("Download/Orvanta/") + name;
    });
    QCoro::waitFor(gst.generateJson());
    // The name is built from the GSTIN and the return period, month before year: June 2025 gives
    // 062025.
    EXPECT_EQ(saved, QStringList{s("03ABCDE1234F1Z5_GSTR1_062025.json")});
    const std::optional<LastGstr1Json> recorded =
        LastGstr1JsonPrefs::read(company_.sources->prefs, kCo);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(recorded->month, s("062025"));
    // This is the day on the fixed clock, not the end of the return period.
    EXPECT_EQ(recorded->date, s("2025-06-12"));

    TdsReportScreenState tds(sources(), kCo);
    QCoro::waitFor(tds.open());
    EXPECT_EQ(tds.companyName(), s("Shree Ganesh Traders"));
    EXPECT_FALSE(tds.accounts().empty());
    // The test picks no account itself, so open() must have selected one from the list it loaded.
    EXPECT_TRUE(tds.selectedAccount().has_value());
}
