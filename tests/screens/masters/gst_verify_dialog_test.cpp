// The GSTIN check without a browser: the dialog over a faked web-view channel (which answers
// it takes, closing it), the result dialog (saved as PNGs in English and Hindi) and the GSTIN
// row with its Verify button.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "services/paths/desktop_web_view_env.h"
#include "screens/app_test_fixture.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/masters/gst_verify_dialog_state.h"

using namespace orvanta;

namespace {

// Plays the native side of the web view: a faked channel answers the dialog's calls, and the tests
// send the page's events back to it. A dialog asks for a view, gets id 7, and from then on takes
// events carrying that id until an accepted answer or the close button ends it and the view is
// disposed of. The result dialog and the Verify row need no channel and are checked directly
// through their widgets. Screenshots are written for both languages along the way.
const char* kGstin = "23ABCDE1234F1Z5";

class GstVerifyScreens : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        DesktopWebViewEnv::resetForTests();
        DeploymentSettings s = DeploymentSettings::fromJson(Json::object());
        // The page address the dialog is given. Answers are judged against it by scheme and port,
        // which is why the cases below vary just those parts.
        s.gstPortalSearchUrl = QUrl(QStringLiteral("http://127.0.0.1:8443/services/searchtp"));
        DeploymentSettings::setForTests(s);
        // Only "create" needs a real reply, the view id; other calls are simply acknowledged. The
        // 7 must agree with the id used in the events sent below.
        fakes_.fake("web_view", [](const std::string& method, const Json&) -> Json {
            if (method == "create") return {{"viewId", 7}};
            return true;
        });
    }
    void TearDown() override {
        DesktopWebViewEnv::resetForTests();
        AppTestFixture::TearDown();
    }
    // Events travel as JSON text on the view's channel, the way the dialog would receive them from
    // a real view.
    void event(const char* name, Json payload) {
        fakes_.messenger().sendEvent("orvanta/web_view", name, payload.dump());
    }
    // Wraps a page's message together with the address it was sent from, so a test can vary the
    // content and the sender separately.
    void answer(const std::string& message, const char* url) {
        event("scriptMessage",
              {{"viewId", 7}, {"name", "orvantaGstAnswer"}, {"message", message}, {"url", url}});
    }
    // The fewest fields these tests need: the GSTIN, the legal name and the status.
    static std::string taxpayer(const char* gstin, const char* status = "Active") {
        return Json{{"gstin", gstin}, {"lgnm", "Sharma Traders"}, {"sts", status}}.dump();
    }
};

TEST_F(GstVerifyScreens, TakesOnlyThePortalsAnswerForTheGstinAsked) {
    QWidget host;
    host.show();
    // Blanks and lower case are given on purpose: the answer accepted later carries the plain
    // upper-case GSTIN, so the dialog must compare a tidied form. The task starts at the call,
    // which is why the dialog is already a child of the host on the next line.
    auto shown = GstVerifyDialog::show(&host, QStringLiteral(" 23abcde1234f1z5 "),
                                       DeploymentSettings::instance().gstPortalSearchUrl);
    auto* dialog = host.findChild<GstVerifyDialog*>();
    ASSERT_NE(dialog, nullptr);
    GstVerifyDialogState& state = dialog->state();
    // The view id arrives through the event loop; an answer sent before it is known could not be
    // matched to this dialog.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return state.viewId() == 7; }, 5000));
    const auto created = std::find_if(fakes_.calls().begin(), fakes_.calls().end(),
                                      [](const auto& c) { return c.method == "create"; });
    // The view is created for the dialog's own native window, not for the host's.
    EXPECT_EQ(created->args.at("window").get<quint64>(), static_cast<quint64>(dialog->winId()));
    EXPECT_TRUE(created->args.at("userDataFolder").get<std::string>().ends_with("/WebView2"));

    const char* portal = "http://127.0.0.1:8443/services/searchtp";
    // All cases run on one dialog and its error text stays once set, so the order counts: cases
    // expecting no error come first. The last one comes from another port with the bare code; had
    // it been taken, the text would be "SWEB_9000" without the message.
    struct Case {
        std::string message;
        const char* url;
        const char* error;  // the strip's error after it; "" none
    } ignored[] = {
        {taxpayer(kGstin), "http://127.0.0.1:9000/services/searchtp", ""},   // another port
        {taxpayer(kGstin), "https://127.0.0.1:8443/services/searchtp", ""},  // another scheme
        {taxpayer("07AAAAA0000A1Z5"), portal, ""},                           // another GSTIN
        {R"({"gstin": "23ABCDE1234F1Z"})", portal, ""},                      // 14 characters
        {"not json", portal, ""},
        {"[1, 2]", portal, ""},
        {R"({"errorCode": "SWEB_9000", "message": "Invalid Captcha"})", portal,
         "SWEB_9000 Invalid Captcha"},
        {R"({"errorCode": "SWEB_9000"})", "http://127.0.0.1:9000/", "SWEB_9000 Invalid Captcha"},
    };
    for (const Case& c : ignored) {
        answer(c.message, c.url);
        EXPECT_FALSE(state.answered()) << c.message << " " << c.url;
        EXPECT_EQ(state.errorText().value_or(QString()), QString::fromLatin1(c.error)) << c.message;
    }
    EXPECT_TRUE(dialog->isVisible());

    // Another view's page load does not start this one's filling; its own does.
    event("loadFinished", {{"viewId", 8}, {"url", portal}, {"ok", true}});
    EXPECT_FALSE(state.filling());
    // The same event with this view's id; only the id differs from the one ignored above.
    event("loadFinished", {{"viewId", 7}, {"url", portal}, {"ok", true}});
    EXPECT_TRUE(state.filling());

    // Both answers are sent before the task is awaited. The first ends the search, so the status
    // read below is Active and not Cancelled.
    answer(taxpayer(kGstin), portal);
    answer(taxpayer(kGstin, "Cancelled"), portal);  // a second report of a search is too late
    const auto result = QCoro::waitFor(std::move(shown));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, QStringLiteral("Active"));
    // The view must be released as the last call once the dialog is done, or it would outlive the
    // window it was made for.
    EXPECT_EQ(fakes_.callsTo("web_view").back(), "dispose");
}

TEST_F(GstVerifyScreens, TheCloseButtonGivesNoTaxpayer) {
    QWidget host;
    host.show();
    auto shown = GstVerifyDialog::show(&host, QString::fromLatin1(kGstin),
                                       DeploymentSettings::instance().gstPortalSearchUrl);
    auto* dialog = host.findChild<GstVerifyDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Closing waits for the view to exist, so that there is one to dispose of at the end.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog->state().viewId().has_value(); }, 5000));
    auto* close = dialog->findChild<QToolButton*>(QStringLiteral("gstVerifyClose"));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    // An empty result tells the caller that no answer was taken; the view is disposed of just as
    // after an accepted one.
    EXPECT_EQ(QCoro::waitFor(std::move(shown)), std::nullopt);
    EXPECT_EQ(fakes_.callsTo("web_view").back(), "dispose");
}

TEST_F(GstVerifyScreens, ResultDialogShowsTheFilledValuesAndWarnsWhenNotActive) {
    // The base answer; the loop overwrites its status and adds the cancellation date.
    Json answer = {{"gstin", kGstin},
                   {"lgnm", "Sharma Traders Pvt Ltd"},
                   {"tradeNam", "Sharma Kirana"},
                   {"sts", "Active"},
                   {"dty", "Regular"},
                   {"rgdt", "01/07/2017"},
                   {"pradr", {{"adr", "12, MG Road, Indore, Indore, Madhya Pradesh, 452001"}}}};
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    // The language is set before each dialog is built, so its texts are made in that language. Two
    // languages and two statuses give four result pictures, plus one waiting picture per language.
    for (AppLanguage l : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(l);
        const char* suffix = l == AppLanguage::english ? "_en.png" : "_hi.png";
        for (const char* status : {"Active", "Cancelled"}) {
            answer["sts"] = status;
            answer["cxdt"] = QByteArrayView(status) == "Active" ? "" : "15/03/2024";
            // The parsed taxpayer is dereferenced unchecked, so the answer above must stay
            // complete enough to parse.
            GstVerifyResultDialog d(*GstTaxpayer::fromPortalJson(answer), nullptr);
            d.show();
            const bool active = QByteArrayView(status) == "Active";
            // The warning label is created only when needed, so its absence is tested by lookup
            // and not by visibility.
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("gstVerifyNotActive")) != nullptr,
                      !active);
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("value_gstv_cancelled_on")) != nullptr,
                      !active);  // an empty value has no row
            // hasFocus() is true only in the active window, which a test run may not have.
            // focusWidget() names the child that would get the focus, so either one proves that
            // Enter lands on OK.
            EXPECT_TRUE(
                d.findChild<QPushButton*>(QStringLiteral("gstVerifyResultOk"))->hasFocus() ||
                d.focusWidget() == d.findChild<QPushButton*>(QStringLiteral("gstVerifyResultOk")));
            const QString name = QString::fromLatin1(active ? "gst_verify_result_active"
                                                            : "gst_verify_result_cancelled") +
                                 QString::fromLatin1(suffix);
            ASSERT_TRUE(d.grab().toImage().save(QDir(dir).filePath(name)));
        }
        // The verify dialog before the portal has answered.
        GstVerifyDialog verify(QString::fromLatin1(kGstin),
                               DeploymentSettings::instance().gstPortalSearchUrl, nullptr);
        verify.show();
        // Waits for the view to be set up; no answer is sent, so the picture shows the waiting
        // state.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return verify.state().ready(); }, 5000));
        ASSERT_TRUE(verify.grab().toImage().save(QDir(dir).filePath(
            QStringLiteral("gst_verify_waiting") + QString::fromLatin1(suffix))));
    }
}

// The row does not judge the GSTIN itself: the field is empty here and the button still appears
// once setShowButton(true) is called. The decision lies with the caller.
TEST_F(GstVerifyScreens, VerifyRowShowsItsButtonOnlyForAValidGstin) {
    int verified = 0;
    auto* field = new QLineEdit();
    GstinVerifyRow row(field, false, [&verified]() { ++verified; });
    row.resize(500, 60);
    // Shown before the first check, because a child of a hidden window is never visible and the
    // test for a hidden button would then prove nothing.
    row.show();
    EXPECT_EQ(row.field(), field);
    EXPECT_FALSE(row.button()->isVisible());
    row.setShowButton(true);
    EXPECT_TRUE(row.button()->isVisible());
    EXPECT_EQ(row.button()->text(), QStringLiteral("Verify GSTIN"));
    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_EQ(verified, 1);
}

}  // namespace
