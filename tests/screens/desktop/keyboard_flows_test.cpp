// The keyboard in the program's real window: the home shell with its key pass and the
// application's event filters, under a window manager, keys pressed wherever the focus is. Each
// flow is a table of steps: the keys, where the focus is afterwards, and what is stored.
#include <gtest/gtest.h>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <cstdlib>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

#include "documents/invoice_pdf_generator.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/outstanding_books.h"
#include "fakes/qstring_print.h"
#include "fakes/report_table_cells.h"
#include "fakes/utf8_text.h"
#include "navigation/placeholder_screen.h"
#include "reports/balancesheet/balance_sheet_screen.h"
#include "reports/bankrec/bank_recon_books.h"
#include "reports/bankrec/bank_recon_drill_down_screen.h"
#include "reports/bankrec/bank_reconciliation_screen.h"
#include "reports/ledger/ledger_report_screen.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/outstanding/outstanding_bills_screen.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/profitloss/pl_group_drill_down_screen.h"
#include "reports/profitloss/profit_loss_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/account/add_account_state.h"
#include "services/cloud/drive_sync_service.h"
#include "services/prefs/preference_store.h"
#include "services/tax/tds/company_tds_helper.h"
#include "utils/money.h"
#include "vouchers/bank/bank_voucher_screen.h"
#include "vouchers/bank/payment_screen_dialogs.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/journal/dc_voucher_screen.h"
#include "vouchers/purchase/purchase_screen.h"
#include "vouchers/purchase/purchase_state.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

class KeyboardFlows : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        isGstApplicableNotifier().setValue(false);
        for (const auto& [name, unit, price] :
             {std::tuple{"Rice", "KGS", 50.0}, std::tuple{"Rice Bran", "KGS", 20.0},
              std::tuple{"Sugar", "KGS", 44.0}})
            company_->db().execute(
                s("INSERT INTO items (company_id, item_name, unit, purchase_price, "
                  "selling_price) VALUES (?, ?, ?, ?, ?)"),
                {company_->id(), s(name), s(unit), price, price + 5});
        VoucherHotkeys::copied().reset();
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), s("Shree Traders"));
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }
    qint64 count(const char* sql) { return company_->db().scalar(s(sql))->toLongLong(); }
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// Pages opened by the shell's keys take the focus in their first field, and closing one gives
// the focus back to the shell, whose keys then work at once.
TEST_F(KeyboardFlows, PagesFocusTheirFirstFieldAndClosingOneGivesTheShellTheKeys) {
    ASSERT_EQ(HomeShellHarness::focusName(), s("dsk_nav_company"));
    h_->run({
        {"Alt+F2", "itemName", [&] { EXPECT_EQ(h_->depth(), 2); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
        {"Alt+F1", "nameField"},
        {"Esc", "dsk_nav_company"},
        {"Ctrl+F9", "purchaseDate", [&] { EXPECT_NE(top<PurchaseScreen>(), nullptr); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
        {"Ctrl+F2", "itemName"},
    });
}

// A purchase bill entered with the keys alone: the supplier chosen from its list with Down and
// Enter, the item picked in the grid, F2 saves, and the shell's keys work after the bill closes.
TEST_F(KeyboardFlows, APurchaseBillIsEnteredAndSavedWithTheKeysAlone) {
    auto state = [&]() -> const PurchaseScreenState& { return top<PurchaseScreen>()->state(); };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        // Tab leaves the date in one press (the arrow keys move between its parts).
        {"Tab", "purchaseBillNo"},
        {"\"B-7\"", "purchaseBillNo"},
        {"Tab", "purchaseSupplier"},
        {"\"bal\"", "purchaseSupplier"},
        {"Down", "purchaseSupplier"},
        {"Return", "purchaseSupplier",
         [&] { EXPECT_EQ(state().supplier()._partyAccountCode, s("ACC_BALAJI")); }},
        {"Tab", "gridItem0"},
        {"\"ri\"", "gridItem0"},
        {"Return", "gridQty0"},
        {"\"2\"", "gridQty0"},
        {"Return", "gridUnit0"},
        {"Return", "gridRate0", [&] { EXPECT_EQ(state().lines()._items.size(), 1u); }},
        {"F2", "purchaseDate",
         [&] {
             EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'PURCHASE'"),
                       1);
             EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_item_entries WHERE item_name = 'Rice' "
                             "AND quantity = 2 AND rate = 50"),
                       1);
         }},
        {"Esc", "dsk_nav_company"},
        {"Alt+F2", "itemName"},
    });
}

// The grid's own keys act in the grid, also those the bill screen binds: F3 and Ctrl+F2 in an
// item cell create an item named as typed (not a party), and closing the item master gives the
// focus back to the cell.
TEST_F(KeyboardFlows, TheItemGridsKeysStayInTheGrid) {
    auto itemName = [&]() {
        auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name ? name->text() : QString();
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab", "purchaseBillNo"},
        {"Tab", "purchaseSupplier"},
        {"Tab", "gridItem0"},
        {"\"basmati\"", "gridItem0"},
        {"F3", "itemName", [&] { EXPECT_EQ(itemName(), s("basmati")); }},
        {"Esc", "gridItem0", [&] { EXPECT_NE(top<PurchaseScreen>(), nullptr); }},
        {"Ctrl+F2", "itemName", [&] { EXPECT_EQ(itemName(), s("basmati")); }},
        {"Esc", "gridItem0"},
        // Outside the grid the bill's own F3 adds a party.
        {"Shift+Tab", "purchaseSupplier"},
        {"F3", "nameField"},
        {"Esc", "purchaseSupplier"},
    });
}

// A cell of the item grid reached by Enter or Tab has its text selected, so that what is typed
// replaces it, as in a spreadsheet; a click puts the cursor in the text.
TEST_F(KeyboardFlows, TypingIntoAGridCellReachedByEnterOrTabReplacesItsText) {
    auto text = [&]() {
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return cell ? cell->text() : QString();
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab*purchaseSupplier", "purchaseSupplier"},
        {"\"bal\"", "purchaseSupplier"},
        {"Down", "purchaseSupplier"},
        {"Return", "purchaseSupplier"},
        {"Tab", "gridItem0"},
        {"\"ri\"", "gridItem0"},
        {"Return", "gridQty0"},
        {"\"2\"", "gridQty0"},
        {"Return", "gridUnit0"},
        // The rate comes from the item's purchase price.
        {"Return", "gridRate0", [&] { EXPECT_EQ(text(), s("50")); }},
        {"\"10.333\"", "gridRate0", [&] { EXPECT_EQ(text(), s("10.333")); }},
        {"Shift+Tab", "gridUnit0"},
        {"\"KGS\"", "gridUnit0", [&] { EXPECT_EQ(text(), s("KGS")); }},
        {"Tab", "gridRate0"},
        {"\"12\"", "gridRate0", [&] { EXPECT_EQ(text(), s("12")); }},
    });
    auto* rate = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(rate, nullptr);
    h_->press("Shift+Tab");
    QTest::mouseClick(rate, Qt::LeftButton, Qt::NoModifier, rate->rect().center());
    HomeShellHarness::settle();
    EXPECT_FALSE(rate->hasSelectedText());
    h_->run({
        {"End", "gridRate0"},
        {"\"5\"", "gridRate0", [&] { EXPECT_EQ(text(), s("125")); }},
    });
}

// Tab goes down the page of a payment, a receipt, a journal and a contra: the header's fields,
// then every cell of the grid row by row, then the narration, then Save.
TEST_F(KeyboardFlows, TabGoesFromTheHeaderThroughTheGridToTheNarrationAndSave) {
    using DcCell = DesktopDcGridState::Cell;
    struct Voucher {
        const char* key;
        const char* narration;
        const char* save;
    };
    for (const Voucher& v : {Voucher{"Ctrl+F5", "narration", "voucherSave"},
                             Voucher{"Ctrl+F6", "narration", "voucherSave"},
                             Voucher{"Ctrl+F7", "journalNarration", "voucherAction"},
                             Voucher{"Ctrl+N", "contraNarration", "voucherAction"}}) {
        SCOPED_TRACE(v.key);
        ASSERT_TRUE(h_->press(v.key));
        DesktopDcGrid* grid = nullptr;
        ASSERT_TRUE(HomeShellHarness::waitFor([&] {
            if (auto* bank = dynamic_cast<BankVoucherScreen*>(h_->topPage())) grid = bank->grid();
            if (auto* dc = dynamic_cast<DcVoucherScreen*>(h_->topPage())) grid = dc->grid();
            return grid && grid->isVisible() && QApplication::focusWidget() &&
                   h_->topPage()->isAncestorOf(QApplication::focusWidget());
        }));
        HomeShellHarness::settle(200);
        // The header's fields come first: the page opens in one of them.
        ASSERT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
        std::vector<QWidget*> cells;  // the grid's cells in the order Tab reaches them
        for (int i = 0; i < 120 && HomeShellHarness::focusName() != s(v.narration); ++i) {
            ASSERT_TRUE(h_->press("Tab"));
            QWidget* f = QApplication::focusWidget();
            if (grid->isAncestorOf(f)) {
                cells.push_back(f);
            } else {
                // Nothing outside the grid comes between its cells.
                EXPECT_TRUE(cells.empty() || int(cells.size()) == 4 * grid->state().rowCount())
                    << "after " << cells.size() << " cells: "
                    << HomeShellHarness::describe(f).toStdString();
            }
        }
        ASSERT_EQ(HomeShellHarness::focusName(), s(v.narration));
        std::vector<QWidget*> rowByRow;
        for (int r = 0; r < grid->state().rowCount(); ++r)
            for (DcCell c : {DcCell::side, DcCell::account, DcCell::amount, DcCell::narration})
                rowByRow.push_back(grid->cell(r, c));
        EXPECT_EQ(cells.size(), rowByRow.size()) << "grid cells reached before the narration";
        EXPECT_TRUE(cells == rowByRow) << "the grid's cells in row order";
        // Save is the next stop; a journal's and a contra's is disabled until they balance.
        QWidget* next = QApplication::focusWidget()->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
        EXPECT_EQ(next->objectName(), s(v.save));
        if (next->isEnabled()) h_->run({{"Tab", v.save}});
        h_->shell()->content()->popToFirst();
        HomeShellHarness::settle();
    }
}

// Page Up and Page Down with the focus in a field of the bill open the previous and the next
// bill (a field inside the page's scroll area does not swallow them).
TEST_F(KeyboardFlows, PageUpInAFieldOfTheBillOpensTheLastSavedBill) {
    const qint64 saved = company_->bill("PURCHASE", "P-1", "2026-03-02", 500, 0, "ACC_BALAJI");
    auto shownId = [&]() {
        auto* screen = top<PurchaseScreen>();
        return screen && screen->state().voucherId ? *screen->state().voucherId : qint64(-1);
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab", "purchaseBillNo"},
        {"PgUp", "purchaseDate",
         [&] {
             EXPECT_EQ(h_->depth(), 3) << "the saved bill opens over the new one";
             EXPECT_EQ(shownId(), saved);
         }},
        {"Esc", "purchaseBillNo", [&] { EXPECT_EQ(shownId(), -1); }},
        {"PgDown", "purchaseBillNo",
         [&] {
             EXPECT_EQ(h_->depth(), 2);
             EXPECT_EQ(NoticeBar::of(h_->topPage())->shownText(),
                       s("No more vouchers on this side"));
         }},
    });
}

// Enter presses a dialog's affirmative button and Esc cancels; every dialog that closes gives the
// focus back to the control it was opened from, and the page that closes after "Save Account"
// gives it back to the bill's field.
TEST_F(KeyboardFlows, EnterConfirmsTheDialogsOfTheAccountMasterAndTheFocusComesBack) {
    auto bills = [&]() -> std::size_t {
        auto* screen = dynamic_cast<AddAccountScreen*>(h_->topPage());
        return screen ? screen->state()._openingBills.size() : 99;
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab*purchaseSupplier", "purchaseSupplier"},
        {"\"bal\"", "purchaseSupplier"},
        {"Down", "purchaseSupplier"},
        {"Return", "purchaseSupplier"},
        {"Alt+M", "nameField", [&] { EXPECT_NE(top<AddAccountScreen>(), nullptr); }},
        {"Tab*openingField", "openingField"},
        {"\"500\"", "openingField"},
        {"Tab*billBreakdownRow", "billBreakdownRow"},
        {"Space", "addBillButton"},
        {"Space", "billRefField"},
        {"\"INV-1\"", "billRefField"},
        {"Tab*billAmountField", "billAmountField"},
        {"\"500\"", "billAmountField"},
        {"Return", "addBillButton", [&] { EXPECT_EQ(bills(), 0u) << "kept in the dialog"; }},
        {"Space", "billRefField"},
        {"Esc", "addBillButton"},
        {"Tab*billSave", "billSave"},
        {"Return", "billBreakdownRow", [&] { EXPECT_EQ(bills(), 1u); }},
        {"Tab*saveAccountButton", "saveAccountButton"},
        // A supplier needs a PAN and a PIN code: the first of them in the page takes the keys.
        {"Return", "panField"},
        {"\"AAAPB1234C\"", "panField"},
        {"Tab*pincodeField", "pincodeField"},
        {"\"110001\"", "pincodeField"},
        {"Tab*saveAccountButton", "saveAccountButton"},
        {"Return", "purchaseSupplier",
         [&] {
             EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bills WHERE bill_ref = 'INV-1'"),
                       1);
         }},
        {"Alt+F1", "nameField"},
    });
}

// The voucher dialogs answer Enter with their affirmative button: a bill dated outside the
// active year asks to switch the year; Esc keeps the bill on screen unsaved with the focus back
// in its field, Enter switches the year and saves.
TEST_F(KeyboardFlows, EnterInTheYearQuestionSwitchesTheYearAndSavesEscKeepsTheBill) {
    company_->books().year(2024, true);
    auto purchases = [&] {
        return count("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'PURCHASE'");
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab*purchaseBillNo", "purchaseBillNo"},
        {"\"B-9\"", "purchaseBillNo"},
        {"Tab", "purchaseSupplier"},
        {"\"bal\"", "purchaseSupplier"},
        {"Down", "purchaseSupplier"},
        {"Return", "purchaseSupplier"},
        {"Tab", "gridItem0"},
        {"\"ri\"", "gridItem0"},
        {"Return", "gridQty0"},
        {"\"1\"", "gridQty0"},
        {"Return", "gridUnit0"},
        {"Return", "gridRate0"},
        {"F2", "raised"},
        {"Esc", "gridRate0", [&] { EXPECT_EQ(purchases(), 0); }},
        {"F2", "raised"},
        // Switching closes the year before: its summary has one button, OK.
        {"Return", "ok"},
        {"Return", "purchaseDate", [&] { EXPECT_EQ(purchases(), 1); }},
    });
}

// The TDS report, opened from the Reports menu of a company with a TAN: the account box has the
// keys, Tab walks account, From, To, View Ledger and Generate Excel, Enter on View Ledger opens
// the ledger and Esc from it gives the button back its focus, Ctrl+Tab and Ctrl+Shift+Tab switch
// the tabs from a button (each tab keeps its own focus), and Esc gives the shell its keys back.
TEST_F(KeyboardFlows, TheTdsReportIsWalkedWithTabAndClosedWithEsc) {
    PreferenceStore::instance().setString(company_->id() + s("_tan"), s("DELA12345B"));
    CompanyTdsHelper::refreshNotifier();
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::reports), Qt::LeftButton);
    auto tab = [&] {
        auto* screen = top<TdsReportScreen>();
        return screen ? screen->findChild<QTabWidget*>(s("tdsTabs"))->currentIndex() : -1;
    };
    // Ledger, Outstanding, Bank Reconciliation, Trial Balance, Profit & Loss, Balance Sheet, TDS.
    std::vector<Step> steps{{"", "DesktopFlyoutMenu_3"}};
    for (int i = 0; i < 6; ++i) steps.push_back({"Down", "DesktopFlyoutMenu_3"});
    const std::vector<Step> report{
        {"Return", "tdsAccount",
         [&] {
             ASSERT_NE(top<TdsReportScreen>(), nullptr);
             for (int i = 0; i < 300 && top<TdsReportScreen>()->state().loading(); ++i)
                 QTest::qWait(10);
             EXPECT_EQ(tab(), 0);
         }},
        {"Tab", "tdsFrom"},
        {"Tab", "tdsTo"},
        {"Tab", "tdsViewLedger"},
        {"Return", "ledgerLines", [&] { EXPECT_EQ(h_->depth(), 3); }},
        {"Esc", "tdsViewLedger", [&] { EXPECT_EQ(h_->depth(), 2); }},
        {"Tab", "tdsLedgerExport"},
        {"Ctrl+Tab", "tdsChipQ1", [&] { EXPECT_EQ(tab(), 1); }},
        {"Ctrl+Shift+Tab", "tdsLedgerExport", [&] { EXPECT_EQ(tab(), 0); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
        {"Alt+F2", "itemName"},
    };
    steps.insert(steps.end(), report.begin(), report.end());
    h_->run(steps);
}

// The company set-up, opened from the Company menu: its first field has the keys; a save that a
// stray MSME value refuses scrolls to that field and focuses it; Tab leaves the terms box
// without typing a tab into the terms.
TEST_F(KeyboardFlows, CompanySetUpFocusesItsFirstFieldThenTheFieldInErrorAndTabLeavesTheTerms) {
    PreferenceStore& prefs = PreferenceStore::instance();
    const QString id = company_->id();
    for (const auto& [key, value] :
         {std::pair{"_street", "12 Mall Road"}, std::pair{"_pincode", "110001"},
          std::pair{"_state", "Delhi"}, std::pair{"_mobile", "9876543210"}, std::pair{"_pan", "AAAPB1234C"},
          std::pair{"_msme", "UDYAM-DL-0"}, std::pair{"_bill_terms", "1. Goods once sold"}})
        prefs.setString(id + s(key), s(value));
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::company), Qt::LeftButton);
    auto visibleInScroll = [&](const char* name) {
        auto* field = h_->topPage()->findChild<QWidget*>(s(name));
        auto* viewport = h_->topPage()->findChild<QScrollArea*>(s("setupScroll"))->viewport();
        const QRect r(field->mapTo(viewport, QPoint(0, 0)), field->size());
        return viewport->rect().contains(r);
    };
    auto terms = [&] {
        return h_->topPage()->findChild<QPlainTextEdit*>(s("termsField"))->toPlainText();
    };
    h_->run({
        {"", "DesktopFlyoutMenu_0"},
        {"Down", "DesktopFlyoutMenu_0"},
        {"Return", "gstinField", [&] { EXPECT_FALSE(visibleInScroll("msmeField")); }},
        {"Tab*saveButton", "saveButton"},
        {"Space", "msmeField", [&] { EXPECT_TRUE(visibleInScroll("msmeField")); }},
        {"Tab*termsField", "termsField"},
        {"Tab", "yearPicker", [&] { EXPECT_EQ(terms(), s("1. Goods once sold")); }},
    });
}

// A valid PAN typed into the set-up asks for the authorised signatory; when the prompt closes,
// the keys go on in the field after the PAN, and what is typed there is kept.
TEST_F(KeyboardFlows, TheSignatoryPromptAfterThePanGivesTheKeysToTheNextField) {
    h_->shell()->content()->pushNamed(s("/setup"), company_->id());
    ASSERT_NE(dynamic_cast<QWidget*>(h_->topPage()), nullptr);
    auto text = [] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field ? field->text() : QString();
    };
    h_->run({{"Tab*panField", "panField"}});
    ASSERT_TRUE(h_->press("\"ABCPT1234K\""));
    ASSERT_TRUE(HomeShellHarness::waitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == s("signatoryDialog") &&
               modal->isAncestorOf(QApplication::focusWidget());
    }));
    h_->run({
        {"Esc", "tanField"},
        {"\"LDHA1\"", "tanField", [&] { EXPECT_EQ(text(), s("LDHA1")); }},
        {"Shift+Tab", "panField", [&] { EXPECT_EQ(text(), s("ABCPT1234K")); }},
    });
}

// A valid TAN typed into the set-up asks how TDS is managed; once it is answered by Enter the
// keys go on in the street address, the field after the TAN, and what is typed there is kept.
// The question opened again from the pencil gives the keys back to the pencil.
TEST_F(KeyboardFlows, TheTdsModeQuestionAfterTheTanGivesTheKeysToTheNextField) {
    h_->shell()->content()->pushNamed(s("/setup"), company_->id());
    ASSERT_NE(dynamic_cast<QWidget*>(h_->topPage()), nullptr);
    QLineEdit* street = h_->topPage()->findChild<CustomRequiredField*>(s("streetField"))->lineEdit();
    auto askedWithTheKeys = [] {
        return HomeShellHarness::waitFor([] {
            const QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->objectName() == s("tdsModeDialog") &&
                   modal->isAncestorOf(QApplication::focusWidget());
        });
    };
    h_->run({{"Tab*tanField", "tanField"}});
    ASSERT_TRUE(h_->press("\"LDHS12345A\""));
    ASSERT_TRUE(askedWithTheKeys());
    h_->run({
        {"Return", "QLineEdit", [&] { EXPECT_EQ(QApplication::focusWidget(), street); }},
        {"\"12 Mall Road\"", "QLineEdit", [&] { EXPECT_EQ(street->text(), s("12 Mall Road")); }},
        {"Shift+Tab", "tanEditButton"},
        {"Space", "tds_MANUAL"},
        {"Esc", "tanEditButton"},
    });
}

// Every control that Tab stops on draws its focus: its picture with the focus differs from its
// picture once Tab has moved on. A text field's own picture shows its focus by the text cursor,
// which blinks: on a busy machine the picture could be taken in the cursor's dark half, so the
// cursor is held steady while the pictures are taken.
TEST_F(KeyboardFlows, EveryControlTabStopsOnDrawsItsFocus) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto steadyUntilTheEnd =
        qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    auto companySetUp = [&] {
        QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::company),
                          Qt::LeftButton);
        HomeShellHarness::settle(100);
        return h_->press("Down") && h_->press("Return");
    };
    const std::vector<std::pair<const char*, std::function<bool()>>> pages{
        {"purchase bill", [&] { return h_->press("Ctrl+F9"); }},
        {"sale bill", [&] { return h_->press("Ctrl+F8"); }},
        {"item master", [&] { return h_->press("Alt+F2"); }},
        {"account master", [&] { return h_->press("Alt+F1"); }},
        {"company set-up", companySetUp},
    };
    for (const auto& [name, open] : pages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open());
        ASSERT_TRUE(HomeShellHarness::waitFor([&] { return h_->depth() == 2; }));
        HomeShellHarness::settle(200);
        QWidget* page = h_->topPage();
        QSet<QWidget*> seen;
        QStringList order;
        for (int stop = 0; stop < 80; ++stop) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused || !page->isAncestorOf(focused) || seen.contains(focused)) break;
            seen.insert(focused);
            order << HomeShellHarness::focusName();
            const QImage withFocus = focused->grab().toImage();
            // Tab steps through the sections of a date before it leaves the field.
            for (int i = 0; i < 4 && QApplication::focusWidget() == focused; ++i)
                ASSERT_TRUE(h_->press("Tab"));
            EXPECT_NE(focused->grab().toImage(), withFocus)
                << HomeShellHarness::describe(focused).toStdString() << " shows no focus";
        }
        EXPECT_GE(seen.size(), 3);
        // The item grid comes where the page shows it: after the party, before the charges.
        if (order.contains(s("gridItem0"))) {
            const auto at = [&](const char* a, const char* b) {
                return order.contains(s(a)) ? order.indexOf(s(a)) : order.indexOf(s(b));
            };
            EXPECT_LT(at("purchaseSupplier", "salePartyName"), order.indexOf(s("gridItem0")));
            EXPECT_LT(order.indexOf(s("gridRate9")), at("purchaseAddCharge", "saleAddCharge"))
                << order.join(s(" ")).toStdString();
        }
        ASSERT_TRUE(h_->press("Esc"));
        ASSERT_TRUE(HomeShellHarness::waitFor([&] { return h_->depth() == 1; }));
    }
}

// A page that closes itself after its work gives the shell the keys: a sale bill saved with F2
// closes and Ctrl+F8 opens the next; an account saved with "Done" closes and Alt+F opens the
// Control Panel menu.
TEST_F(KeyboardFlows, AfterASavedBillOrAccountClosesTheShellsKeysWorkAtOnce) {
    std::vector<InvoicePrintRecord> printed;
    InvoicePdfGenerator::setSink([&](const InvoicePrintRecord& r) { printed.push_back(r); });
    h_->run({
        {"Ctrl+F8", "salePartyName"},
        {"\"ash\"", "salePartyName"},
        {"Down", "salePartyName"},
        {"Return", "salePartyName"},
        {"Tab*gridItem0", "gridItem0"},
        {"\"su\"", "gridItem0"},
        {"Return", "gridQty0"},
        {"\"3\"", "gridQty0"},
        {"Return", "gridUnit0"},
        {"Return", "gridRate0"},
        {"F2", "dsk_nav_company",
         [&] {
             EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'SALE' AND "
                             "account_code = 'ACC_ASHA'"),
                       1);
             EXPECT_EQ(printed.size(), 1u);
             EXPECT_EQ(h_->depth(), 1);
         }},
        {"Ctrl+F8", "salePartyName"},
        {"Esc", "dsk_nav_company"},
        {"Alt+F1", "nameField"},
        {"\"Cartage Inward\"", "nameField"},
        {"Tab*groupField", "groupField"},
        {"\"indirect/admn\"", "groupField"},
        {"Return", "groupField"},
        {"Tab*saveAccountButton", "saveAccountButton"},
        {"Return", "accountSavedDone"},
        {"Return", "dsk_nav_company",
         [&] {
             EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Cartage Inward'"), 1);
         }},
        {"Alt+F", "DesktopFlyoutMenu_1"},
    });
    InvoicePdfGenerator::setSink({});
}

// The dialogs after a save draw the button Enter presses, and only that one, as the default:
// filled where the others stand on white, and Tab moves the drawing with the keys. "Add Another"
// reached by Tab and pressed by Enter keeps the account page open for the next account; the
// voucher's dialog answers the "Done" that has the keys.
TEST_F(KeyboardFlows, TheSavedDialogsDrawTheButtonEnterPressesAndEnterPressesIt) {
    const auto drawnAsEnterTarget = [] {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->isDefault());
        // A button's ground, inside its border and beside its text.
        const auto ground = [](QPushButton* b) {
            return b->grab().toImage().pixelColor(9, b->height() / 2);
        };
        const QColor target = ground(focused);
        for (QPushButton* other : focused->window()->findChildren<QPushButton*>()) {
            if (other == focused || !other->isVisible()) continue;
            EXPECT_FALSE(other->isDefault()) << other->objectName().toStdString();
            const QColor g = ground(other);
            const int apart = std::abs(g.red() - target.red()) +
                              std::abs(g.green() - target.green()) +
                              std::abs(g.blue() - target.blue());
            EXPECT_GT(apart, 300) << other->objectName().toStdString() << " drawn "
                                  << g.name().toStdString() << " beside "
                                  << target.name().toStdString();
        }
    };
    h_->run({
        {"Alt+F1", "nameField"},
        {"\"Cartage Outward\"", "nameField"},
        {"Tab*groupField", "groupField"},
        {"\"indirect/admn\"", "groupField"},
        {"Return", "groupField"},
        {"Tab*saveAccountButton", "saveAccountButton"},
        {"Return", "accountSavedDone", drawnAsEnterTarget},
        {"Tab", "accountSavedAddAnother", drawnAsEnterTarget},
        {"Return", "nameField",
         [&] {
             EXPECT_NE(top<AddAccountScreen>(), nullptr) << "the page stays for the next account";
             EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Cartage Outward'"), 1);
         }},
    });
    if (HasFailure()) return;
    h_->shell()->content()->popToFirst();
    HomeShellHarness::settle();
    const QString before = HomeShellHarness::focusName();
    QCoro::Task<QString> asked = PaymentScreenDialogs::askNextStep(h_->topPage(), false, true);
    h_->run({
        {"", "nextAddNew", drawnAsEnterTarget},
        {"Shift+Tab", "nextPrint", drawnAsEnterTarget},
        {"Shift+Tab", "nextDone", drawnAsEnterTarget},
        {"Return", before.toStdString()},
    });
    ASSERT_TRUE(asked.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(asked)), s("done"));
}

// "Add Another" gives a fresh form: the Group field is empty, and what is typed next is all
// it holds.
TEST_F(KeyboardFlows, AddAnotherStartsTheGroupFieldEmpty) {
    const auto groupText = [&] {
        auto* page = top<AddAccountScreen>();
        return page ? page->findChild<QLineEdit*>(s("groupField"))->text() : s("(no page)");
    };
    h_->run({
        {"Alt+F1", "nameField"},
        {"\"Cartage Outward\"", "nameField"},
        {"Tab*groupField", "groupField"},
        {"\"indirect/admn\"", "groupField"},
        {"Return", "groupField", [&] { EXPECT_FALSE(groupText().isEmpty()); }},
        {"Tab*saveAccountButton", "saveAccountButton"},
        {"Return", "accountSavedDone"},
        {"Tab", "accountSavedAddAnother"},
        {"Return", "nameField", [&] { EXPECT_EQ(groupText(), QString()); }},
        {"\"Cartage Inward\"", "nameField"},
        {"Tab*groupField", "groupField"},
        {"\"sundry cred\"", "groupField", [&] { EXPECT_EQ(groupText(), s("sundry cred")); }},
    });
}

// A charge row's account is chosen from its list with the keys: Add Charge puts the keys in the
// new row's account field, Down and Enter choose, Tab goes on to its amount.
TEST_F(KeyboardFlows, AChargeAccountIsChosenFromItsListWithTheKeys) {
    auto charge = [&]() -> std::optional<QString> {
        const auto& rows = top<PurchaseScreen>()->state().charges()._extraChargeRows;
        return rows.empty() ? std::nullopt : rows.front().account;
    };
    h_->run({
        {"Ctrl+F9", "purchaseDate"},
        {"Tab*purchaseAddCharge", "purchaseAddCharge"},
        {"Space", "chargeAccount"},
        {"\"freight\"", "chargeAccount"},
        {"Down", "chargeAccount"},
        {"Return", "chargeAccount", [&] { EXPECT_EQ(charge(), s("ACC_FREIGHT_OUTWARD")); }},
        {"Tab", "chargeAmount"},
    });
}

// The trial balance as a user reaches it: its key in the shell, the previous year chosen among
// the preset ranges with the arrow keys, Enter on View, and Enter on a row opens that ledger's
// statement for the dates loaded; Esc walks back to the trial balance and then to the shell.
TEST_F(KeyboardFlows, TheTrialBalanceOfThePreviousYearIsLoadedAndARowOpensItsStatement) {
    // The clock stands in March 2026: the previous year is 2024-25. The bill of this year must
    // stay out of it.
    company_->bill("SALE", "S-1", "2024-06-10", 1180, 180, "ACC_ASHA");
    company_->bill("PURCHASE", "P-1", "2024-09-01", 1000, 0, "ACC_BALAJI");
    company_->bill("SALE", "S-2", "2025-12-01", 500, 0, "ACC_ASHA");
    auto* screen = static_cast<TrialBalanceScreen*>(nullptr);
    auto table = [&] { return screen->findChild<QTableView*>(s("tbTable")); };
    auto cell = [&](int row, int col) { return tableCell(table(), row, col, s("(none)")); };
    QString opened;
    h_->run({
        {"Alt+T", "tbView",
         [&] {
             screen = top<TrialBalanceScreen>();
             ASSERT_NE(screen, nullptr);
             EXPECT_EQ(screen->state().preset(), TrialBalancePreset::currentFy);
         }},
        // Back into the preset ranges at the last one, Up to the previous year, Space chooses
        // it, back to View.
        {"Shift+Tab", "tbPreset4"},
        {"Up", "tbPreset3"},
        {"Up", "tbPreset2"},
        {"Up", "tbPreset1"},
        {"Space", "tbPreset1",
         [&] { EXPECT_EQ(screen->state().preset(), TrialBalancePreset::previousFy); }},
        {"Tab*tbView", "tbView"},
        // View is disabled while it loads; the focus stays on the page and comes back to it.
        {"Return", "tbView",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor(
                 [&] { return !screen->state().loading() && !screen->state().rows().empty(); }));
             HomeShellHarness::settle();
             EXPECT_EQ(screen->state().loadedFrom(), QDate(2024, 4, 1));
             EXPECT_EQ(screen->state().loadedTo(), QDate(2025, 3, 31));
             const int last = tableRows(table()) - 1;
             ASSERT_GT(last, 0);
             EXPECT_EQ(cell(last, 1), s("Total"));
             EXPECT_EQ(cell(last, 2), s("2,180.00"));
             EXPECT_EQ(cell(last, 3), s("2,180.00"));
             EXPECT_EQ(screen->state().rows().size(), static_cast<size_t>(last));
         }},
        {"Tab", "tbTable"},
        {"Down", "tbTable",
         [&] {
             const int row = tableCurrentRow(table());
             ASSERT_GE(row, 0);
             ASSERT_LT(row, static_cast<int>(screen->state().rows().size()));
             opened = screen->state().rows()[static_cast<size_t>(row)].accountCode;
         }},
        {"Return", "ledgerLines",
         [&] {
             auto* statement = top<LedgerViewScreen>();
             ASSERT_NE(statement, nullptr);
             EXPECT_EQ(h_->depth(), 3);
             EXPECT_TRUE(statement->arguments().contains(s("accountCode: ") + opened));
             EXPECT_TRUE(statement->arguments().contains(s("fromDate: 2024-04-01")));
             EXPECT_TRUE(statement->arguments().contains(s("toDate: 2025-03-31")));
         }},
        {"Esc", "tbTable",
         [&] {
             EXPECT_EQ(top<TrialBalanceScreen>(), screen);
             EXPECT_EQ(cell(tableRows(table()) - 1, 2), s("2,180.00"));
         }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
}

// A report's table in the window of 1366×768 takes the room of its page: Tab into it shows it
// whole, the current row stays in sight as Down walks it, End reaches the totals at its foot and
// Home its first row.
TEST_F(KeyboardFlows, AReportTableStaysInSightAndHomeAndEndReachItsFirstAndLastRow) {
    writeOutstandingBooks(company_->books());
    company_->bill("SALE", "S-1", "2025-06-10", 1180, 180, "ACC_ASHA");
    company_->bill("PURCHASE", "P-1", "2025-09-01", 1000, 0, "ACC_BALAJI");
    struct Report {
        const char *key, *view, *table;
    };
    for (const Report& report : {Report{"Alt+T", "tbView", "tbTable"},
                                 Report{"Alt+O", "osView", "osSummary"}}) {
        SCOPED_TRACE(report.table);
        QTableView* table = nullptr;
        // The row's cell lies inside the table's view and inside the page's view.
        auto inSight = [&](int row) {
            ASSERT_GE(row, 0);
            auto* page = h_->topPage()->findChild<QScrollArea*>(QString(),
                                                                Qt::FindDirectChildrenOnly);
            ASSERT_NE(page, nullptr);
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            const QRect inPage(table->viewport()->mapTo(page->viewport(), cell.topLeft()),
                               cell.size());
            EXPECT_TRUE(table->viewport()->rect().contains(cell)) << "row " << row;
            EXPECT_TRUE(page->viewport()->rect().contains(inPage))
                << "row " << row << " at y " << inPage.y() << " of " << page->viewport()->height();
        };
        const auto current = [&] { return tableCurrentRow(table); };
        h_->run({
            {report.key, report.view},
            {"Return", report.view,
             [&] {
                 table = h_->topPage()->findChild<QTableView*>(s(report.table));
                 ASSERT_NE(table, nullptr);
                 ASSERT_TRUE(HomeShellHarness::waitFor(
                     [&] { return table->isVisible() && tableRows(table) > 2; }));
                 HomeShellHarness::settle();
             }},
            {"Tab", report.table, [&] { inSight(std::max(current(), 0)); }},
            {"Down", report.table, [&] { inSight(current()); }},
            {"End", report.table,
             [&] {
                 EXPECT_EQ(current(), tableRows(table) - 1);
                 EXPECT_EQ(tableCell(table, current(), 1), s("Total"));
                 inSight(current());
             }},
            {"Home", report.table,
             [&] {
                 EXPECT_EQ(current(), 0);
                 inSight(0);
             }},
        });
        if (HasFailure()) return;
        // Down, row by row to the totals: the page follows.
        for (int row = 1; row < tableRows(table); ++row)
            h_->run({{"Down", report.table, [&] { inSight(current()); }}});
        h_->run({{"Esc", "dsk_nav_company"}});
        if (HasFailure()) return;
    }
}

// The profit and loss account as a user reaches it: the Reports menu, the closing stock typed in
// the field that has the keys, Enter on View books it and shows the account, Tab to the
// purchase heading and Enter opens its ledgers, Enter on a ledger opens its statement for the
// account's period; Esc walks back to the account and then to the shell.
TEST_F(KeyboardFlows, TheProfitAndLossIsViewedWithATypedClosingStockAndOpenedDownToALedger) {
    company_->bill("SALE", "S-1", "2025-06-10", 1000);
    company_->bill("PURCHASE", "P-1", "2025-09-01", 600, 0, "ACC_BALAJI");
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::reports), Qt::LeftButton);
    auto* screen = static_cast<ProfitLossScreen*>(nullptr);
    // Ledger, Outstanding, Bank Reconciliation, Trial Balance, Profit & Loss.
    std::vector<Step> steps{{"", "DesktopFlyoutMenu_3"}};
    for (int i = 0; i < 4; ++i) steps.push_back({"Down", "DesktopFlyoutMenu_3"});
    const std::vector<Step> account{
        {"Return", "plClosingStock",
         [&] {
             screen = top<ProfitLossScreen>();
             ASSERT_NE(screen, nullptr);
             ASSERT_TRUE(HomeShellHarness::waitFor(
                 [&] { return screen->stockField()->text() == s("0.00"); }));
         }},
        {"Ctrl+A", "plClosingStock"},
        {"\"500\"", "plClosingStock"},
        {"Tab", "plView"},
        {"Return", "plView",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor(
                 [&] { return !screen->state().loading() && screen->state().result(); }));
             HomeShellHarness::settle();
             const ProfitLossResult& r = *screen->state().result();
             EXPECT_EQ(money::toPaise(r.closingStock), 50000);
             EXPECT_EQ(money::toPaise(r.grossProfit), 90000);
             EXPECT_EQ(money::toPaise(r.netProfit), 90000);
             EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries WHERE account_code = "
                             "'ACC_STOCK_IN_HAND' AND entry_type = 'DEBIT' AND amount = 500"),
                       1);
             EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE table_name = 'journal_entries'"), 2);
         }},
        {"Tab", "plOpenPurchase"},
        {"Return", "plDrillList",
         [&] {
             auto* drill = top<PlGroupDrillDownScreen>();
             ASSERT_NE(drill, nullptr);
             EXPECT_EQ(drill->state().title(), s("Purchase"));
             EXPECT_EQ(drill->state().totalText(), s("Total: 600.00"));
             EXPECT_EQ(drill->list()->count(), 1);
             EXPECT_EQ(h_->depth(), 3);
         }},
        {"Return", "ledgerLines",
         [&] {
             auto* statement = top<LedgerViewScreen>();
             ASSERT_NE(statement, nullptr);
             EXPECT_EQ(h_->depth(), 4);
             EXPECT_TRUE(statement->arguments().contains(s("accountCode: ACC_PURCHASE_LOCAL")));
             EXPECT_TRUE(statement->arguments().contains(s("fromDate: 2025-04-01")));
             EXPECT_TRUE(statement->arguments().contains(s("toDate: 2026-03-31")));
         }},
        {"Esc", "plDrillList", [&] { EXPECT_EQ(h_->depth(), 3); }},
        {"Esc", "plOpenPurchase", [&] { EXPECT_EQ(top<ProfitLossScreen>(), screen); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    };
    steps.insert(steps.end(), account.begin(), account.end());
    h_->run(steps);
}

// The balance sheet as a user reaches it: its key in the shell, Previous FY End chosen among the
// chips by the keys, Enter on View, the totals read back, Enter on Sundry Debtors opens the
// outstanding report as on the sheet's date, and Esc walks back to the sheet, then the shell.
TEST_F(KeyboardFlows, TheBalanceSheetOfThePreviousYearEndOpensItsDebtors) {
    // The clock stands in March 2026: the previous year end is 31/03/2025. Sale 1,000 + 180
    // tax to Asha, purchase 800 from Balaji: creditors 800, taxes 180, profit 200; debtors
    // 1,180. The sale of this year stays out.
    company_->bill("SALE", "S-1", "2024-06-10", 1180, 180, "ACC_ASHA");
    company_->bill("PURCHASE", "P-1", "2024-09-01", 800, 0, "ACC_BALAJI");
    company_->bill("SALE", "S-2", "2025-12-01", 500, 0, "ACC_ASHA");
    auto* screen = static_cast<BalanceSheetScreen*>(nullptr);
    auto totals = [&] {
        QStringList out;
        QString label;
        for (QLabel* l : screen->list()->findChildren<QLabel*>()) {
            if (l->objectName() == s("bsLineLabel")) label = l->text();
            if (l->objectName() == s("bsLineAmount") && label == s("Total")) out << l->text();
        }
        return out;
    };
    h_->run({
        {"Alt+B", "bsView",
         [&] {
             screen = top<BalanceSheetScreen>();
             ASSERT_NE(screen, nullptr);
             EXPECT_EQ(screen->state().preset(), BalanceSheetPreset::currentFyEnd);
             EXPECT_FALSE(screen->list()->isVisible());
         }},
        {"Shift+Tab", "bsPreset3"},
        {"Shift+Tab", "bsPreset2"},
        {"Return", "bsPreset2",
         [&] {
             EXPECT_EQ(screen->state().preset(), BalanceSheetPreset::previousFyEnd);
             EXPECT_EQ(screen->state().asOnDate(), QDate(2025, 3, 31));
         }},
        {"Tab*bsView", "bsView"},
        {"Return", "bsView",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor(
                 [&] { return !screen->state().loading() && screen->state().result(); }));
             HomeShellHarness::settle();
             EXPECT_EQ(screen->state().resultDate(), QDate(2025, 3, 31));
             EXPECT_EQ(totals(), (QStringList{s("1,180.00"), s("1,180.00")}));
         }},
        {"Tab*bsLinkDebtors", "bsLinkDebtors"},
        {"Return", "osView",
         [&] {
             auto* page = dynamic_cast<OutstandingScreen*>(h_->topPage());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(h_->depth(), 3);
             EXPECT_EQ(page->groupCode(), std::optional<QString>(s("GRP_SUNDRY_DEBTORS")));
             EXPECT_EQ(page->reportDate(), std::optional<QString>(s("2025-03-31")));
         }},
        {"Esc", "bsLinkDebtors",
         [&] {
             EXPECT_EQ(top<BalanceSheetScreen>(), screen);
             EXPECT_EQ(totals(), (QStringList{s("1,180.00"), s("1,180.00")}));
         }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
}

// The ledger as a user reaches it: Alt+L opens the ledger report with the keys on the account
// box, Enter opens the picker with the keys in its search, typing filters and Enter chooses,
// Enter on View Ledger opens the statement with the keys on its lines; Down twice and F9 hide
// the journal from the totals and the closing balance; Enter on the receipt opens it and Esc
// comes back to the same statement, not reloaded, with the journal still hidden.
TEST_F(KeyboardFlows, ALedgerIsChosenViewedAndALineHiddenWithTheKeys) {
    Books& books = company_->books();
    books.payment({.type = s("RECEIPT"), .no = s("R/1"), .date = s("2025-04-05"),
                   .party = s("ACC_ASHA"), .total = 10000});
    books.payment({.no = s("P/1"), .date = s("2025-04-10"), .party = s("ACC_BALAJI"),
                   .total = 12000});
    books.journal({.no = s("J/1"), .date = s("2025-04-12"), .narration = s("Cash withdrawn"),
                   .lines = {{s("ACC_CASH"), s("CREDIT"), 4500}, {s("ACC_ASHA"), s("DEBIT"), 4500}}});
    LedgerViewScreen* statement = nullptr;
    const LedgerRow* loadedLines = nullptr;
    auto label = [&](const char* name) {
        auto* l = statement->findChild<QLabel*>(s(name));
        return l ? l->text() : s("(none)");
    };
    h_->run({
        {"Alt+L", "ledgerAccountBox", [&] { ASSERT_NE(top<LedgerReportScreen>(), nullptr); }},
        {"Return", "ledgerSearch"},
        {"\"cash\"", "ledgerSearch"},
        {"Return", "ledgerAccountBox",
         [&] {
             const auto& chosen = top<LedgerReportScreen>()->state().account();
             ASSERT_TRUE(chosen.has_value());
             EXPECT_EQ(chosen->value(s("account_code")).toString(), s("ACC_CASH"));
         }},
        {"Tab*ledgerView", "ledgerView"},
        {"Return", "ledgerLines",
         [&] {
             statement = top<LedgerViewScreen>();
             ASSERT_NE(statement, nullptr);
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !statement->state().loading(); }));
             EXPECT_EQ(statement->state().fromIso(), s("2025-04-01"));
             EXPECT_EQ(statement->state().toIso(), s("2026-03-05"));
             ASSERT_EQ(statement->state().lines().size(), 3u);
             loadedLines = statement->state().lines().data();
         }},
        {"Down", "ledgerLines"},
        {"Down", "ledgerLines", [&] { EXPECT_EQ(statement->state().selection(), 2); }},
        {"Down", "ledgerLines", [&] { EXPECT_EQ(statement->state().selection(), 2); }},
        {"F9", "ledgerLines",
         [&] {
             EXPECT_EQ(statement->state().hiddenCount(), 1);
             EXPECT_TRUE(label("ledgerTotals").contains(s("Total Credit: 12,000.00")))
                 << label("ledgerTotals").toStdString();
             EXPECT_EQ(label("ledgerClosing"), s("Closing Bal. = Rs. 2,000.00 Cr"));
             EXPECT_EQ(label("ledgerHiddenCount"), s("Hidden Entries: 1"));
         }},
        {"Up", "ledgerLines"},
        {"Up", "ledgerLines", [&] { EXPECT_EQ(statement->state().selection(), 0); }},
        // The receipt opens for viewing (its form scrolls, the fields are read-only).
        {"Return", "QScrollArea",
         [&] {
             EXPECT_EQ(h_->depth(), 4);
             EXPECT_EQ(h_->topPage()->objectName(), s("receiptScreen"));
         }},
        {"Esc", "ledgerLines",
         [&] {
             EXPECT_EQ(top<LedgerViewScreen>(), statement);
             EXPECT_EQ(statement->state().lines().data(), loadedLines) << "not reloaded";
             EXPECT_EQ(statement->state().hiddenCount(), 1);
             EXPECT_EQ(label("ledgerClosing"), s("Closing Bal. = Rs. 2,000.00 Cr"));
         }},
        {"Esc", "ledgerView"},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
}

// The outstanding report as a user reaches it: its key in the shell, Enter on View, Tab into the
// summary, Enter on the first party opens its pending bills with the list in the keys; Esc
// walks back to the summary and then to the shell.
TEST_F(KeyboardFlows, TheOutstandingSummaryIsViewedByKeysAndEnterOpensAPartysBills) {
    writeOutstandingBooks(company_->books());
    auto* screen = static_cast<OutstandingScreen*>(nullptr);
    const auto cellText = [&](int row, int col) {
        return tableCell(screen->summaryTable(), row, col, s("(none)"));
    };
    h_->run({
        {"Alt+O", "osView",
         [&] {
             screen = top<OutstandingScreen>();
             ASSERT_NE(screen, nullptr);
             EXPECT_FALSE(screen->state().offersOutput()) << "nothing is computed before View";
         }},
        {"Return", "osView",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor(
                 [&] { return !screen->state().busy() && screen->state().showsSummary(); }));
             HomeShellHarness::settle();
             EXPECT_EQ(cellText(0, 1), s("Alpha & Sons"));
             EXPECT_EQ(cellText(0, 2), s("9,280.00 Dr"));
         }},
        {"Tab", "osSummary", [&] { EXPECT_EQ(tableCurrentRow(screen->summaryTable()), 0); }},
        {"Return", "billsList",
         [&] {
             auto* bills = top<OutstandingBillsScreen>();
             ASSERT_NE(bills, nullptr);
             EXPECT_EQ(h_->depth(), 3);
             EXPECT_EQ(bills->state().args().accountCode, s("ALPHA"));
             EXPECT_EQ(bills->list()->count(), 7);
             EXPECT_EQ(bills->footerTexts(),
                       (QStringList{s("9,530.00"), s("-250.00"), s("9,280.00")}));
         }},
        {"Esc", "osSummary", [&] { EXPECT_EQ(top<OutstandingScreen>(), screen); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
}

// The bank reconciliation from the Reports menu: Tab to View, Enter computes; Tab and Down walk
// the summary's lines to the payments of the period, Enter opens their register; F4 feeds a
// date that does not exist (refused), then 5/5/25 with "Y" for the whole voucher; Ctrl+Z takes
// it back, a second clearing stays; Esc returns to figures computed again, without the Undo.
TEST_F(KeyboardFlows, TheBankReconciliationClearsAVoucherFromItsRegisterByKeys) {
    BankReconBooks sample(company_->books());
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::reports), Qt::LeftButton);
    auto* screen = static_cast<BankReconciliationScreen*>(nullptr);
    auto* drill = static_cast<BankReconDrillDownScreen*>(nullptr);
    auto amountOf = [&](int line) {
        return screen->lineButtons()[size_t(line)]->findChildren<QLabel*>().last()->text();
    };
    auto cleared = [&](const char* on) {
        return count((std::string("SELECT COUNT(*) FROM bank_reconciliation_status WHERE "
                                  "clr_date = '") + on + "'").c_str());
    };
    auto cellText = [&](int row, int col) {
        return tableCell(drill->table(), row, col, s("(none)"));
    };
    NoticeBar* bar = nullptr;
    h_->run({
        {"", "DesktopFlyoutMenu_3"},
        {"Down", "DesktopFlyoutMenu_3"},
        {"Down", "DesktopFlyoutMenu_3"},
        {"Return", "breconBank",
         [&] {
             screen = top<BankReconciliationScreen>();
             ASSERT_NE(screen, nullptr);
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return screen->state().loaded(); }));
             EXPECT_EQ(screen->state().bankCode(), BankReconBooks::kBank);
             EXPECT_FALSE(screen->uploadButton()->isVisible());  // no AI key
         }},
        {"Tab", "breconFrom"},
        {"Tab", "breconTo"},
        {"Tab", "breconView"},
        {"Return", "breconView",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return screen->state().summary().has_value(); }));
             HomeShellHarness::settle();
             EXPECT_EQ(amountOf(0), s("15,500.00 Dr"));
             EXPECT_EQ(amountOf(4), s("7,500.00 Dr"));
             EXPECT_EQ(amountOf(5), s("13,500.00 Dr"));
         }},
        {"Tab", "breconLine1"},
        {"Down", "breconLine2"},
        {"Down", "breconLine3"},
        {"Down", "breconLine4"},
        {"Return", "breconRegister",
         [&] {
             drill = top<BankReconDrillDownScreen>();
             ASSERT_NE(drill, nullptr);
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !drill->state().loading(); }));
             ASSERT_EQ(drill->state().entries().size(), 2u);
             EXPECT_EQ(drill->state().filter(), DrillFilter::paymentsWithin);
         }},
        {"F4", "breconClearingDate"},
        {"\"31-02-2025\"", "breconClearingDate"},
        {"Return", "breconClearFull"},
        {"Return", "breconClearingDate",
         [&] {
             auto* error = QApplication::activeWindow()->findChild<QLabel*>(s("breconDialogError"));
             ASSERT_NE(error, nullptr);
             EXPECT_TRUE(error->isVisible());
             EXPECT_EQ(error->text(), s("Enter a valid date (dd-mm-yyyy)"));
             EXPECT_EQ(cleared("2025-05-05"), 0);
         }},
        {"\"5/5/25\"", "breconClearingDate"},
        {"Return", "breconClearFull"},
        {"\"Y\"", "breconClearFull"},
        {"Return", "breconRegister",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return drill->state().entries().empty(); }));
             EXPECT_EQ(cleared("2025-05-05"), 2);
             EXPECT_EQ(cellText(0, 0), s("All entries cleared 🎉"));
             EXPECT_EQ(cellText(1, 7), s("0.00"));
             EXPECT_EQ(drill->counter()->text(), QString());
             bar = NoticeBar::of(drill);
             EXPECT_EQ(bar->shownText(), s("Marked as cleared"));
             EXPECT_EQ(bar->actionOwner(), drill);
         }},
        {"Ctrl+Z", "breconRegister",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return drill->state().entries().size() == 2; }));
             EXPECT_EQ(cleared("2025-05-05"), 0);
             EXPECT_FALSE(bar->hasAction());
         }},
        {"Down", "breconRegister", [&] { EXPECT_EQ(drill->state().current(), 1); }},
        {"F4", "breconClearingDate"},
        {"Return", "breconClearFull"},
        {"\"y\"", "breconClearFull"},
        {"Return", "breconRegister",
         [&] {
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return drill->state().entries().empty(); }));
             EXPECT_EQ(cleared("2025-05-02"), 2);  // on the entry's own date
             EXPECT_TRUE(bar->hasAction());
         }},
        {"Esc", "breconLine1",
         [&] {
             EXPECT_EQ(top<BankReconciliationScreen>(), screen);
             EXPECT_FALSE(bar->hasAction());
             ASSERT_TRUE(HomeShellHarness::waitFor([&] {
                 return !screen->state().computing() && !screen->lineButtons()[4]->isVisible();
             }));
             EXPECT_EQ(amountOf(5), s("6,000.00 Dr"));
         }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
}

