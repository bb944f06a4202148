// The program's own title bar against a fake window-control plug-in.
#include <gtest/gtest.h>
#include <QtTest/QTest>

#include "screens/app_test_fixture.h"
#include "widgets/bars/desktop_title_bar.h"
#include "widgets/bars/caption_button.h"
#include "widgets/elided_label.h"

using namespace orvanta;

namespace {

// Shows the bar at a width of 1100 over a faked channel and counts the calls that reach it. The
// bar is built as a member before SetUp runs, but shown only once the fake is in place, because
// showing it already asks for the window's state.
class TitleBarTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The lambda reads maximized_ at each call, so a test can change the answer midway; other
        // methods simply get true.
        fakes_.fake("window_control", [this](const std::string& m, const Json&) -> Json {
            if (m == "isMaximised") return maximized_;
            return true;
        });
        bar_.resize(1100, DesktopTitleBar::kHeight);
        bar_.show();
    }
    CaptionButton* button(const char* name) {
        return bar_.findChild<CaptionButton*>(QString::fromLatin1(name));
    }
    // Counts run from the start of the test and are not cleared between steps.
    int count(const std::string& method) {
        const auto calls = fakes_.callsTo("window_control");
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }

    bool maximized_ = false;
    DesktopTitleBar bar_;
};

}  // namespace

TEST_F(TitleBarTest, ButtonsDragAndDoubleClickGoThroughTheChannel) {
    QTest::mouseClick(button("minimiseButton"), Qt::LeftButton);
    EXPECT_EQ(count("minimise"), 1);
    QTest::mouseClick(button("maximiseButton"), Qt::LeftButton);
    EXPECT_EQ(count("maximise"), 1);
    // Only the fake's answer changes here; no notification is sent to the bar.
    maximized_ = true;
    QTest::mouseDClick(&bar_, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(count("leaveMaximised"), 1) << "a double click restores a maximised window";
    QTest::mouseClick(button("closeButton"), Qt::LeftButton);
    EXPECT_EQ(count("closeWindow"), 1);

    QTest::mousePress(&bar_, Qt::LeftButton, {}, QPoint(500, 20));
    // A move names no button as its cause but lists the left one as held, which makes it a drag.
    // It lies 40 pixels to the right of the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(540, 22), bar_.mapToGlobal(QPointF(540, 22)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar_, &move);
    QTest::mouseRelease(&bar_, Qt::LeftButton, {}, QPoint(540, 22));
    // One in the whole test, so the presses of the earlier double click must not have begun a
    // move.
    EXPECT_EQ(count("beginMove"), 1);
}

TEST_F(TitleBarTest, TheMiddleIconFollowsTheWindowsNotifications) {
    EXPECT_EQ(count("isMaximised"), 1) << "asked once when first shown";
    EXPECT_EQ(button("maximiseButton")->icon(), LineIcon::maximise);
    // maximized_ stays false in this test, so the icon can change only through the event.
    fakes_.messenger().sendEvent("orvanta/window_control", "maximized", "{}");
    EXPECT_EQ(button("maximiseButton")->icon(), LineIcon::restore);
    EXPECT_EQ(button("maximiseButton")->iconSize(), 15);
    fakes_.messenger().sendEvent("orvanta/window_control", "restored", "{}");
    EXPECT_EQ(button("maximiseButton")->icon(), LineIcon::maximise);
    EXPECT_EQ(button("maximiseButton")->iconSize(), 18);
}

// The company is set through the class and not through bar_, so the first check relies on it being
// empty when the test starts.
TEST_F(TitleBarTest, TheCompanyPartFollowsTheOpenCompanyAndALongNameIsCut) {
    auto* name = bar_.findChild<ElidedLabel*>(QStringLiteral("companyName"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isVisible());
    DesktopTitleBar::company().setValue(QStringLiteral("Shree Ganesh Traders"));
    QApplication::processEvents();
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->shownText(), QStringLiteral("Shree Ganesh Traders"));

    // 400 wide letters cannot fit in 1100 pixels, so the text must end in an ellipsis, U+2026.
    DesktopTitleBar::company().setValue(QString(400, QLatin1Char('W')));
    QApplication::processEvents();
    EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(button("closeButton")->geometry().right(), bar_.width() - 1);
    // QRect::right() is the last pixel inside, hence 1099 for a width of 1100.
    EXPECT_EQ(button("closeButton")->geometry().right(), bar_.width() - 1)
        << "the caption buttons keep the right end";

    // Clearing the name hides the label again and also leaves the shared value empty for later
    // tests.
    DesktopTitleBar::company().setValue(QString());
    QApplication::processEvents();
    EXPECT_FALSE(name->isVisible());
}
