// The cloud-function transport against a fake server on 127.0.0.1: request shape, answers,
// errors, the time-out and an unreachable server.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/cloud/functions/cloud_function_client.h"
#include "services/cloud/functions/cloud_function_error.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// Sends calls through the CloudFunctionClient singleton to a fake HTTP server and checks both the
// request that arrives and what the caller gets back. A test sets the server's answer, then call()
// waits for the attempt() coroutine, which turns a result or a CloudFunctionError into a plain
// Outcome. The client finds the server through a base address in the PreferenceStore. Client,
// preferences and paths are shared by the whole process, so the fixture resets them around each
// test.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Holds either a result with ok set, or the code and message of the error; the other half keeps
// its defaults.
struct Outcome {
    bool ok = false;
    Json result;
    QString code;
    QString message;
};

class CloudFunctionClientTest : public ::testing::Test {
  protected:
    // The address is written last so that it lands in the store as it is after the reset. The
    // server already exists by then, since the fixture's members are built before SetUp() runs.
    void SetUp() override {
        DesktopPaths::init();
        PreferenceStore::resetForTests();
        CloudFunctionClient::resetForTests();
        setBase(server_.baseUrl());
    }
    void TearDown() override {
        CloudFunctionClient::resetForTests();
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    // Changes the preference and not the client. The address test calls this repeatedly and
    // expects the next URL to follow, so the client must not keep an old address.
    void setBase(const QString& base) {
        PreferenceStore::instance().setString(CloudFunctionClient::baseUrlKey(), base);
    }
    // The error is caught inside a coroutine: QCoro::waitFor does not carry exceptions out.
    static QCoro::Task<Outcome> attempt(Json payload) {
        Outcome out;
        try {
            // The payload is a by-value parameter, so it lives in the coroutine's frame until the
            // call has finished.
            out.result = co_await CloudFunctionClient::instance().callPublicFunction(payload);
            out.ok = true;
        } catch (const CloudFunctionError& e) {
            out.code = e.code();
            out.message = e.message();
        }
        co_return out;
    }
    Outcome call(Json payload = Json::object()) {
        // waitFor runs an event loop until the task is done, which lets the tests be written as
        // plain sequential code.
        return QCoro::waitFor(attempt(std::move(payload)));
    }

    test::TempDataRoot root_;
    test::FakeHttpServer server_;
};

TEST_F(CloudFunctionClientTest, PostsThePayloadAsDataAndReturnsTheResultObject) {
    server_.respondWith(200, R"({"result": {"files": {}}})");
    Json payload = Json::object();
    // The nested braces make an object with one key, not an array, because the inner pair starts
    // with a string.
    payload["have"] = {{"hsn_sac.csv", 2}};
    const Outcome out = call(payload);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.result.dump(), R"({"files":{}})");
    // Guards the front() below, which is undefined on an empty list, and shows that one call makes
    // one request.
    ASSERT_EQ(server_.requests().size(), 1u);
    const auto& request = server_.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/appData"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(request.body, QByteArray(R"({"data":{"have":{"hsn_sac.csv":2}}})"));
    // No sign-in channel is faked in this test, and the call goes out without a token instead of
    // failing.
    EXPECT_FALSE(request.headers.contains("authorization"));
}

TEST_F(CloudFunctionClientTest, AnswersMapToResultsOrErrors) {
    // "expect" has two uses: the dumped result when ok is true, the error code when it is false.
    // The message is compared for errors only.
    struct Case {
        int status;
        const char* body;
        bool ok;
        const char* expect;
        const char* message;
    };
    // A result that is not an object becomes {}, and a null error beside a result is no error. An
    // error object fails the call even with status 200, its status name turned into lower case
    // with hyphens and a missing message into "Server error". Answers without a usable result or
    // error object name the HTTP status instead, and so does 201 with a good result.
    const Case cases[] = {
        {200, R"({"result": null})", true, "{}", ""},
        {200, R"({"result": [1, 2]})", true, "{}", ""},
        {200, R"({"result": {"a": 1}, "error": null})", true, R"({"a":1})", ""},
        {200, R"({"error": {"status": "NOT_FOUND", "message": "No such file"}})", false,
         "not-found", "No such file"},
        {500, R"({"error": {"status": "INVALID_ARGUMENT", "message": 7}})", false,
         "invalid-argument", "7"},
        {400, R"({"error": {}})", false, "internal", "Server error"},
        {500, R"({"error": {"status": null, "message": null}})", false, "internal", "Server error"},
        {500, R"({"error": "text"})", false, "internal", "Server error (HTTP 500)."},
        {200, R"({"error": "text"})", false, "internal", "Server error (HTTP 200)."},
        {500, R"({})", false, "internal", "Server error (HTTP 500)."},
        {200, "<html>not json</html>", false, "internal", "Server error (HTTP 200)."},
        {404, "<html>Not Found</html>", false, "internal", "Server error (HTTP 404)."},
        {200, R"([1, 2])", false, "internal", "Server error (HTTP 200)."},
        {201, R"({"result": {}})", false, "internal", "Server error (HTTP 201)."},
    };
    for (const Case& c : cases) {
        server_.respondWith(c.status, c.body);
        const Outcome out = call();
        EXPECT_EQ(out.ok, c.ok) << c.body;
        if (c.ok) {
            EXPECT_EQ(out.result.dump(), c.expect) << c.body;
        } else {
            EXPECT_EQ(out.code, S(c.expect)) << c.body;
            EXPECT_EQ(out.message, S(c.message)) << c.body;
        }
    }
}

TEST_F(CloudFunctionClientTest, ASilentServerRunsIntoTheTimeOut) {
    server_.setHandler([](const test::HttpRequest&) {
        test::HttpResponse r;
        // The request is left without an answer, so the call can end only by the client's own
        // limit.
        r.hang = true;
        return r;
    });
    CloudFunctionClient::instance().setTimeout(300ms);
    const Outcome out = call();
    EXPECT_EQ(out.code, S("deadline-exceeded"));
    EXPECT_EQ(out.message, S("Server se jawab nahi aaya. Internet check karke dobara try karein."));
}

TEST_F(CloudFunctionClientTest, ARefusedConnectionIsUnavailable) {
    // The address is still loopback HTTP, so it passes the address rule and the failure comes from
    // the connection itself.
    setBase(S("http://127.0.0.1:") + QString::number(test::FakeHttpServer::closedPort()));
    const Outcome out = call();
    EXPECT_EQ(out.code, S("unavailable"));
    EXPECT_EQ(out.message, S("Server tak nahi pahunch paaye. Internet check karein."));
}

// The token comes over the "cloud_auth" channel. The second half changes the channel's answer on
// the same client and expects the header to go, so a token must not be kept from one call to the
// next.
TEST_F(CloudFunctionClientTest, ASignedInUsersTokenIsSentAsBearer) {
    test::FakeChannels channels;
    channels.fake("cloud_auth", [](const std::string&, const Json&) { return Json("tok-123"); });
    server_.respondWith(200, R"({"result": {}})");
    ASSERT_TRUE(call().ok);
    EXPECT_EQ(server_.requests().back().headers.value("authorization"),
              QByteArray("Bearer tok-123"));

    channels.fake("cloud_auth", [](const std::string&, const Json&) { return Json(nullptr); });
    ASSERT_TRUE(call().ok);
    EXPECT_FALSE(server_.requests().back().headers.contains("authorization"));
}

// A null url in the table means that the address must be refused with an exception. A path in the
// base is kept and its trailing slash not doubled. The host is judged as a whole:
// localhost.example.com starts like a loopback name but is refused.
TEST_F(CloudFunctionClientTest, OnlyHttpsOrLoopbackHttpAddressesAreUsed) {
    struct Case {
        const char* base;
        const char* url;
    };
    const Case cases[] = {
        {"https://functions.example.com", "https://functions.example.com/appData"},
        {"https://example.com/project/fn/", "https://example.com/project/fn/appData"},
        {"http://127.0.0.1:5001/p", "http://127.0.0.1:5001/p/appData"},
        {"http://[::1]:5001", "http://[::1]:5001/appData"},
        {"http://example.com", nullptr},
        {"http://localhost.example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"not an address", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        setBase(S(c.base));
        if (c.url) {
            EXPECT_EQ(CloudFunctionClient::_functionUrl(S("appData")).toString(), S(c.url))
                << c.base;
        } else {
            EXPECT_THROW(CloudFunctionClient::_functionUrl(S("appData")), CloudFunctionError)
                << c.base;
        }
    }
}

}  // namespace
