// The company picker: filtering, the highlight and its keys, scrolling it into view, selecting.
#include <gtest/gtest.h>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "language/app_strings.h"
#include "screens/desktop/companies/desktop_company_list_page.h"

using namespace orvanta;

namespace {

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Identifiers are padded to three digits and count from 1, so companies(4) runs from OVCOMP001 to
// OVCOMP004 and the row at index 2 is OVCOMP003. The last field stays empty, and n = 0 gives an
// empty list.
std::vector<DesktopCompanyRow> companies(int n) {
    std::vector<DesktopCompanyRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("OVCOMP%1").arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Company %1").arg(i), t("2024-25"), QString()});
    return rows;
}

// The callback holds this and appends to picked, so picked is declared before page: it is built
// first and outlives the page.
struct Picker {
    explicit Picker(std::vector<DesktopCompanyRow> rows)
        : page(std::move(rows), t("Select Company"),
               [this](const DesktopCompanyRow& r) { picked << r.id; }) {
        page.resize(900, 600);
        page.show();
        // Qt reports a focus widget only while one of its windows is active; the events are then
        // run so that a test starts on a settled page.
        QApplication::setActiveWindow(&page);
        QCoreApplication::processEvents();
    }
    // Keys go straight to the search field, so the list must be driven from there.
    void key(Qt::Key k) { QTest::keyClick(page.searchField(), k); }
    QStringList picked;
    DesktopCompanyListPage page;
};

}  // namespace

TEST(DesktopCompanyList, FiltersByNameIdentifierAndGstin) {
    Picker p({{t("OVCOMP001"), t("Shree Ganesh Traders"), t("2024-25"), t("27AAPFU0939F1ZV")},
              {t("OVCOMP002"), t("Ravi Stores"), t("2023-24, 2024-25"), QString()},
              {t("OVCOMP003"), t("Ganesh Agencies"), t("2024-25"), t("09ABCDE1234F1Z5")}});
    EXPECT_EQ(QApplication::focusWidget(), p.page.searchField());
    auto ids = [&]() {
        QStringList out;
        for (const auto& r : p.page.state().filtered()) out << r.id;
        return out;
    };
    struct Case {
        const char* search;
        QStringList ids;
    } cases[] = {
        {"ganesh", {t("OVCOMP001"), t("OVCOMP003")}},
        {"  RAVI ", {t("OVCOMP002")}},
        {"comp003", {t("OVCOMP003")}},
        {"aapfu", {t("OVCOMP001")}},
    };
    // Each setText replaces the last search, and no events run before the check, so the filter has
    // to follow the text at once.
    for (const Case& c : cases) {
        p.page.searchField()->setText(t(c.search));
        EXPECT_EQ(ids(), c.ids) << c.search;
    }
    // The last search, "aapfu", left one row, so Down has nowhere to go.
    QTest::keyClick(p.page.searchField(), Qt::Key_Down);
    EXPECT_EQ(p.page.state().highlight(), 0);
    // Two rows match; Down moves the highlight from index 0 to 1, which the label, counting from
    // one, shows as record 2.
    p.page.searchField()->setText(t("ganesh"));
    QTest::keyClick(p.page.searchField(), Qt::Key_Down);
    EXPECT_EQ(p.page.recordLabel()->text(), t("Record 2 of 2"));
    p.page.searchField()->setText(t("nothing like it"));
    EXPECT_EQ(p.page.emptyLabel()->text(), AppStrings::of(t("dsk_company_no_match")));
    EXPECT_TRUE(p.page.emptyLabel()->isVisible());
    EXPECT_FALSE(p.page.selectButton()->isEnabled());
    EXPECT_TRUE(p.page.recordLabel()->text().isEmpty());
    // Clearing the search brings back all three rows with the highlight on the first.
    p.page.searchField()->clear();
    EXPECT_EQ(ids().size(), 3);
    EXPECT_EQ(p.page.state().highlight(), 0);
    EXPECT_EQ(p.page.recordLabel()->text(), t("Record 1 of 3"));
}

TEST(DesktopCompanyList, NoCompanyAtAll) {
    Picker p({});
    EXPECT_EQ(p.page.emptyLabel()->text(), AppStrings::of(t("cp_add_company_first")));
    EXPECT_FALSE(p.page.selectButton()->isEnabled());
    EXPECT_TRUE(p.page.recordLabel()->text().isEmpty());
    // With no rows, Return must not reach the callback.
    p.key(Qt::Key_Return);
    p.key(Qt::Key_Down);
    EXPECT_TRUE(p.picked.isEmpty());
}

TEST(DesktopCompanyList, KeysMoveWithoutWrappingAndEnterSelectsOnce) {
    Picker p(companies(4));
    p.key(Qt::Key_Up);
    EXPECT_EQ(p.page.state().highlight(), 0);
    // A page is longer than what is left of the four rows, so the highlight stops at the last,
    // index 3.
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(p.page.state().highlight(), 3);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.page.state().highlight(), 3);
    // This leaves index 2, OVCOMP003, for Enter to pick below.
    p.key(Qt::Key_Up);
    EXPECT_TRUE(p.page.searchField()->text().isEmpty());
    // Enter held: one press, then repeats.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(p.page.searchField(), &press);
    for (int i = 0; i < 3; ++i) {
        // The final true marks the event as an auto-repeat, which must pick nothing.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(p.page.searchField(), &repeat);
    }
    EXPECT_EQ(p.picked, QStringList(t("OVCOMP003")));
    // The keypad's Enter and the button add one pick each to the one from Return, making three.
    p.key(Qt::Key_Enter);
    QTest::mouseClick(p.page.selectButton(), Qt::LeftButton);
    EXPECT_EQ(p.picked.size(), 3);
}

TEST(DesktopCompanyList, ScrollsTheHighlightIntoView) {
    std::vector<DesktopCompanyRow> rows = companies(30);
    Picker p(rows);
    p.page.table()->setFixedHeight(170);
    QCoreApplication::processEvents();
    // The scroll value below depends on this height: at 204 the view covers 204 to 374.
    ASSERT_EQ(p.page.table()->viewport()->height(), 170);
    QScrollBar* bar = p.page.table()->verticalScrollBar();
    p.key(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 204);
    p.key(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);
    // The page was built from a copy, so the shorter list reaches it only through setRows.
    rows.resize(12);
    p.page.setRows(rows);
    // PageUp left the highlight at index 0, so two steps down reach record 3, counted against the
    // new total.
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.page.recordLabel()->text(), t("Record 3 of 12"));
}
