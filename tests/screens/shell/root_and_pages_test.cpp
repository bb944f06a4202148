// The application root and the too-many-windows page.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "fakes/desktop_sources.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/shell/desktop_entry_gate.h"
#include "screens/shell/desktop_terms_screen.h"
#include "screens/shell/my_app.h"
#include "screens/shell/too_many_windows_app.h"

using namespace orvanta;

namespace {
using RootTest = test::AppTestFixture;
}

// Nothing in this test accepts the terms, so the gate is expected to choose the terms screen as
// its widget. The frame test in the screenshots sets desktop_terms_accepted instead.
TEST_F(RootTest, TheTitleBarSitsAboveTheNavigatorAndALanguageChangeKeepsTheStack) {
    prefs();
    MyApp app(test::processDesktopSources());
    app.resize(1100, 680);
    app.show();
    EXPECT_EQ(app.titleBar()->geometry().top(), 0);
    // mapTo gives the navigator's origin in window coordinates, so the check holds even if the
    // navigator sits inside a nested container.
    EXPECT_EQ(app.navigator()->mapTo(&app, QPoint(0, 0)).y(), app.titleBar()->height());
    ASSERT_EQ(app.navigator()->depth(), 1);
    auto* gate = qobject_cast<DesktopEntryGate*>(app.navigator()->top());
    ASSERT_NE(gate, nullptr);
    auto* terms = qobject_cast<DesktopTermsScreen*>(gate->chosenWidget());
    ASSERT_NE(terms, nullptr);

    // A plain page covers the gate, so the language change has to reach a page that is not on top.
    auto* second = new QWidget();
    app.navigator()->push(second);
    appLanguageNotifier().setValue(AppLanguage::hindi);
    EXPECT_EQ(app.navigator()->depth(), 2);
    EXPECT_EQ(app.navigator()->top(), second);
    EXPECT_TRUE(terms->termsView()->toPlainText().startsWith(DesktopTermsTexts::hindi().title))
        << "pages under the top one are rebuilt too";
    EXPECT_TRUE(app.navigator()->pop());
    EXPECT_FALSE(app.navigator()->pop()) << "the gate stays as the first page";
}

TEST_F(RootTest, TooManyWindowsPageIsEnglishAndEnterOrSpaceCloses) {
    // Hindi is set before the page is built, so the English texts below show that it ignores the
    // app's language.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    // Qt gives the main Enter key and the keypad one different codes, so both are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // Fresh fakes on each pass start the call record empty, so the count of 1 below belongs to
        // this key alone.
        test::FakeChannels fakes;
        fakes.fakeAll({"window_control"});
        TooManyWindowsApp page;
        page.resize(1100, 680);
        page.show();
        QApplication::setActiveWindow(&page);
        EXPECT_EQ(page.titleLabel()->text(),
                  QStringLiteral("Orvanta is already open in 4 windows"));
        EXPECT_EQ(page.closeButton()->text(), QStringLiteral("Close"));
        EXPECT_EQ(page.focusWidget(), page.closeButton());
        QTest::keyClick(page.closeButton(), key);
        const auto calls = fakes.callsTo("window_control");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "closeWindow"), 1);
    }
}
