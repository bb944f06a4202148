// Sale and purchase bills and a payment opened from the home shell under the app theme and fed
// by keys: an item of the master picked in a purchase row, figures too large for a bill refused
// under their cell, over no cell of the next row, while the bill as typed stays (in a journal's
// and a contra's debit row too), and a TDS deposit's tax due and interest.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <vector>

#include "fakes/books_fixture.h"
#include "fakes/desktop_sources.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/desktop_home_shell.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "vouchers/bank/bank_voucher_screen.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/grids/grid_suggestion_list.h"
#include "vouchers/journal/dc_voucher_screen.h"
#include "vouchers/purchase/purchase_screen.h"
#include "vouchers/sale/sale_bill_screen.h"

using namespace orvanta;
using Cell = DesktopItemGridState::Cell;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

QRect onScreen(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Where a refusal note stands: under the refused cell, and over no cell of the next row.
void expectNoteBetweenRows(const QLabel* note, const QWidget* refused,
                           const std::vector<QWidget*>& next) {
    const QRect at = onScreen(note);
    EXPECT_GT(at.top(), onScreen(refused).bottom()) << "the note covers the refused row";
    for (const QWidget* cell : next) {
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isVisible());
        EXPECT_FALSE(at.intersects(onScreen(cell)))
            << "the note covers " << cell->objectName().toStdString();
    }
}

class BillKeys : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        DatabaseHelper::resetForTests();
        fakes_.fakeAll({"launcher"});
        AppTheme::light().install();
        prefs().setString(u8("active_company_id"), u8("C1"));
        prefs().setString(u8("active_company_name"), u8("ACME"));
        DatabaseHelper::instance().selectCompany(u8("C1"));
        const auto db = DatabaseHelper::instance().database();
        db->execute(u8("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                       "selling_price, purchase_price) VALUES ('C1', 'Rice', '1006', 5, 'KGS', "
                       "50, 40)"));
        db->execute(u8("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code) VALUES ('C1', 'X_FREIGHT', 'Cartage', 'Cartage', "
                       "'GRP_INDIRECT_EXPENSE')"));
        DesktopShellServices s = DesktopShellServices::defaults(test::processDesktopSources());
        s.releaseLock = [](const QString&) {};
        s.setTitles = [](const QString&) {};
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        shell_ = new DesktopHomeShell(test::processDesktopSources(), s, window_.get());
        column->addWidget(shell_);
        window_->resize(1280, 900);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        settle();
    }
    void TearDown() override {
        window_.reset();
        settle();
        DatabaseHelper::resetForTests();  // the next test's company file is a fresh one
        AppTestFixture::TearDown();
    }
    static void settle() {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : shell_, k, m);
        settle();
    }
    void type(const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), u8(text));
        settle();
    }
    QWidget* top() const { return shell_->content()->top(); }
    // For a reviewer: the window under <build>/screenshots.
    void shoot(const char* bill) {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(u8("screenshots"));
        QDir().mkpath(dir);
        window_->grab().save(QDir(dir).filePath(u8("bill_figure_refused_%1.png").arg(u8(bill))));
    }
    // The bill the key opened, and its grid with the focus in the first item cell.
    DesktopItemGrid* open(Qt::Key k) {
        key(k, Qt::ControlModifier);
        DesktopItemGrid* grid = nullptr;
        if (auto* sale = dynamic_cast<SaleBillScreen*>(top())) grid = sale->itemGrid();
        if (auto* purchase = dynamic_cast<PurchaseScreen*>(top())) grid = purchase->grid();
        if (!grid) return nullptr;
        QTest::mouseClick(grid->cell(0, Cell::item), Qt::LeftButton);
        settle();
        return grid;
    }
    // Picks Rice into `row` from what is typed and the Enter key; the focus then is in its
    // quantity.
    void pickRice(DesktopItemGrid* grid, int row, const char* typed = "rice") {
        QTest::mouseClick(grid->cell(row, Cell::item), Qt::LeftButton);
        settle();
        type(typed);
        ASSERT_TRUE(grid->suggestions()->isVisible()) << "no suggestion for " << typed;
        ASSERT_EQ(grid->suggestions()->item(0)->text().section(QLatin1Char('\n'), 0, 0),
                  u8("Rice"));
        key(Qt::Key_Return);
        EXPECT_EQ(grid->cell(row, Cell::item)->text(), u8("Rice"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->cell(row, Cell::quantity)->hasFocus(); }));
    }
    // Types quantity and rate into `row` by keys, as a user would over what the cells hold.
    void figures(DesktopItemGrid* grid, int row, const char* quantity, const char* rate) {
        QTest::mouseClick(grid->cell(row, Cell::quantity), Qt::LeftButton);
        key(Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        QTest::mouseClick(grid->cell(row, Cell::rate), Qt::LeftButton);
        key(Qt::Key_A, Qt::ControlModifier);
        type(rate);
    }

    std::unique_ptr<QWidget> window_;
    DesktopHomeShell* shell_ = nullptr;
};

}  // namespace

TEST_F(BillKeys, APurchaseRowPicksAnItemOfTheMaster) {
    DesktopItemGrid* grid = open(Qt::Key_F9);
    ASSERT_NE(grid, nullptr);
    pickRice(grid, 0, "ri");
    EXPECT_FALSE(grid->notice()->isVisible()) << "\"Pick an item from the list\" was shown";
    EXPECT_EQ(grid->cell(0, Cell::rate)->text(), u8("40"));  // the purchase price
    type("3");
    key(Qt::Key_Return);
    EXPECT_EQ(dynamic_cast<PurchaseScreen*>(top())->state().lines()._items.size(), 1u);
}

TEST_F(BillKeys, FiguresTooLargeForABillAreRefusedBesideTheirCellAndTheBillStays) {
    struct Case {
        const char* quantity;
        const char* rate;
        const char* note;  // empty: the row counts
    };
    const Case cases[] = {
        // Sixteen digits: the cell takes fifteen, still far beyond any quantity.
        {"1000000000000000", "10.333", "A quantity must stay below 10,00,00,00,000."},
        {"2", "999999999999999", "A price must stay below Rs. 1,00,00,00,00,000."},
        {"999999999", "999999999", "Quantity × price must stay below Rs. 1,00,00,00,00,000."},
        {"9999999999", "9.99", ""},  // 99,89,99,99,990.01: just below the limit
    };
    for (const Qt::Key bill : {Qt::Key_F8, Qt::Key_F9}) {
        SCOPED_TRACE(bill == Qt::Key_F8 ? "sale" : "purchase");
        DesktopItemGrid* grid = open(bill);
        ASSERT_NE(grid, nullptr);
        QWidget* screen = top();
        // A line that fits, in the second row, stays counted whatever the first row holds.
        pickRice(grid, 1);
        figures(grid, 1, "2", "50");
        pickRice(grid, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.quantity + std::string(" x ") + c.rate);
            figures(grid, 0, c.quantity, c.rate);
            EXPECT_LE(grid->cell(0, Cell::quantity)->text().size(), 15);
            const bool refused = *c.note != 0;
            EXPECT_EQ(grid->figureNote()->isVisible(), refused);
            if (refused) {
                EXPECT_EQ(grid->figureNote()->text(), u8(c.note));
                settle();
                const Cell refused = c.quantity == cases[0].quantity ? Cell::quantity : Cell::rate;
                expectNoteBetweenRows(grid->figureNote(), grid->cell(0, refused),
                                      {grid->cell(1, Cell::item), grid->cell(1, Cell::quantity),
                                       grid->cell(1, Cell::unit), grid->cell(1, Cell::rate)});
                if (c.quantity == cases[0].quantity)
                    shoot(bill == Qt::Key_F8 ? "sale" : "purchase");
                EXPECT_TRUE(grid->amountLabel(0)->text().isEmpty());
                EXPECT_EQ(grid->state().lines().size(), 1u);
                EXPECT_EQ(grid->amountTotal()->text(), u8("100.00"));
            } else {
                EXPECT_EQ(grid->state().lines().size(), 2u);
            }
            EXPECT_EQ(top(), screen) << "the bill was lost";
        }
        // Mended: the row counts, and the bill holds both lines.
        figures(grid, 0, "3", "10.333");
        EXPECT_FALSE(grid->figureNote()->isVisible());
        EXPECT_EQ(grid->amountLabel(0)->text(), u8("31.00"));
        EXPECT_EQ(grid->state().lines().size(), 2u);
        shell_->content()->popToFirst();
        settle();
    }
}

// A charge (and a purchase's typed tax) too large for a bill is refused with its message beside
// the field, and the bill's total stays what its lines make.
TEST_F(BillKeys, ChargeAndTaxAmountsTooLargeAreRefusedBesideTheirField) {
    const QString note = u8("An amount must stay below Rs. 1,00,00,00,00,000.");
    const auto shows = [&note](const QWidget* screen) {
        for (const QLabel* l : screen->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == note) return true;
        return false;
    };
    for (const Qt::Key bill : {Qt::Key_F8, Qt::Key_F9}) {
        SCOPED_TRACE(bill == Qt::Key_F8 ? "sale" : "purchase");
        DesktopItemGrid* grid = open(bill);
        ASSERT_NE(grid, nullptr);
        QWidget* screen = top();
        pickRice(grid, 0);
        figures(grid, 0, "2", "50");
        auto* sale = dynamic_cast<SaleBillScreen*>(screen);
        auto* purchase = dynamic_cast<PurchaseScreen*>(screen);
        const auto grand = [&]() {
            return sale ? sale->summaryAmount("grand")->text()
                        : purchase->grandTotalLabel()->text();
        };
        const QString before = grand();
        QTest::mouseClick(sale ? sale->addChargeButton() : purchase->addChargeButton(),
                          Qt::LeftButton);
        settle();
        // The charge's account first, picked from its suggestions, so that the amount counts.
        QLineEdit* account =
            sale ? sale->chargeAccountField(0)
                 : screen->findChildren<QLineEdit*>(u8("chargeAccount")).value(0);
        ASSERT_NE(account, nullptr);
        QTest::mouseClick(account, Qt::LeftButton);
        type("cart");
        QListWidget* offered = nullptr;
        for (QListWidget* l : screen->findChildren<QListWidget*>())
            if (l->isVisible() && l->count() > 0 && l->item(0)->text() == u8("Cartage"))
                offered = l;
        ASSERT_NE(offered, nullptr) << "no suggestion for the charge's account";
        QTest::mouseClick(offered->viewport(), Qt::LeftButton, {},
                          offered->visualItemRect(offered->item(0)).center());
        settle();
        QLineEdit* amount = sale ? sale->chargeAmountField(0)
                                 : screen->findChildren<QLineEdit*>(u8("chargeAmount")).value(0);
        ASSERT_NE(amount, nullptr);
        QTest::mouseClick(amount, Qt::LeftButton);
        type("99999999999999999");
        EXPECT_EQ(amount->text(), u8("999999999999999"));  // fifteen characters taken
        EXPECT_TRUE(shows(screen));
        EXPECT_EQ(grand(), before);
        key(Qt::Key_A, Qt::ControlModifier);
        type("20");
        EXPECT_FALSE(shows(screen));
        EXPECT_NE(grand(), before) << "a charge that fits counts";
        const QString charged = grand();
        if (purchase) {
            // A typed round-off beyond the limit counts as none.
            QLineEdit* roundOff = purchase->taxField(3);
            QTest::mouseClick(roundOff, Qt::LeftButton);
            key(Qt::Key_A, Qt::ControlModifier);
            type("999999999999999");
            EXPECT_EQ(grand(), charged);
        }
        EXPECT_EQ(top(), screen) << "the bill was lost";
        shell_->content()->popToFirst();
        settle();
    }
}

// Twenty nines in the debit row of a journal (Ctrl+F7) and a contra (Ctrl+N), then Enter: the
// program once ended on them. The cell takes fifteen characters, the figure is refused beside
// it, the voucher stays as typed and counts nothing of it.
TEST_F(BillKeys, AnAmountTooLargeInADebitCreditRowIsRefusedBesideItAndTheVoucherStays) {
    using DcCell = DesktopDcGridState::Cell;
    const QString note = u8("An amount must stay below Rs. 1,00,00,00,00,000.");
    DatabaseHelper::instance().database()->execute(
        u8("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) VALUES "
           "('C1', 'X_PETTY', 'Petty Cash', 'Petty Cash', 'GRP_CASH_IN_HAND')"));
    for (const Qt::Key voucher : {Qt::Key_F7, Qt::Key_N}) {
        SCOPED_TRACE(voucher == Qt::Key_F7 ? "journal" : "contra");
        key(voucher, Qt::ControlModifier);
        auto* screen = dynamic_cast<DcVoucherScreen*>(top());
        ASSERT_NE(screen, nullptr);
        // The grid is built once the accounts are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->grid() && screen->grid()->isVisible(); }));
        QTest::qWait(200);
        DesktopDcGrid* grid = screen->grid();
        QTest::mouseClick(grid->cell(0, DcCell::account), Qt::LeftButton);
        settle();
        type("petty");
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->suggestions()->isVisible(); }))
            << grid->cell(0, DcCell::account)->text().toStdString();
        key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->cell(0, DcCell::amount)->hasFocus(); }));
        type("99999999999999999999");
        key(Qt::Key_Return);
        EXPECT_EQ(top(), screen) << "the voucher was lost";
        EXPECT_EQ(grid->cell(0, DcCell::amount)->text(), u8("999999999999999"));
        EXPECT_TRUE(grid->cell(0, DcCell::amount)->hasFocus());
        ASSERT_TRUE(grid->figureNote()->isVisible());
        EXPECT_EQ(grid->figureNote()->text(), note);
        settle();
        expectNoteBetweenRows(grid->figureNote(), grid->cell(0, DcCell::amount),
                              {grid->cell(1, DcCell::side), grid->cell(1, DcCell::account),
                               grid->cell(1, DcCell::amount), grid->cell(1, DcCell::narration)});
        EXPECT_EQ(grid->debitTotal()->text(), u8("0.00"));
        // Mended, the note goes and the row counts.
        key(Qt::Key_A, Qt::ControlModifier);
        type("1500");
        EXPECT_FALSE(grid->figureNote()->isVisible());
        EXPECT_EQ(grid->debitTotal()->text(), u8("1500.00"));
        shell_->content()->popToFirst();
        settle();
    }
}

// A TDS ledger typed into an empty payment's first row: November's 6,000 due fills the amount on
// 16 December, and the interest of a deposit after the 7th (two months at 1.5 %) follows.
TEST_F(BillKeys, ATdsPaymentFillsTheTaxDueAndItsInterest) {
    using DcCell = DesktopDcGridState::Cell;
    Clock::setFixed(QDateTime(QDate(2025, 12, 16), QTime(10, 0)));
    prefs().setString(u8("C1_tan"), u8("LDHA12345B"));  // a company that deducts TDS
    isTdsApplicableNotifier().setValue(true);
    isTdsDynamicNotifier().setValue(true);
    test::Books books(*DatabaseHelper::instance().database(), u8("C1"));
    books.journal({.no = u8("J1"),
                   .date = u8("2025-11-20"),
                   .lines = {{u8("ACC_PROF_FEES"), u8("DEBIT"), 6000},
                             {u8("ACC_TDS_PROF_TECH_FEES"), u8("CREDIT"), 6000}}});
    key(Qt::Key_F5, Qt::ControlModifier);
    auto* payment = dynamic_cast<BankVoucherScreen*>(top());
    ASSERT_NE(payment, nullptr);
    DesktopDcGrid* grid = payment->grid();
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid->cell(0, DcCell::account), Qt::LeftButton);
    type("TDS on Prof");
    ASSERT_TRUE(grid->suggestions()->isVisible());
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return grid->cell(0, DcCell::amount)->text() == u8("6000"); }, 3000))
        << grid->cell(0, DcCell::amount)->text().toStdString();
    const QString interest =
        u8("Late payment — interest @1.5% per month: ₹180.00 (added as Interest on TDS line)");
    bool noted = false;
    for (const QLabel* l : payment->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == interest) noted = true;
    EXPECT_TRUE(noted);
    EXPECT_EQ(grid->cell(1, DcCell::amount)->text(), u8("180"));
    shell_->content()->popToFirst();
    settle();
    Clock::reset();
}
