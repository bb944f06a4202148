/*
 * Checks the voucher list screen over databases holding a few bills: month headings and amounts,
 * keys that pass over headings, the series chips, the empty text and the choice of books. The
 * ListScreen fixture selects the sample company, writes bills through books_ and builds the widget
 * in screen(), which returns it once its state has stopped loading. The tests therefore save their
 * bills, series and names before calling screen(). An opened voucher only has its id recorded by a
 * callback. The last test does without the fixture and hands the screen a separate database.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include "fakes/books_fixture.h"
#include "fakes/item_bill_books.h"
#include "fakes/own_company.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "services/config/maker_contact.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "vouchers/common/list/voucher_list_model.h"
#include "vouchers/common/list/voucher_list_screen.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Saves the widget as a PNG when ORVANTA_SHOT_DIR names a folder (screenshots for review).
void shoot(QWidget& w, const char* name) {
    // Without the variable nothing is written. The folder must already exist, and a failed save is
    // ignored, so pictures never decide a test.
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + s(name) + s(".png"));
}

class ListScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kCo, false);
        // The bills in these tests name CUST as their party, so its ledger is made first.
        books_->ledger(s("CUST"), s("Customer One"), s("GRP_SUNDRY_DEBTORS"));
    }
    // The language is shared by the process, and one test switches it to Hindi.
    void TearDown() override { AppLanguageNotifier::resetForTests(); }
    std::unique_ptr<VoucherListScreen> screen(const char* type) {
        // The callback keeps a pointer to the fixture, so the returned screen must not outlive it.
        // The tests hold it in a local, which is gone before TearDown runs.
        auto w = std::make_unique<VoucherListScreen>(
            *processSources().books, MakerContact{}, kCo, s(type), s("vtype_sale"), 0xFF16A34A,
            [this](QWidget*, int id) { opened_.push_back(id); });
        w->resize(900, 640);
        w->show();
        // An EXPECT, because ASSERT can't be used in a function that returns a value. After a
        // timeout the caller still gets the screen, possibly unfilled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->state().loading(); }));
        return w;
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    std::vector<int> opened_;
};

}  // namespace

// Two bills in two months make four rows, newest month first: heading May, S-2, heading April,
// S-1. Row numbers below refer to this order.
TEST_F(ListScreen, ArrowsAndEnterOpenTheVoucherUnderHeadings) {
    const qint64 a = books_->bill(
        {.no = s("S-1"), .date = s("2025-04-15"), .party = s("CUST"), .grand = 1234.5});
    const qint64 b =
        books_->bill({.no = s("S-2"), .date = s("2025-05-02"), .party = s("CUST"), .grand = 90});
    auto w = screen("SALE");
    EXPECT_EQ(w->title(), s("Sale — List"));
    VoucherListModel* m = w->model();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(0).data().toString(), s("May 2025"));
    // Amounts are shown in whole rupees: 1234.5 becomes 1235.
    EXPECT_EQ(m->index(3).data(VoucherListModel::amountRole).toString(), s("₹1235"));
    EXPECT_FALSE(w->chipRow()->isVisibleTo(w.get()));
    shoot(*w, "voucher_list_en");

    // The selection starts on S-2 in row 1. Down skips the April heading in row 2 and lands on row
    // 3, where Return opens S-1; Up goes back to row 1 and Enter opens S-2. Hence a comes before b
    // in opened_.
    w->listView()->setFocus();
    w->listView()->setCurrentIndex(m->index(1));
    QTest::keyClick(w->listView(), Qt::Key_Down);
    EXPECT_EQ(w->listView()->currentIndex().row(), 3);  // the heading is no stop
    QTest::keyClick(w->listView(), Qt::Key_Return);
    QTest::keyClick(w->listView(), Qt::Key_Up);
    QTest::keyClick(w->listView(), Qt::Key_Enter);
    EXPECT_EQ(opened_, (std::vector<int>{int(a), int(b)}));

    // The list is already on screen, so this shows that its headings follow a language change
    // without being loaded again by the test.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    EXPECT_EQ(m->index(2).data().toString(), s("अप्रैल 2025"));
    shoot(*w, "voucher_list_hi");
}

TEST_F(ListScreen, ChipsFilterAndAnEmptyFilterKeepsTheChips) {
    // A second series is what brings up the chip row; the test before this one has none and
    // expects the row hidden.
    BillSeries two;
    two.id = s("S2");
    two.name = s("Shop Two");
    BillSeriesStore::save(kCo, two);
    // Stored under the company id followed by "_name", this becomes the text of the company's own
    // chip.
    PreferenceStore::instance().setString(kCo + s("_name"), s("Main Co"));
    books_->bill({.no = s("OWN"), .date = s("2025-05-01"), .party = s("CUST"), .grand = 5});
    auto w = screen("SALE");
    ASSERT_TRUE(w->chipRow()->isVisibleTo(w.get()));
    QList<QAbstractButton*> chips = w->chipRow()->findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[1]->text(), s("Main Co"));
    EXPECT_TRUE(chips[0]->isChecked());
    shoot(*w, "voucher_list_chips");
    QTest::mouseClick(chips[2], Qt::LeftButton);
    EXPECT_EQ(w->state().filter(), s("S2"));
    // The only bill belongs to the company's own series, so S2 has no rows. The list must still
    // stay visible with no empty text, or the user would lose the chips needed to change the
    // filter back.
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_TRUE(w->listView()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->emptyLabel()->isVisibleTo(w.get()));
    QTest::mouseClick(chips[1], Qt::LeftButton);
    // Two rows for one bill, the month heading and the bill itself.
    EXPECT_EQ(w->model()->rowCount(), 2);

    // From the list, Tab reaches the chip row (at its checked chip), an arrow moves along it
    // and Space picks the chip.
    w->activateWindow();
    w->listView()->setFocus();
    // Each Tab goes to whatever has the focus at that moment. The limit of eight turns a chip that
    // can't be reached into a failed assertion instead of an endless loop.
    for (int i = 0; i < 8 && w->focusWidget() != chips[1]; ++i)
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget(), chips[1]);
    QTest::keyClick(chips[1], Qt::Key_Right);
    ASSERT_EQ(w->focusWidget(), chips[2]);
    QTest::keyClick(chips[2], Qt::Key_Space);
    // The filter was last set by the click on chips[1], so S2 here can come only from the
    // keyboard.
    EXPECT_EQ(w->state().filter(), s("S2"));
}

// No voucher of this type exists, unlike the filtered case above, so here the label does appear.
TEST_F(ListScreen, NothingToListSaysSo) {
    auto w = screen("FIXED_ASSET");
    EXPECT_TRUE(w->emptyLabel()->isVisibleTo(w.get()));
    EXPECT_EQ(w->emptyLabel()->text(), s("No vouchers found."));
}

// Over a company database of the test's own, with no company selected or opened in the process:
// the list shows the bill saved in the books it was handed (the process's database has none).
TEST(VoucherListHanded, ListsTheVouchersOfTheBooksItIsHanded) {
    OwnCompany company;
    // Without the fixture the test writes the ledger and the bill itself, straight into its own
    // database.
    Books books(*company.db, kCo, false);
    books.ledger(s("CUST"), s("Customer One"), s("GRP_SUNDRY_DEBTORS"));
    const qint64 id =
        books.bill({.no = s("S-9"), .date = s("2025-07-03"), .party = s("CUST"), .grand = 4321});
    // Declared before the screen, whose callback refers to it, so it is destroyed after the
    // screen.
    std::vector<int> opened;
    VoucherListScreen w(company.sources->books, MakerContact{}, kCo, s("SALE"), s("vtype_sale"),
                        0xFF16A34A, [&](QWidget*, int voucher) { opened.push_back(voucher); });
    w.resize(900, 640);
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.state().loading(); }));
    VoucherListModel* m = w.model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0).data().toString(), s("July 2025"));
    EXPECT_EQ(m->index(1).data(VoucherListModel::amountRole).toString(), s("₹4321"));
    // Calls open() directly with the id the model holds for row 1, as row 0 is the heading; the
    // keyboard way is covered above.
    w.open(static_cast<int>(m->voucherIdAt(1)));
    EXPECT_EQ(opened, std::vector<int>{static_cast<int>(id)});
    // Shows that loading and opening went through the handed books alone and didn't select or open
    // the company in the process on the side.
    EXPECT_TRUE(DatabaseHelper::instance().selectedCompany().isEmpty());
    EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(kCo));
}
