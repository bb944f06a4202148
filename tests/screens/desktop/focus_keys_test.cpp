// Where the keyboard focus goes and how it shows, in the program's real window under a window
// manager: the window opens on a drawn control, the keys a card leaves reach the shell, Tab
// stays inside the content area, a page opens with a control focused, every focus stands out
// from the ground around it, and a field's helpers let Tab go in one press.
#include <gtest/gtest.h>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <functional>
#include <memory>
#include <vector>

#include "fakes/dashboard_company.h"
#include "fakes/desktop_sources.h"
#include "fakes/home_shell_harness.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "navigation/named_routes.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/help/desktop_help_page.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/shell/desktop_terms_screen.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

class FocusKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        h_ = std::make_unique<HomeShellHarness>();
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        AppTestFixture::TearDown();
    }
    void openCompany() {
        company_ = std::make_unique<DashboardCompany>();
        h_->openCompany(company_->id(), s("Asha Enterprises"));
    }
    // Pushes a route with the company's identifier and waits for it to show.
    QWidget* openRoute(const char* route) {
        QWidget* page = h_->shell()->content()->pushNamed(s(route), company_->id());
        HomeShellHarness::settle(300);
        return page;
    }
    QWidget* find(const char* name) const {
        return h_->topPage() ? h_->topPage()->findChild<QWidget*>(s(name)) : nullptr;
    }
    static bool dialogShown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible()) return true;
        return false;
    }
    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        HomeShellHarness::settle();
    }

    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

// The pixels around `widget` (4 px beyond its edges) that its taking the focus changes by at
// least 3 : 1; the focus is on `away` before.
int pixelsTheFocusChanges(QWidget* widget, QWidget* away) {
    QWidget* window = widget->window();
    bringIntoView(widget);
    away->setFocus(Qt::TabFocusReason);
    HomeShellHarness::settle(60);
    const QRect area =
        QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-4, -4, 4, 4);
    const QImage before = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    widget->setFocus(Qt::TabFocusReason);
    HomeShellHarness::settle(60);
    const QImage after = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            n += contrastRatio(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 3.0;
    return n;
}

}  // namespace

// The window opens on the first card, drawn; Enter opens its menu. The shell hands the focus on
// and is no Tab stop of its own.
TEST_F(FocusKeys, TheWindowOpensOnTheFirstCardAndEnterOpensItsMenu) {
    EXPECT_EQ(h_->shell()->focusPolicy(), Qt::NoFocus);
    ShellNavCard* card = h_->shell()->sidePanel()->card(DesktopSection::company);
    ASSERT_TRUE(HomeShellHarness::settledOn(s("dsk_nav_company")));
    const QImage focused = card->grab().toImage();
    h_->shell()->sidePanel()->card(DesktopSection::help)->setFocus(Qt::TabFocusReason);
    HomeShellHarness::settle();
    EXPECT_NE(card->grab().toImage(), focused) << "the focused card draws no focus";
    h_->shell()->setFocus(Qt::OtherFocusReason);
    h_->run(
        {{"", "dsk_nav_company"}, {"Return", "DesktopFlyoutMenu_0"}, {"Esc", "dsk_nav_company"}});
}

// The shell's keys pressed on the card the window opened on: each does what it does from the
// shell, and the focus comes back to the card.
TEST_F(FocusKeys, TheKeysACardLeavesReachTheShell) {
    openCompany();
    using Check = std::function<bool()>;
    const struct {
        const char* keys;
        const char* what;
        Check done;
    } cases[] = {
        {"F1", "the keyboard help",
         [&] { return qobject_cast<DesktopHelpPage*>(h_->topPage()) != nullptr; }},
        {"F10", "the calculator", [&] { return !fakes_.callsTo("launcher").empty(); }},
        {"F11", "the financial year's dialog", [] { return dialogShown(); }},
        {"Ctrl+F", "the control panel's menu",
         [] { return HomeShellHarness::focusName() == s("DesktopFlyoutMenu_1"); }},
        {"Alt+F5", "a new payment", [&] { return h_->depth() == 2; }},
        {"Ctrl+B", "the balance sheet", [&] { return h_->depth() == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(HomeShellHarness::settledOn(s("dsk_nav_company")));
        ASSERT_TRUE(h_->press(c.keys));
        EXPECT_TRUE(HomeShellHarness::waitFor(c.done, 5000))
            << c.keys << " did not open " << c.what;
        closeDialogs();
        // Esc, from wherever the key left the focus, goes back to the welcome page.
        if (h_->depth() > 1 || h_->shell()->flyout()) {
            ASSERT_TRUE(h_->press("Esc"));
        }
        HomeShellHarness::waitFor([&] { return h_->depth() == 1 && !h_->shell()->flyout(); }, 5000);
    }
    EXPECT_TRUE(HomeShellHarness::settledOn(s("dsk_nav_company")));
}

// Tab from a page's last control, and Shift+Tab from its first, stay in the content area, on a
// control that draws its focus. The item master's fields stand in a scroll area, which comes
// before them in the Tab chain.
TEST_F(FocusKeys, TabNeverLeavesTheContentArea) {
    openCompany();
    const struct {
        const char* route;
        const char* last;
        const char* show;  // a button that shows the last control, pressed first
    } pages[] = {
        {"/setup", "saveButton", nullptr},
        {"/add_account", "saveAccountButton", nullptr},
        {"/add_item", "itemSave", nullptr},
        {"/balance_sheet", "reportOutputExcel", "bsView"},  // the bar shows with the sheet
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.route);
        h_->shell()->content()->popToFirst();
        HomeShellHarness::settle();
        QWidget* page = openRoute(p.route);
        ASSERT_NE(page, nullptr);
        const auto stays = [&](const char* key) {
            QWidget* from = QApplication::focusWidget();
            const QImage before = h_->app().grab().toImage();
            ASSERT_TRUE(h_->press(key));
            QWidget* to = QApplication::focusWidget();
            ASSERT_TRUE(to && page->isAncestorOf(to))
                << key << " from " << HomeShellHarness::describe(from).toStdString() << " went to "
                << HomeShellHarness::describe(to).toStdString();
            EXPECT_NE(to, from) << key;
            EXPECT_NE(h_->app().grab().toImage(), before) << key << " drew nothing";
        };
        // From the control the page opens on.
        ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
        stays("Shift+Tab");
        if (p.show) {
            ASSERT_TRUE(h_->press(std::string("Tab*") + p.show));
            ASSERT_TRUE(h_->press("Return"));
            ASSERT_TRUE(HomeShellHarness::waitFor(
                [&] {
                    QWidget* last = find(p.last);
                    return last && last->isVisible();
                },
                10000));
            HomeShellHarness::settle();
        }
        ASSERT_TRUE(h_->press(std::string("Tab*") + p.last));
        for (const char* key : {"Tab", "Shift+Tab", "Shift+Tab"}) stays(key);
    }
}

// A page opened from a menu by keys has a control of its own focused, the profile among them.
TEST_F(FocusKeys, APageOpenedFromAMenuFocusesItsFirstControl) {
    openCompany();
    h_->run({{"Ctrl+F", "DesktopFlyoutMenu_1"}});
    ASSERT_TRUE(h_->press("Return"));
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return h_->depth() == 2; }, 5000));
    HomeShellHarness::settle(300);
    QWidget* page = h_->topPage();
    ASSERT_STREQ(page->metaObject()->className(), "orvanta::ProfileScreen");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && page->isAncestorOf(focus))
        << "focus on " << HomeShellHarness::describe(focus).toStdString();
    EXPECT_TRUE(focus->focusPolicy() & Qt::TabFocus) << focus->objectName().toStdString();
}

// Every kind of focus look stands out from what is around it by 3 : 1 over at least a ring's
// half (the width and the height of the control in pixels); a focused card's value reads on its
// ground; an unticked box's edge stands out from white.
TEST_F(FocusKeys, TheFocusStandsOutFromItsGround) {
    openCompany();
    const struct {
        const char* route;  // none: the terms page
        const char* control;
        bool inner;  // the control's line edit
    } cases[] = {
        {"/setup", "nameField", true},  // a required field
        {"/setup", "saveButton", false},
        {"/profile", "languageCard", false},
        {nullptr, "termsNextButton", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        h_->shell()->content()->popToFirst();
        HomeShellHarness::settle();
        if (c.route) {
            ASSERT_NE(openRoute(c.route), nullptr);
        } else {
            h_->shell()->content()->push(new DesktopTermsScreen(test::processDesktopSources()));
            HomeShellHarness::settle(300);
        }
        if (c.route == nullptr) {  // Next waits for the box to be ticked
            auto* box = qobject_cast<QCheckBox*>(find("termsTickBox"));
            ASSERT_NE(box, nullptr);
            ASSERT_FALSE(box->isChecked());
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect edge =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            // As the window paints it, the page's white behind the box.
            const QImage drawn =
                box->window()
                    ->grab(QRect(box->mapTo(box->window(), QPoint(0, 0)), box->size()))
                    .toImage();
            double best = 0;
            for (int y = edge.top(); y <= edge.bottom(); ++y)
                for (int x = edge.left(); x <= edge.right(); ++x)
                    best = std::max(best, contrastRatio(QColor(drawn.pixel(x, y)), Qt::white));
            EXPECT_GE(best, 3.0) << "an unticked box's edge";
            box->setChecked(true);
            HomeShellHarness::settle();
        }
        QWidget* control = find(c.control);
        ASSERT_NE(control, nullptr);
        if (c.inner) control = control->findChild<QLineEdit*>();
        QWidget* away = nullptr;
        for (auto* w : h_->topPage()->findChildren<QWidget*>())
            if (w != control && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !control->isAncestorOf(w) &&
                !w->isAncestorOf(control)) {
                away = w;
                break;
            }
        ASSERT_NE(away, nullptr);
        EXPECT_GE(pixelsTheFocusChanges(control, away), control->width() + control->height());
        if (std::string(c.control) == "languageCard") {
            auto* value = control->findChild<QLabel*>(s("trailing"));
            ASSERT_NE(value, nullptr);
            EXPECT_GE(textContrast(value), 4.5) << "the focused card's value";
        }
    }
}

// The HSN suggestions close when Tab leaves their field; a voucher's date box lets Tab and
// Shift+Tab go in one press.
TEST_F(FocusKeys, AFieldsHelpersLetTabGoInOnePress) {
    openCompany();
    ASSERT_NE(openRoute("/add_item"), nullptr);
    auto* options = qobject_cast<QListWidget*>(find("itemHsnOptions"));
    ASSERT_NE(options, nullptr);
    h_->run({{"Tab*itemHsn", "itemHsn"}, {"\"6109\"", "itemHsn"}});
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return options->isVisible(); }, 5000))
        << "no suggestions for 6109";
    ASSERT_TRUE(h_->press("Tab"));
    EXPECT_NE(HomeShellHarness::focusName(), s("itemHsn"));
    HomeShellHarness::settle(200);
    EXPECT_FALSE(options->isVisible()) << "the suggestions stay open after Tab";

    for (const char* route : {"/payment", "/receipt"}) {
        SCOPED_TRACE(route);
        h_->shell()->content()->popToFirst();
        HomeShellHarness::settle();
        ASSERT_TRUE(h_->shell()->content()->pushNamed(
            s(route), route_args::voucher(company_->id(), 0xFFE08300, s("add"))));
        HomeShellHarness::settle(300);
        QWidget* date = find("voucherDate");
        ASSERT_NE(date, nullptr);
        for (const char* key : {"Tab", "Shift+Tab"}) {
            date->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(HomeShellHarness::settledOn(s("voucherDate")));
            ASSERT_TRUE(h_->press(key));
            EXPECT_NE(HomeShellHarness::focusName(), s("voucherDate")) << key;
        }
    }
}
