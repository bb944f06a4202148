// The nine transaction tiles: the fixed table, the card's sheets and what their entries open.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "fakes/item_bill_books.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/assets/buy_asset_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/sell_asset_screen.h"
#include "screens/desktop/welcome/txn_type_tile_card.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/purchase/purchase_screen.h"

using namespace orvanta;

namespace {

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Puts the card on a page above an empty root page in a real navigator, because the entries of a
// sheet open screens on that navigator. A test taps a tile, takes the open sheet from the card,
// clicks an entry and then looks at the navigator's top page.
class TilesTest : public test::AppTestFixture {
  protected:
    // The base fixture goes first, since the card is built from the process-wide sources. The two
    // pushes make the starting depth 2, which the asset test counts on, and the navigator is shown
    // so that the tiles are laid out before they are clicked.
    void SetUp() override {
        AppTestFixture::SetUp();
        nav_.push(new QWidget());
        auto* page = new QWidget();
        auto* column = new QVBoxLayout(page);
        card_ = new TxnTypeTileCard(*test::processSources().books, t("C1"), page);
        column->addWidget(card_);
        nav_.push(page);
        nav_.resize(700, 600);
        nav_.show();
        settle();
    }
    static void settle() {
        // Several rounds, because handling one event may post another that the next round has to
        // deliver.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        // processEvents() alone does not reliably run deleteLater() from a test body, so the
        // pending deletions are sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Taps tile `index` and gives its sheet.
    TxnOptionSheet* tap(int index) {
        QTest::mouseClick(card_->tileButtons()[index], Qt::LeftButton);
        settle();
        // Null when no sheet is open, so callers assert on it before use.
        return card_->openSheet();
    }
    static QStringList entryTexts(const TxnOptionSheet& sheet) {
        QStringList texts;
        for (QPushButton* b : sheet.entryButtons()) texts << b->text();
        return texts;
    }

    NavigatorStack nav_;
    // Owned by its page through the parent given in SetUp.
    TxnTypeTileCard* card_ = nullptr;
};

}  // namespace

// The row order is part of what is checked: the index of a row is also the index of its tile
// button, and the other tests tap Purchase as 1, Journal as 7 and Fixed Assets as 8.
TEST_F(TilesTest, TheTableRowByRow) {
    struct Row {
        const char* label;  // English, line break kept
        QRgb accent, tileColor;
        TxnTileIcon icon;
        const char* route;
        const char* code;
    };
    const std::vector<Row> rows{
        {"Sales", 0xFF1B7A4D, 0xFFDFF3E6, TxnTileIcon::sheetPlus, "/sales", "SALE"},
        {"Purchase", 0xFF1B66B3, 0xFFDDEAF7, TxnTileIcon::cart, "/purchase", "PURCHASE"},
        {"Purchase Return", 0xFFC0392B, 0xFFFAE0DD, TxnTileIcon::noteOutlined, "/debit-note",
         "DEBIT_NOTE"},
        {"Sale Return", 0xFF1B7A4D, 0xFFDFF3E6, TxnTileIcon::noteFilled, "/credit-note",
         "CREDIT_NOTE"},
        {"Payment", 0xFFE08300, 0xFFFCEAD2, TxnTileIcon::rupee, "/payment", "PAYMENT"},
        {"Receipt", 0xFF6C3FA8, 0xFFEBE0F5, TxnTileIcon::receipt, "/receipt", "RECEIPT"},
        {"Contra", 0xFF00796B, 0xFFE0F2F1, TxnTileIcon::swap, "/contra", "CONTRA"},
        {"Journal\nVoucher", 0xFF455A64, 0xFFECEFF1, TxnTileIcon::book, "/journal", "JOURNAL"},
        {"Fixed\nAssets", 0xFF8D6E63, 0xFFEFEBE9, TxnTileIcon::machine, "/fixed-assets",
         "FIXED_ASSET"},
    };
    // Stops here when the counts differ, since the loop below uses the row numbers as indexes into
    // the table.
    ASSERT_EQ(txnTypeTiles().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TxnTypeTile& tile = txnTypeTiles()[i];
        EXPECT_EQ(card_->tileButtons()[i]->text(), t(rows[i].label)) << "the tile keeps the break";
        EXPECT_EQ(tile.accentColor, rows[i].accent);
        EXPECT_EQ(tile.tileColor, rows[i].tileColor);
        EXPECT_EQ(tile.icon, rows[i].icon);
        EXPECT_EQ(tile.routeText(), t(rows[i].route));
        EXPECT_EQ(tile.typeCodeText(), t(rows[i].code));
        // Compares addresses: the lookup must give the table's own entry and not an equal copy.
        EXPECT_EQ(txnTypeTileFor(t(rows[i].code)), &tile);
        EXPECT_EQ(tile.isFixedAssets(), i == 8);
    }
    // The stored label holds a line break, "Journal\nVoucher"; the one-line form has a space in
    // its place.
    EXPECT_EQ(txnTypeTiles()[7].oneLineLabel(), t("Journal Voucher"));
    EXPECT_EQ(txnTypeTileFor(t("STOCK")), nullptr);
    // Two by two, the ninth alone and centred.
    const QSize size = TxnTypeTileCard::tileSize(card_->width());
    // Index 1 is the right tile of the first row, so it starts one tile width plus the 12-pixel
    // gap from the card's left edge.
    EXPECT_EQ(card_->tileButtons()[1]->x(), size.width() + 12);
    // At two to a row, eight tiles fill four rows and index 8 is left alone in the fifth.
    EXPECT_EQ(card_->tileButtons()[8]->geometry().center().x(), card_->rect().center().x());
}

TEST_F(TilesTest, ThePurchaseSheetAndListOpenTheBillReadOnly) {
    TxnOptionSheet* sheet = tap(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading(), t("Purchase"));
    EXPECT_EQ(entryTexts(*sheet),
              (QStringList{t("Add New Transaction"), t("Month-wise Voucher List")}));
    QTest::mouseClick(sheet->entryButtons()[1], Qt::LeftButton);
    settle();
    auto* list = dynamic_cast<VoucherListScreen*>(nav_.top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->voucherType(), t("PURCHASE"));
    EXPECT_EQ(list->accentColor(), 0xFF1B66B3u);
    EXPECT_EQ(card_->openSheet(), nullptr) << "the sheet closed";
    // Opens voucher 42 from the list; the same number must come back as the bill's voucher id, in
    // "view" mode.
    list->open(42);
    settle();
    auto* bill = dynamic_cast<PurchaseScreen*>(nav_.top());
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->mode(), t("view"));
    EXPECT_EQ(bill->voucherId(), 42);
    EXPECT_EQ(bill->companyId(), t("C1"));

    // The bill and then the list go, which brings the card's page back on top so that another tile
    // can be tapped.
    nav_.pop();
    nav_.pop();
    settle();
    sheet = tap(7);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading(), t("Journal Voucher")) << "on one line";
}

TEST_F(TilesTest, TheNinthTileOpensOnlyTheAssetSheet) {
    TxnOptionSheet* sheet = tap(8);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading(), t("Fixed Assets"));
    EXPECT_EQ(entryTexts(*sheet),
              (QStringList{t("Buy Asset"), t("Sell Asset"), t("View Depreciation Schedule")}));
    // The root and the card's page make two; an open sheet does not count as a page.
    EXPECT_EQ(nav_.depth(), 2) << "no voucher screen, no list";
    // The checks stand in the order of the sheet's entries, as the loop uses one index for both. A
    // page of another type makes the cast null, and the check then gives false without reading a
    // company id.
    const std::vector<std::function<bool(QWidget*)>> opens{
        [](QWidget* w) {
            auto* s = dynamic_cast<BuyAssetScreen*>(w);
            return s && s->companyId() == t("C1");
        },
        [](QWidget* w) {
            auto* s = dynamic_cast<SellAssetScreen*>(w);
            return s && s->companyId() == t("C1");
        },
        [](QWidget* w) {
            auto* s = dynamic_cast<DepreciationScheduleScreen*>(w);
            return s && s->companyId() == t("C1");
        },
    };
    for (std::size_t i = 0; i < opens.size(); ++i) {
        SCOPED_TRACE(i);
        // The sheet is asked for again in every round, because the one used before may have closed
        // when its entry was clicked.
        sheet = tap(8);
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->entryButtons()[i], Qt::LeftButton);
        settle();
        EXPECT_TRUE(opens[i](nav_.top()));
        nav_.pop();
        settle();
    }
}
