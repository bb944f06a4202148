// The terms screen: its state's rules, the two texts, and the widget driven by keys and clicks.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "fakes/desktop_sources.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/shell/desktop_terms_screen.h"

using namespace orvanta;

// Tests the rules on the plain state object, with no widget: ticking, then the save that locks
// everything.
TEST(DesktopTermsState, NextIsEnabledOnlyWhileTickedAndNotSaving) {
    DesktopTermsState s;
    EXPECT_FALSE(s.nextEnabled());
    EXPECT_FALSE(s.beginSave()) << "a press before the tick does nothing";
    s.setAccepted(true);
    EXPECT_TRUE(s.nextEnabled());
    s.setAccepted(std::nullopt);
    EXPECT_FALSE(s.accepted()) << "no value counts as false";
    s.toggleAccepted();
    EXPECT_TRUE(s.accepted()) << "the label inverts the box";

    // Nothing in this test ends the save, so each check below runs in the locked state.
    EXPECT_TRUE(s.beginSave());
    EXPECT_FALSE(s.nextEnabled());
    EXPECT_FALSE(s.tickBoxEnabled());
    EXPECT_FALSE(s.beginSave()) << "a second press while saving does nothing";
    // One check covers both calls: had either got through, the box would now be unticked.
    s.toggleAccepted();
    s.setAccepted(false);
    EXPECT_TRUE(s.accepted()) << "the box does not respond while saving";
}

TEST(DesktopTermsTexts, BothTextsHaveATitleAndTheSameTenSections) {
    const TermsText& en = DesktopTermsTexts::english();
    const TermsText& hi = DesktopTermsTexts::hindi();
    EXPECT_EQ(en.title, QStringLiteral("\U0001F4CB Orvanta: Terms of Service & Privacy Policy"));
    EXPECT_TRUE(hi.title.startsWith(QStringLiteral("\U0001F4CB Orvanta: ")));
    ASSERT_EQ(en.sections.size(), 10u);
    ASSERT_EQ(hi.sections.size(), 10u);
    const char* headings[] = {"Scope of Service",
                              "Authentication, Verification & Government Portal Access",
                              "Tax Computation, Data Parsing & Mismatch Disclaimer",
                              "Data Storage & Google Drive Synchronization",
                              "QR Code, UPI Payment & Bank Account Disclaimer",
                              "User Responsibility & Data Security",
                              "Limitation of Liability",
                              "Privacy Policy",
                              "Governing Law & Jurisdiction",
                              "Changes to Terms"};
    // The sizes were asserted above, so the index stays in range. A Hindi heading carries the
    // English one at its end in brackets, as in "... (Privacy Policy)", which ties the two texts
    // together section by section.
    for (int i = 0; i < 10; ++i) {
        const QString english = QString::fromLatin1(headings[i]);
        EXPECT_EQ(en.sections[i].heading, english);
        EXPECT_TRUE(
            hi.sections[i].heading.endsWith(QStringLiteral("(") + english + QStringLiteral(")")))
            << hi.sections[i].heading.toStdString();
        EXPECT_FALSE(hi.sections[i].paragraphs.isEmpty());
    }
    // Index 5 is the sixth section, the user's responsibilities. Each paragraph that starts with a
    // bullet adds 1, so the introduction and any closing words don't count.
    int duties = 0;
    for (const QString& p : en.sections[5].paragraphs) duties += p.startsWith(QStringLiteral("• "));
    EXPECT_EQ(duties, 4);
    // Compares addresses, so textFor must return the shared text itself and not a copy. Punjabi
    // has no text of its own here and gets the English one.
    EXPECT_EQ(&DesktopTermsState::textFor(AppLanguage::punjabi), &en);
    EXPECT_EQ(&DesktopTermsState::textFor(AppLanguage::hindi), &hi);
}

namespace {

// Puts the terms screen on a navigator as its first page and shows it, since the tests need real
// focus, keys and clicks.
class TermsScreenTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        prefs();
        navigator_.push(screen_ = new DesktopTermsScreen(test::processDesktopSources()));
        navigator_.resize(1100, 636);
        navigator_.show();
    }
    NavigatorStack navigator_;
    // Points to the page pushed on navigator_; the fixture never deletes it.
    DesktopTermsScreen* screen_ = nullptr;
};

}  // namespace

TEST_F(TermsScreenTest, TheTickEnablesNextAndNextPutsTheShellInItsPlace) {
    QPushButton* next = screen_->nextButton();
    EXPECT_FALSE(next->isEnabled());
    // Asks the window for its focus widget rather than the application, which gives an answer even
    // when the window is not the active one.
    EXPECT_EQ(navigator_.focusWidget(), screen_->termsView()) << "the text takes the keys first";
    QTest::keyClick(screen_->tickBox(), Qt::Key_Space);
    EXPECT_TRUE(next->isEnabled());
    // The tick changes three times before Next: Space sets it, this click clears it and the next
    // click sets it again.
    QTest::mouseClick(screen_->tickLabel(), Qt::LeftButton);
    EXPECT_FALSE(next->isEnabled()) << "a click on the label unticks";
    EXPECT_FALSE(screen_->tickBox()->isChecked());
    QTest::mouseClick(screen_->tickLabel(), Qt::LeftButton);
    EXPECT_TRUE(screen_->tickBox()->isChecked());

    QTest::mouseClick(next, Qt::LeftButton);
    // The saving flag stays set after the press, and that is what turns the second press into a
    // no-op.
    EXPECT_TRUE(screen_->state().saving());
    screen_->pressNext();  // a second press: nothing more happens
    EXPECT_EQ(PreferenceStore::instance().getBool(QStringLiteral("desktop_terms_accepted")),
              std::optional<bool>(true));
    // A depth of 1 shows that the shell replaced the terms page; stacked above it, the depth would
    // be 2.
    EXPECT_EQ(navigator_.depth(), 1);
    EXPECT_EQ(navigator_.top()->objectName(), QStringLiteral("DesktopHomeShell"));
}

TEST_F(TermsScreenTest, EnterOnTheFocusedNextPressesIt) {
    QTest::keyClick(screen_->tickBox(), Qt::Key_Space);
    screen_->nextButton()->setFocus();
    // Return pressing a push button is not a given in Qt outside a dialog, so it is checked apart
    // from the mouse click.
    QTest::keyClick(screen_->nextButton(), Qt::Key_Return);
    EXPECT_TRUE(screen_->state().saving());
}

TEST_F(TermsScreenTest, ALanguageChangeSwapsTheTextAndKeepsTheTick) {
    QTest::keyClick(screen_->tickBox(), Qt::Key_Space);
    appLanguageNotifier().setValue(AppLanguage::hindi);
    QEvent change(QEvent::LanguageChange);
    // Sent by hand and handled before the call returns, so the new text can be read on the next
    // line. sendEvent does not take the event over, which lets the same object serve again below.
    QCoreApplication::sendEvent(screen_, &change);
    EXPECT_TRUE(screen_->termsView()->toPlainText().startsWith(DesktopTermsTexts::hindi().title));
    EXPECT_TRUE(screen_->tickBox()->isChecked());
    EXPECT_TRUE(screen_->nextButton()->isEnabled());

    // Goes from Hindi to Punjabi, so finding the English text proves a real swap and not text left
    // from the start.
    appLanguageNotifier().setValue(AppLanguage::punjabi);
    QCoreApplication::sendEvent(screen_, &change);
    EXPECT_TRUE(screen_->termsView()->toPlainText().startsWith(DesktopTermsTexts::english().title));
}
