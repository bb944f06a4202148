// The portal addresses from the deployment settings and the login-filling page script, without
// a browser: what the script carries and that no stored text can break out of its literal.
#include <gtest/gtest.h>

#include "services/config/deployment_settings.h"
#include "services/eservices/e_service_portal.h"
#include "utils/json.h"

using namespace orvanta;

namespace {

QString ps(const char* text) { return QString::fromUtf8(text); }

class EServicePortalTest : public ::testing::Test {
  protected:
    // The settings set by a test are static state, so they are put back after each one; otherwise
    // the hosts of one test would decide the start pages of the next.
    void TearDown() override { DeploymentSettings::resetForTests(); }
};

TEST_F(EServicePortalTest, StartPagesComeFromTheDeploymentSettingHttpOnlyForLoopback) {
    DeploymentSettings::setForTests(DeploymentSettings::fromJson(Json::parse(R"({
        "eservice_portal_hosts": {"gst": "http://127.0.0.1:8123", "e_way_bill": "http://ewb.example",
                                  "e_filing": "https://EFILE.example:8443", "traces": 7}})")));
    // A default-constructed set of hosts carries the built-in addresses, so the refused entry is
    // compared with the default itself rather than with a copy of it.
    const QUrl builtInEway = EServicePortalHosts().eWayBill;
    EXPECT_EQ(EServicePortal::startPage(EServiceType::gst),
              QUrl(ps("http://127.0.0.1:8123/services/login")));
    EXPECT_EQ(EServicePortal::startPage(EServiceType::eWayBill).host(), builtInEway.host());
    EXPECT_EQ(EServicePortal::startPage(EServiceType::eWayBill).scheme(), ps("https"));
    EXPECT_EQ(EServicePortal::startPage(EServiceType::eFiling).toString(),
              ps("https://efile.example:8443/iec/foservices/#/login"));
    // Both e-filing kinds share one page, so the single e_filing setting moves them together.
    EXPECT_EQ(EServicePortal::startPage(EServiceType::tdsEFiling),
              EServicePortal::startPage(EServiceType::eFiling));
    EXPECT_EQ(EServicePortal::startPage(EServiceType::traces).toString(),
              ps("https://www.tdscpc.gov.in/auth/login/loginScreen"));
    // A kind without a portal gives an empty address, which callers have to expect.
    EXPECT_TRUE(EServicePortal::startPage(EServiceType::computation).isEmpty());
}

TEST_F(EServicePortalTest, HomeIsSchemeHostAndPort) {
    const QUrl start(ps("http://127.0.0.1:8123/services/login"));
    struct Case {
        const char* page;
        bool home;
    } cases[] = {
        {"http://127.0.0.1:8123/other?x=1#y", true},
        {"http://localhost:8123/services/login", false},
        {"http://127.0.0.1:8124/services/login", false},
        {"https://127.0.0.1:8123/services/login", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EServicePortal::isHome(QUrl(ps(c.page)), start), c.home) << c.page;
    // The host is lowered and the default port dropped, so an address with :443 and one without it
    // have the same origin, as the next check needs.
    EXPECT_EQ(EServicePortal::originOf(QUrl(ps("https://Portal.example:443/a"))),
              ps("https://portal.example"));
    EXPECT_TRUE(EServicePortal::isHome(QUrl(ps("https://portal.example/x")),
                                       QUrl(ps("https://portal.example:443/y"))));
}

TEST_F(EServicePortalTest, EveryValueIsOneClosedLiteralWithoutCarriageReturns) {
    // The values try to leave the literal in different ways: a quote that closes it, a trailing
    // backslash that would escape the closing quote, a script end tag, line breaks including
    // U+2028, and the script's own placeholders.
    const QString nasty[] = {
        ps("a'b\\c\nd\re"), ps("\"; alert(1); \""), ps("</script><script>x()"),
        ps("back\\"), QString(QChar(0x2028)) + ps("line"), ps("@PASS@ and @USER@"), ps("₹ ਪੰਜਾਬੀ")};
    for (const QString& value : nasty) {
        const QString literal = EServicePortal::jsEscape(value);
        QString expected = value;
        expected.remove(QLatin1Char('\r'));
        // Parsing fails unless the whole text is exactly one JSON string, so this proves both that
        // the literal is closed and that the value survives, less its carriage returns.
        EXPECT_EQ(QString::fromStdString(Json::parse(literal.toStdString()).get<std::string>()),
                  expected)
            << literal.toStdString();
        EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
        EXPECT_FALSE(literal.contains(QChar(0x2028)));
    }
    EXPECT_EQ(EServicePortal::jsEscape(ps("a'b\\c\nd\re")), ps("\"a'b\\\\c\\nde\""));

    // The user ID and password go in once each, as their literals, whatever they hold.
    const QUrl start(ps("https://portal.example/services/login"));
    // A user ID that reads like the password's placeholder would receive the password if the
    // placeholders were replaced one after another over the same text.
    const QString user = ps("@PASS@"), password = ps("pw @USER@ '\"");
    const QString script =
        EServicePortal::fillScript(EServiceType::gst, user, password, false, start);
    EXPECT_TRUE(script.contains(ps("USER = ") + EServicePortal::jsEscape(user) + ps(", PASS = ") +
                                EServicePortal::jsEscape(password) + ps(";")))
        << script.left(400).toStdString();
    // The origin is checked in the page itself, before anything is looked at.
    EXPECT_TRUE(script.contains(ps("var HOME = \"https://portal.example\";\n  if (location.origin !== HOME) return;")));
}

TEST_F(EServicePortalTest, HintsModeStepAndTimingFollowTheKind) {
    struct Case {
        EServiceType type;
        const char* mode;
        const char* userHints;
        const char* continueHints;
    } cases[] = {
        {EServiceType::gst, "single", "[\"username\"]", "[]"},
        {EServiceType::eWayBill, "single", "[\"username\"]", "[]"},
        {EServiceType::eFiling, "twostep", "[\"pan\",\"aadhaar\",\"user id\"]", "[\"continue\"]"},
        {EServiceType::tdsEFiling, "twostep", "[\"pan\",\"aadhaar\",\"user id\"]", "[\"continue\"]"},
        {EServiceType::traces, "single", "[\"tan\",\"user id\",\"userid\"]", "[]"},
    };
    const QUrl start(ps("https://portal.example/"));
    for (const Case& c : cases) {
        const QString script = EServicePortal::fillScript(c.type, ps("u"), ps("p"), true, start);
        EXPECT_TRUE(script.contains(ps("var MODE = \"") + ps(c.mode) + ps("\""))) << c.mode;
        EXPECT_TRUE(script.contains(ps("USER_HINTS = ") + ps(c.userHints) +
                                    ps(", PASS_HINTS = [\"password\"], CONTINUE_HINTS = ") +
                                    ps(c.continueHints)))
            << c.userHints;
        EXPECT_TRUE(script.contains(ps("var stepOne = true;")));
        EXPECT_TRUE(script.contains(ps("EVERY = 500, MAX = 600, CONTINUE_AFTER = 400")));
        // Neither "u" nor "p" holds an @, so one found here would be a placeholder left unfilled.
        EXPECT_FALSE(script.contains(QLatin1Char('@')));
    }
    EServicePortal::setFillTimingForTests({20, 10, 40});
    EXPECT_TRUE(EServicePortal::fillScript(EServiceType::gst, {}, {}, false, start)
                    .contains(ps("EVERY = 20, MAX = 10, CONTINUE_AFTER = 40")));
    // The timing is static too and TearDown does not restore it, so the test has to.
    EServicePortal::resetFillTimingForTests();
}

}  // namespace
