// The keyboard at the two ends of a page's life, in the program's real window under a window
// manager: the first page of a fresh start takes the keys without a click, and a voucher opened
// from a statement's line gives the keys back to the statement, which reads its figures again
// only when the voucher changed something.
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "reports/ledger/ledger_report_screen.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/security/company_security_service.h"
#include "screens/shell/desktop_terms_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "vouchers/common/voucher_hotkeys.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

class StartAndReturnKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// A fresh start: the window comes up active by itself and the terms text has the keys, so
// PageDown reads on; Tab goes to the tick box, Space ticks it and Tab reaches Next.
TEST_F(StartAndReturnKeys, TheTermsPageOfAFreshStartTakesTheKeysInItsText) {
    h_ = std::make_unique<HomeShellHarness>(HomeShellHarness::FirstStart{});
    DesktopTermsScreen* terms = nullptr;
    h_->run({
        {"", "termsText",
         [&] {
             terms = h_->app().findChild<DesktopTermsScreen*>();
             ASSERT_NE(terms, nullptr);
             EXPECT_EQ(QApplication::activeWindow(), &h_->app());
             EXPECT_EQ(terms->termsView()->verticalScrollBar()->value(), 0);
             ASSERT_GT(terms->termsView()->verticalScrollBar()->maximum(), 0)
                 << "the text is longer than its box";
         }},
        {"PgDown", "termsText",
         [&] { EXPECT_GT(terms->termsView()->verticalScrollBar()->value(), 0); }},
        {"Tab", "termsTickBox"},
        {"Space", "termsTickBox", [&] { EXPECT_TRUE(terms->nextButton()->isEnabled()); }},
        {"Tab", "termsNextButton"},
    });
}

// The cash statement far down its lines: a receipt opened with Enter and closed with Esc gives
// back the same statement, not read again, at the same line and scroll; one cancelled with
// Ctrl+X gives back the statement read again without it, the keys still on its lines. The
// shell's own keys from a voucher still go by the welcome root.
TEST_F(StartAndReturnKeys, AVoucherOpenedFromAStatementReturnsToItReadAgainAfterAChange) {
    company_ = std::make_unique<DashboardCompany>();
    Books& books = company_->books();
    const int receipts = 40;
    for (int i = 0; i < receipts; ++i)
        books.payment({.type = s("RECEIPT"),
                       .no = s("R/") + QString::number(i + 1),
                       .date = QDate(2025, 4, 1).addDays(i).toString(Qt::ISODate),
                       .party = s("ACC_ASHA"),
                       .total = 100});
    company_->db().execute(s("INSERT OR REPLACE INTO companies (id, name) VALUES (?, ?)"),
                           {company_->id(), s("Shree Traders")});
    ASSERT_TRUE(QCoro::waitFor(
        CompanySecurityService::save(*test::processSources().books, company_->id(), s("Ram"),
                                     s("ab"), CompanyCredentials::Saving::firstSetUp)));
    VoucherHotkeys::copied().reset();
    h_ = std::make_unique<HomeShellHarness>();
    h_->openCompany(company_->id(), s("Shree Traders"));

    LedgerViewScreen* statement = nullptr;
    const LedgerRow* loadedLines = nullptr;
    int scrolled = -1;
    const auto closing = [&] {
        auto* l = statement->findChild<QLabel*>(s("ledgerClosing"));
        return l ? l->text() : s("(none)");
    };
    const auto scroll = [&] { return statement->linesView()->verticalScrollBar()->value(); };
    std::vector<HomeShellHarness::Step> steps = {
        {"Alt+L", "ledgerAccountBox"},
        {"Return", "ledgerSearch"},
        {"\"cash\"", "ledgerSearch"},
        {"Return", "ledgerAccountBox"},
        {"Tab*ledgerView", "ledgerView"},
        {"Return", "ledgerLines",
         [&] {
             statement = top<LedgerViewScreen>();
             ASSERT_NE(statement, nullptr);
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !statement->state().loading(); }));
             ASSERT_EQ(statement->state().lines().size(), std::size_t(receipts));
             EXPECT_EQ(closing(), s("Closing Bal. = Rs. 4,000.00 Dr"));
         }},
    };
    for (int i = 0; i < 34; ++i) steps.push_back({"Down", "ledgerLines"});
    steps.push_back({"", "ledgerLines", [&] {
                         ASSERT_EQ(statement->state().selection(), 34);
                         scrolled = scroll();
                         ASSERT_GT(scrolled, 0) << "the statement scrolled to its line";
                         loadedLines = statement->state().lines().data();
                     }});
    const std::vector<HomeShellHarness::Step> back = {
        {"Return", "QScrollArea",
         [&] { EXPECT_EQ(h_->topPage()->objectName(), s("receiptScreen")); }},
        {"Esc", "ledgerLines",
         [&] {
             EXPECT_EQ(top<LedgerViewScreen>(), statement);
             EXPECT_EQ(statement->state().lines().data(), loadedLines) << "not read again";
             EXPECT_EQ(statement->state().selection(), 34);
             EXPECT_EQ(scroll(), scrolled);
         }},
        // The viewed receipt cancelled with the company's password.
        {"Return", "QScrollArea"},
        {"Ctrl+X", "QLineEdit"},
        {"\"ab\"", "QLineEdit"},
        {"Return", "ledgerLines",
         [&] {
             EXPECT_EQ(top<LedgerViewScreen>(), statement);
             ASSERT_TRUE(HomeShellHarness::waitFor([&] {
                 return !statement->state().loading() &&
                        statement->state().lines().size() == std::size_t(receipts - 1);
             })) << "the statement was not read again";
             EXPECT_EQ(closing(), s("Closing Bal. = Rs. 3,900.00 Dr"));
             EXPECT_EQ(statement->state().selection(), 34);
         }},
        {"Down", "ledgerLines", [&] { EXPECT_EQ(statement->state().selection(), 35); }},
        // A shell key from a voucher: the content area goes back to the welcome root first.
        {"Return", "QScrollArea"},
        {"Alt+T", "tbView",
         [&] {
             EXPECT_NE(top<TrialBalanceScreen>(), nullptr);
             EXPECT_EQ(h_->depth(), 2);
         }},
    };
    steps.insert(steps.end(), back.begin(), back.end());
    h_->run(steps);
    EXPECT_EQ(company_->db()
                  .scalar(s("SELECT COUNT(*) FROM payment_voucher_master WHERE is_cancelled = 1"))
                  ->toLongLong(),
              1);
}
