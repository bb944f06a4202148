// The application reaches every plug-in through the engine's named channels.
#include <QtCore/QDir>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "engine_qt.h"
#include "fakes/fake_channels.h"
#include "orvanta/engine.h"
#include "platform/message_channel.h"
#include "plugin_order.h"
#include "plugin_registry.h"

using namespace orvanta;

namespace {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString build = qEnvironmentVariable("ORVANTA_BUILD_DIR");
        auto project = engine::EngineProject::fromDataFolder(build.toStdString() + "/tests",
                                                            "empty_app_data");
        controller = engine::ViewController::create(800, 600, project);
        ASSERT_NE(controller->engine(), nullptr) << controller->failureReason();
        ASSERT_TRUE(controller->hasView());
        window = std::make_unique<QWidget>();
        QWidget* view =
            engine::viewWidget(controller->engine()->registrarForPlugin("window_control"));
        view->setParent(window.get());
        order = plugins::registerPlatformPlugins(*controller->engine());
        MessageChannel::setMessenger(&controller->engine()->messenger());
    }
    void TearDown() override {
        MessageChannel::setMessenger(nullptr);
        window.reset();
        controller.reset();
    }
    std::unique_ptr<engine::ViewController> controller;
    std::unique_ptr<QWidget> window;
    std::vector<std::string> order;
};

ChannelResult callOn(const char* plugin, const char* method, Json args = Json::object()) {
    return QCoro::waitFor(MessageChannel(QString::fromLatin1(plugin))
                              .call(QString::fromLatin1(method), std::move(args)));
}

}  // namespace

TEST_F(EngineFixture, RegistersThirteenPluginsInTheHostOrderAndEachAnswers) {
    const std::vector<std::string> expected = {
        "cloud_documents", "connectivity",      "file_dialog", "cloud_auth", "cloud_core",
        "web_view",        "secure_storage",    "user_verification", "permission", "print",
        "screen_info",     "launcher",          "window_control"};
    EXPECT_EQ(order, expected);
    for (const auto& name : expected) {
        const ChannelResult r = callOn(name.c_str(), "ping");
        ASSERT_TRUE(r.ok) << name;
        EXPECT_EQ(r.value.at("plugin"), name);
    }
}

TEST_F(EngineFixture, UnknownMethodsAndChannelsAnswerNotImplemented) {
    for (const char* plugin : {"window_control", "print", "cloud_core", "launcher"}) {
        const ChannelResult r = callOn(plugin, "noSuchMethod");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, QStringLiteral("not-implemented")) << plugin;
    }
    const ChannelResult unknown = callOn("no_such_plugin", "ping");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.errorCode, QStringLiteral("not-implemented"));
    // The unused platform features say so instead.
    EXPECT_EQ(callOn("permission", "request").errorCode, QStringLiteral("unavailable"));
}

TEST_F(EngineFixture, WindowControlDrivesTheTopLevelWindow) {
    EXPECT_TRUE(callOn("window_control", "setTitle", {{"title", "Orvanta"}}).ok);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvanta"));
    EXPECT_TRUE(callOn("window_control", "setMinimumSize", {{"width", 1100}, {"height", 680}}).ok);
    EXPECT_EQ(window->minimumSize(), QSize(1100, 680));
    const ChannelResult bad = callOn("window_control", "setMinimumSize", {{"width", "x"}});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.errorCode, QStringLiteral("bad-arguments"));
}

TEST_F(EngineFixture, CloudKitStandInsRememberOptionsAndHaveNoUser) {
    ASSERT_TRUE(callOn("cloud_core", "initializeApp", {{"options", {{"projectId", "p1"}}}}).ok);
    EXPECT_EQ(callOn("cloud_core", "options").value.at("projectId"), "p1");
    const ChannelResult token = callOn("cloud_auth", "getIdToken");
    ASSERT_TRUE(token.ok);
    EXPECT_TRUE(token.value.is_null());
}

TEST(FakeChannelsTest, AFakeHandlerTakesThePlaceOfAPlugin) {
    test::FakeChannels fakes;
    fakes.fake("print", [](const std::string& method, const Json&) {
        return Json{{"printed", method == "printPdf"}};
    });
    const ChannelResult r = callOn("print", "printPdf", {{"path", "/tmp/x.pdf"}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.at("printed"), true);
    EXPECT_EQ(fakes.callsTo("print"), std::vector<std::string>{"printPdf"});
    EXPECT_FALSE(callOn("launcher", "launchUrl").ok);  // not faked: no handler at all
}
