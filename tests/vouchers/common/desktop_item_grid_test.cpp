/*
 * Runs the item grid as a user would, with key presses in an active window, and checks focus,
 * suggestions, the description dialog and the lines sent to the host. Page holds the grid, a field
 * after it and fake add and modify handlers; it logs handler calls in asked, keeps the newest
 * report in lines and counts reports and page shortcuts. Handlers and dialogs may finish after the
 * key press returns, so the tests wait for focus or data to change before they go on. The row data
 * itself is read through the grid's state().
 */
#include <gtest/gtest.h>

#include <QtGui/QShortcut>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/grids/grid_suggestion_list.h"

using namespace orvanta;
using Cell = DesktopItemGridState::Cell;

namespace {

QVariantMap item(const char* name, const char* unit, double price, const char* hsn = "4820",
                 double gst = 12) {
    return {{s("item_name"), s(name)}, {s("hsn_code"), s(hsn)},     {s("gst_rate"), gst},
            {s("unit"), s(unit)},      {s("selling_price"), price}, {s("purchase_price"), 0}};
}

// All three names contain "pen", which the suggestion count relies on, and KG is a unit that the
// grid turns into KGS.
std::vector<QVariantMap> items() {
    return {item("Pen Blue", "PCS", 10), item("Pen Red", "BOX", 12), item("Pencil", "KG", 5)};
}

// A page with the grid, a field after it, and page shortcuts on the grid's keys.
struct Page {
    explicit Page(bool readOnly = false, bool askDescription = false,
                  std::vector<DesktopItemLine> initial = {}) {
        auto* column = new QVBoxLayout(&page);
        DesktopItemGrid::Options o;
        o.masterItems = items();
        o.priceKeys = {s("selling_price"), s("purchase_price")};
        o.initialLines = std::move(initial);
        o.onChanged = [this](const std::vector<DesktopItemLine>& l) {
            lines = l;
            ++reports;
        };
        o.askDescription = askDescription;
        o.readOnly = readOnly;
        o.nextFocus = after = new QLineEdit(&page);
        // The new list has to be in the grid before the name is returned, because the grid then
        // needs to find Notebook among its own items. The grid pointer is still null when this
        // lambda is made, but it is not read until the handler runs.
        o.onAddItem = [this](QString typed) -> QCoro::Task<std::optional<QString>> {
            asked << s("add:") + typed;
            std::vector<QVariantMap> list = items();
            list.push_back(item("Notebook", "NOS", 40, "4820", 18));
            grid->setMasterItems(list);
            co_return s("Notebook");
        };
        // No name comes back, so a test can press the modify keys one after the other and still
        // find Pen Blue in row 0.
        o.onModifyItem = [this](QString name) -> QCoro::Task<std::optional<QString>> {
            asked << s("modify:") + name;
            co_return std::nullopt;
        };
        grid = new DesktopItemGrid(std::move(o), &page);
        column->addWidget(grid);
        column->addWidget(after);
        // The page binds keys that the grid also handles. A key the grid takes for itself leaves
        // pageShortcuts unchanged; in view mode the page gets it.
        for (const QKeySequence& k :
             {QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_F7),
              QKeySequence(Qt::ALT | Qt::Key_F2), QKeySequence(Qt::ALT | Qt::Key_M)}) {
            auto* sc = new QShortcut(k, &page);
            QObject::connect(sc, &QShortcut::activated, [this] { ++pageShortcuts; });
        }
        page.resize(1100, 700);
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    QLineEdit* c(int row, Cell cell) { return grid->cell(row, cell); }
    void type(int row, Cell cell, const char* text) {
        c(row, cell)->setFocus();
        QTest::keyClicks(c(row, cell), s(text));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m);
    }

    QWidget page;
    DesktopItemGrid* grid = nullptr;
    QLineEdit* after = nullptr;
    std::vector<DesktopItemLine> lines;
    int reports = 0;
    int pageShortcuts = 0;
    QStringList asked;
};

// Does nothing unless ORVANTA_SHOT_DIR names a folder, which must already exist.
void shoot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + s(name) + s(".png"));
}

}  // namespace

TEST(ItemGrid, EnterRunsThroughTheCellsAndTheNextRow) {
    Page p;
    p.type(0, Cell::item, "pen");
    ASSERT_TRUE(p.grid->suggestions()->isVisible());
    EXPECT_EQ(p.grid->suggestions()->count(), 3);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.grid->suggestions()->currentRow(), 1);
    p.key(Qt::Key_Up);
    p.key(Qt::Key_Up);
    // Up was pressed twice from row 1: the highlight stops at the top and does not wrap to the
    // last row.
    EXPECT_EQ(p.grid->suggestions()->currentRow(), 0);
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.c(0, Cell::item)->text(), s("Pen Red"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.c(0, Cell::quantity)->hasFocus(); }));
    QTest::keyClicks(p.c(0, Cell::quantity), s("3"));
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.c(0, Cell::unit)->hasFocus());
    // Selecting first lets kg replace the BOX that the pick filled in, not join it.
    p.c(0, Cell::unit)->selectAll();
    QTest::keyClicks(p.c(0, Cell::unit), s("kg"));
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.c(0, Cell::unit)->text(), s("KGS"));
    EXPECT_TRUE(p.c(0, Cell::rate)->hasFocus());
    // The rate needs no typing: the pick filled in 12, so the row is complete and Enter goes to
    // the next one, with an amount of 3 × 12 = 36.00.
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.c(1, Cell::item)->hasFocus());
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].unit, s("KGS"));
    EXPECT_EQ(p.lines[0].quantity, 3.0);
    EXPECT_EQ(p.lines[0].rate, 12.0);
    EXPECT_EQ(p.grid->amountLabel(0)->text(), s("36.00"));
    EXPECT_EQ(p.grid->amountTotal()->text(), s("36.00"));

    // An unknown name keeps the text and shows the notice with its action.
    p.type(1, Cell::item, "zzz");
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.grid->notice()->isVisible());
    // Enter on an empty item cell leaves the grid.
    p.c(2, Cell::item)->setFocus();
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.after->hasFocus());
    EXPECT_EQ(p.pageShortcuts, 0);
}

TEST(ItemGrid, AddItemKeysPassTheTypedTextAndPickTheNewItem) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
    };
    // A new page for each key combination keeps the log, the lines and the shortcut count from
    // carrying over.
    for (const Case& k : {Case{Qt::Key_F3, Qt::NoModifier}, Case{Qt::Key_F2, Qt::AltModifier},
                          Case{Qt::Key_F2, Qt::ControlModifier}}) {
        Page p;
        p.type(0, Cell::item, "Note");
        p.key(k.key, k.mods);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.c(0, Cell::quantity)->hasFocus(); }));
        EXPECT_EQ(p.c(0, Cell::item)->text(), s("Notebook"));
        EXPECT_EQ(p.asked, QStringList{s("add:Note")});
        QTest::keyClicks(p.c(0, Cell::quantity), s("2"));
        ASSERT_EQ(p.lines.size(), 1u);
        EXPECT_EQ(p.lines[0].name, s("Notebook"));
        EXPECT_EQ(p.lines[0].gstRate, 18.0);
        EXPECT_EQ(p.c(0, Cell::rate)->text(), s("40"));
        EXPECT_EQ(p.pageShortcuts, 0);  // the page's own F3 and Alt+F2 stayed quiet
    }
}

TEST(ItemGrid, DeleteRepeatAndModifyKeys) {
    std::vector<DesktopItemLine> initial;
    for (const char* n : {"Pen Blue", "Pen Red", "Pencil"})
        initial.push_back({.name = s(n),
                           .hsn = s("4820"),
                           .gstRate = 12,
                           .unit = s("PCS"),
                           .quantity = 2,
                           .rate = 5});
    Page p(false, false, initial);
    p.c(1, Cell::item)->setFocus();
    p.key(Qt::Key_F9);
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[1].name, s("Pencil"));
    EXPECT_TRUE(p.c(1, Cell::item)->hasFocus());

    p.c(2, Cell::quantity)->setFocus();
    p.key(Qt::Key_F7);
    EXPECT_EQ(p.c(2, Cell::quantity)->text(), s("2"));
    p.c(2, Cell::item)->setFocus();
    p.key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(p.c(2, Cell::item)->text(), s("Pencil"));
    // The unit comes from the master item (KG, shown as KGS) and not from the row above, whose
    // stored line says PCS: repeating an item works like a fresh pick.
    EXPECT_EQ(p.c(2, Cell::unit)->text(), s("KGS"));
    // The repeated quantity 2 and the master price 5 make row 2 a full third line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.lines.size() == 3u; }));

    for (Qt::KeyboardModifier m : {Qt::AltModifier, Qt::ControlModifier}) {
        // Both keys act on the row with focus, so the cell is focused again before each one and
        // both calls name the item in row 0.
        p.c(0, Cell::rate)->setFocus();
        p.key(Qt::Key_M, m);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.asked.size() == 2; }));
    EXPECT_EQ(p.asked, QStringList({s("modify:Pen Blue"), s("modify:Pen Blue")}));
    EXPECT_EQ(p.pageShortcuts, 0);
    shoot(p.page, "item_grid_lines_en");
}

TEST(ItemGrid, ViewModeBindsNothing) {
    std::vector<DesktopItemLine> initial{
        {.name = s("Pen Blue"), .unit = s("PCS"), .quantity = 1, .rate = 10}};
    Page p(true, false, initial);
    p.c(0, Cell::quantity)->setFocus();
    p.key(Qt::Key_F3);
    p.key(Qt::Key_F9);
    // Leaves time for a handler to run if one had been started; without it the empty log would
    // prove little.
    QTest::qWait(10);
    EXPECT_TRUE(p.asked.isEmpty());
    EXPECT_EQ(p.grid->state().lines().size(), 1u);
    EXPECT_EQ(p.pageShortcuts, 2);  // the page's shortcuts get them
    EXPECT_TRUE(p.c(0, Cell::rate)->isReadOnly());
}

TEST(ItemGrid, ThePickOpensTheDescriptionDialog) {
    Page p(false, true);
    p.type(0, Cell::item, "pencil");
    p.key(Qt::Key_Return);
    QDialog* dialog = nullptr;
    // The key press may return before the dialog is up, so the lambda keeps looking for it by
    // object name until it is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = p.page.findChild<QDialog*>(s("itemDescriptionDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowTitle(), s("Item Description — Pencil"));
    auto* field = dialog->findChild<QLineEdit*>();
    QTest::keyClicks(field, s("  blue "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.grid->state().row(0).description.isEmpty(); }));
    EXPECT_EQ(p.grid->state().row(0).description, s("blue"));
    p.page.activateWindow();
    QTest::keyClicks(p.c(0, Cell::quantity), s("1"));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].description, s("blue"));
    // page.focusWidget() gives the page's own focus cell even while its window is not active,
    // unlike QApplication::focusWidget().
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.page.focusWidget() == p.c(0, Cell::quantity); }));

    // Escape changes nothing.
    const int reports = p.reports;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.page));
    p.type(1, Cell::item, "pen b");
    p.key(Qt::Key_Return);
    // The first dialog may still exist as a hidden child, so the search takes a visible one and
    // not the first by name.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QDialog* d : p.page.findChildren<QDialog*>())
            if (d->isVisible()) return (dialog = d), true;
        return false;
    }));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), s("red"));
    QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Escape);
    // Escape drops the text red but keeps the pick, and focus goes on to the quantity just as it
    // does after Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.page.focusWidget() == p.c(1, Cell::quantity); }));
    EXPECT_EQ(p.grid->state().row(1).description, QString());
    EXPECT_EQ(p.reports, reports + 1);  // only the pick
}

TEST(ItemGrid, Screenshot) {
    for (AppLanguage lang : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(lang);
        std::vector<DesktopItemLine> initial{{.name = s("Pen Blue"),
                                              .hsn = s("4820"),
                                              .gstRate = 12,
                                              .unit = s("PCS"),
                                              .quantity = 10,
                                              .rate = 10},
                                             {.name = s("Pen Red"),
                                              .hsn = s("4820"),
                                              .gstRate = 12,
                                              .unit = s("BOX"),
                                              .quantity = 2,
                                              .rate = 120,
                                              .description = s("Gel, 0.5 mm")},
                                             {.name = s("Pencil"),
                                              .hsn = s("9609"),
                                              .gstRate = 12,
                                              .unit = s("KGS"),
                                              .quantity = 1.5,
                                              .rate = 80}};
        Page p(false, true, initial);
        p.c(1, Cell::rate)->setFocus();
        p.type(3, Cell::item, "pen");
        EXPECT_TRUE(p.grid->suggestions()->isVisible());
        shoot(p.page, lang == AppLanguage::english ? "item_grid_en" : "item_grid_hi");
        // Moving focus out of the item cell closes the suggestion list, so the second picture
        // shows the grid without it.
        p.c(1, Cell::rate)->setFocus();
        EXPECT_FALSE(p.grid->suggestions()->isVisible());
        shoot(p.page, lang == AppLanguage::english ? "item_grid_panel_en" : "item_grid_panel_hi");
    }
    // The chosen language is shared by the whole process and would otherwise carry over into tests
    // that compare English text.
    AppLanguageNotifier::resetForTests();
}
