/*
 * Drives a two-sided (D and C) entry grid in a real, active window by sending it key presses, then
 * checks focus, cell text and what the grid hands back. DcGridPage hosts the grid, answers its
 * callbacks with small fakes and logs the calls in asked, while lines holds the latest report.
 * Keys go to whichever widget has focus, so a step often depends on where the step before left it.
 * The page also binds some of the grid's keys, and its counter shows whether the grid took a key
 * or the page got it.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QtGui/QShortcut>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/grids/grid_suggestion_list.h"

using namespace orvanta;
using DcCell = DesktopDcGridState::Cell;

namespace {

QVariantMap account(const char* code, const char* name) {
    return {{s("account_code"), s(code)}, {s("name_en"), s(name)}};
}

struct DcGridPage {
    explicit DcGridPage(bool readOnly = false, std::vector<DcLine> initial = {}) {
        auto* column = new QVBoxLayout(&page);
        DesktopDcGrid::Options o;
        o.accountsFor = [this](const QString&) { return accounts; };
        o.firstSide = s("D");
        o.initialLines = std::move(initial);
        o.onChanged = [this](const std::vector<DcLine>& l) { lines = l; };
        o.readOnly = readOnly;
        o.nextFocus = after = new QLineEdit(&page);
        // The typed text is taken by value because a coroutine can outlive its caller's arguments.
        // The new account must be in accounts before the name is returned: the grid gets only the
        // name back, and the code NEW can come only from that list.
        o.onAddAccount = [this](QString typed) -> QCoro::Task<std::optional<QString>> {
            asked << s("add:") + typed;
            accounts.push_back(account("NEW", "New Supplier"));
            co_return s("New Supplier");
        };
        o.onModifyAccount = [this](QString code) -> QCoro::Task<> {
            asked << s("modify:") + code;
            co_return;
        };
        o.onAmountDone = [this](DcLine line) -> QCoro::Task<> {
            // QString::number keeps six significant digits by default, so 1000 is logged as "1000"
            // but 1000000 would be logged as "1e+06".
            asked << s("amount:") + QString::number(line.amount);
            // The pause keeps the callback unfinished long enough for a test to see that focus
            // stays in the amount cell until it returns.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            asked << s("amount done");
        };
        o.infoBuilder = [](const std::optional<DcLine>& line, QWidget* parent) -> QWidget* {
            return new QLabel(line ? line->accountName : s("—"), parent);
        };
        grid = new DesktopDcGrid(std::move(o), &page);
        column->addWidget(grid);
        column->addWidget(after);
        for (const QKeySequence& k :
             {QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_F9),
              QKeySequence(Qt::ALT | Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_F1)}) {
            auto* sc = new QShortcut(k, &page);
            QObject::connect(sc, &QShortcut::activated, [this] { ++pageShortcuts; });
        }
        page.resize(1100, 600);
        page.show();
        page.activateWindow();
        // Without an active window QApplication::focusWidget() is null and key() would have no
        // target. EXPECT is used because ASSERT returns from the function, which does not compile
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    QLineEdit* c(int row, DcCell cell) { return grid->cell(row, cell); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m);
    }
    void type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), s(text)); }

    std::vector<QVariantMap> accounts{account("RENT", "Rent"), account("CASH", "Cash"),
                                      account("CAN", "Canara Bank")};
    QWidget page;
    DesktopDcGrid* grid = nullptr;
    QLineEdit* after = nullptr;
    std::vector<DcLine> lines;
    QStringList asked;
    int pageShortcuts = 0;
};

// Saves a picture only when ORVANTA_SHOT_DIR is set, so normal runs write nothing. The folder has
// to exist already, as save() does not create it.
void shootDcGrid(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + s(name) + s(".png"));
}

}  // namespace

TEST(DcGrid, EnterWaitsForTheAmountCallbackAndBalances) {
    DcGridPage p;
    p.c(0, DcCell::side)->setFocus();
    EXPECT_EQ(p.c(0, DcCell::side)->text(), s("D"));
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.c(0, DcCell::account)->hasFocus());
    p.type("ca");
    ASSERT_TRUE(p.grid->suggestions()->isVisible());
    // "ca" is found in Cash and Canara Bank but not in Rent, and the list keeps the account order,
    // so Cash is row 0.
    EXPECT_EQ(p.grid->suggestions()->count(), 2);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.grid->suggestions()->currentRow(), 1);
    p.key(Qt::Key_Up);
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.c(0, DcCell::account)->text(), s("Cash"));
    EXPECT_TRUE(p.c(0, DcCell::amount)->hasFocus());
    p.key(Qt::Key_Return);  // no amount yet: stays
    EXPECT_TRUE(p.c(0, DcCell::amount)->hasFocus());
    p.type("1000");
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.asked, QStringList{s("amount:1000")});
    EXPECT_TRUE(p.c(0, DcCell::amount)->hasFocus());  // still waiting for the host
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.c(0, DcCell::narration)->hasFocus(); }));
    EXPECT_EQ(p.asked.last(), s("amount done"));
    EXPECT_EQ(p.grid->differenceLabel()->text(), s("Difference: 1000.00"));
    p.type("rent paid");
    p.key(Qt::Key_Return);
    EXPECT_TRUE(p.c(1, DcCell::side)->hasFocus());
    EXPECT_EQ(p.c(1, DcCell::side)->text(), s("C"));
    p.type("x");  // refused
    EXPECT_EQ(p.c(1, DcCell::side)->text(), s("C"));
    p.key(Qt::Key_Return);
    p.type("rent");
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.c(1, DcCell::amount)->text(), s("1000"));  // the balancing figure
    EXPECT_EQ(p.grid->differenceLabel()->text(), QString());
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].narration, s("rent paid"));
}

TEST(DcGrid, AddAccountKeysPassTheTypedTextAndPickTheNewAccount) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
    };
    for (const Case& k : {Case{Qt::Key_F3, Qt::NoModifier}, Case{Qt::Key_F1, Qt::AltModifier},
                          Case{Qt::Key_F1, Qt::ControlModifier}}) {
        DcGridPage p;
        p.c(0, DcCell::account)->setFocus();
        p.type("New Sup");
        p.key(k.key, k.mods);
        // The add callback is a coroutine, so the test waits for its result. The line is reported
        // with its account although no amount has been entered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.lines.empty(); }));
        EXPECT_EQ(p.asked, QStringList{s("add:New Sup")});
        EXPECT_EQ(p.lines[0].accountCode, s("NEW"));
        EXPECT_TRUE(p.c(0, DcCell::amount)->hasFocus());
        EXPECT_EQ(p.pageShortcuts, 0);
    }
}

TEST(DcGrid, DeleteRepeatModifyAndViewMode) {
    const std::vector<DcLine> three{{s("D"), s("RENT"), s("Rent"), 1000, s("June")},
                                    {s("C"), s("CASH"), s("Cash"), 600, QString()},
                                    {s("C"), s("CAN"), s("Canara Bank"), 400, QString()}};
    {
        DcGridPage p(false, three);
        p.c(1, DcCell::narration)->setFocus();
        p.key(Qt::Key_F9);
        // Row 1 (Cash) is gone and Canara Bank has moved up into its place, where focus lands on
        // the side cell.
        ASSERT_EQ(p.lines.size(), 2u);
        EXPECT_EQ(p.lines[1].accountCode, s("CAN"));
        EXPECT_TRUE(p.c(1, DcCell::side)->hasFocus());
        p.c(1, DcCell::narration)->setFocus();
        p.key(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(p.c(1, DcCell::narration)->text(), s("June"));
        p.c(2, DcCell::account)->setFocus();
        p.key(Qt::Key_F7);
        EXPECT_EQ(p.c(2, DcCell::account)->text(), s("Canara Bank"));
        for (Qt::KeyboardModifier m : {Qt::AltModifier, Qt::ControlModifier}) {
            // Focus is set again in each round because the key acts on the focused row. The
            // callback gets the account's code, RENT, and not its name.
            p.c(0, DcCell::amount)->setFocus();
            p.key(Qt::Key_M, m);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.asked.size() == 2; }));
        EXPECT_EQ(p.asked, QStringList({s("modify:RENT"), s("modify:RENT")}));
        EXPECT_EQ(p.pageShortcuts, 0);
    }
    DcGridPage v(true, three);
    v.c(0, DcCell::amount)->setFocus();
    v.key(Qt::Key_F3);
    v.key(Qt::Key_F9);
    v.key(Qt::Key_F1, Qt::AltModifier);
    // Gives the event loop time to run a callback if one had been started, so that the empty log
    // is not just read too early.
    QTest::qWait(10);
    EXPECT_TRUE(v.asked.isEmpty());
    EXPECT_EQ(v.grid->state().lines().size(), 3u);
    EXPECT_EQ(v.pageShortcuts, 3);
}

TEST(DcGrid, Screenshot) {
    for (AppLanguage lang : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(lang);
        DcGridPage p(false, {{s("D"), s("RENT"), s("Rent"), 1000, s("June rent")},
                       {s("C"), s("CASH"), s("Cash"), 600, QString()},
                       {s("C"), s("CAN"), s("Canara Bank"), 399.98, s("NEFT")}});
        p.c(2, DcCell::amount)->setFocus();
        // 1000 - 600 - 399.98 = 0.02. Only the last four characters are compared because the words
        // before the figure depend on the language.
        EXPECT_EQ(p.grid->differenceLabel()->text().right(4), s("0.02"));
        shootDcGrid(p.page, lang == AppLanguage::english ? "account_grid_en" : "account_grid_hi");
    }
    // The language is shared by the whole process, and other tests compare English text such as
    // "Difference: 1000.00".
    AppLanguageNotifier::resetForTests();
}
