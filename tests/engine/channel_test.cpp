// The application reaches every plug-in through the engine's named channels.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/channel_call_scan.h"
#include "engine_qt.h"
#include "fakes/debug_capture.h"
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
    // The window is driven by its own method names; other window libraries' names are unknown.
    for (const char* method :
         {"ensureInitialized", "waitUntilReadyToShow", "startDragging", "unmaximize"}) {
        const ChannelResult r = callOn("window_control", method);
        EXPECT_FALSE(r.ok) << method;
        EXPECT_EQ(r.errorCode, QStringLiteral("not-implemented")) << method;
    }
    const ChannelResult unknown = callOn("no_such_plugin", "ping");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.errorCode, QStringLiteral("not-implemented"));
    // The unused platform features say so instead.
    EXPECT_EQ(callOn("permission", "request").errorCode, QStringLiteral("unavailable"));
}

TEST_F(EngineFixture, WindowControlDrivesTheTopLevelWindow) {
    EXPECT_TRUE(callOn("window_control", "retitle", {{"title", "Orvanta"}}).ok);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvanta"));
    EXPECT_TRUE(callOn("window_control", "setSmallestSize", {{"width", 1100}, {"height", 680}}).ok);
    EXPECT_EQ(window->minimumSize(), QSize(1100, 680));
    const ChannelResult bad = callOn("window_control", "setSmallestSize", {{"width", "x"}});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.errorCode, QStringLiteral("bad-arguments"));
}

TEST_F(EngineFixture, CloudStandInsRememberTheSettingsAndSignNobodyIn) {
    ASSERT_TRUE(callOn("cloud_core", "configure", {{"project", {{"projectId", "p1"}}}}).ok);
    EXPECT_EQ(callOn("cloud_core", "configuration").value.at("projectId"), "p1");
    const ChannelResult token = callOn("cloud_auth", "signInToken");
    ASSERT_TRUE(token.ok);
    EXPECT_TRUE(token.value.is_null());
}

TEST(FakeChannelsTest, AFakeHandlerTakesThePlaceOfAPlugin) {
    test::FakeChannels fakes;
    fakes.fake("print", [](const std::string& method, const Json&) {
        return Json{{"printed", method == "printPdfWithDialog"}};
    });
    const ChannelResult r = callOn("print", "printPdfWithDialog", {{"path", "/tmp/x.pdf"}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.at("printed"), true);
    EXPECT_EQ(fakes.callsTo("print"), std::vector<std::string>{"printPdfWithDialog"});
    EXPECT_FALSE(callOn("launcher", "openWebAddress").ok);  // not faked: no handler at all
}

// Whatever a handler does, its caller hears exactly one answer; a second one is dropped and
// said on the debug output.
TEST(MessengerTest, EveryCallGetsExactlyOneAnswer) {
    engine::Messenger messenger;
    messenger.setMethodHandler("orvanta/twice", [](const std::string& method, const std::string&,
                                                   engine::ReplyFn reply) {
        reply(engine::ChannelReply::success("1"));
        if (method == "replyTwice") reply(engine::ChannelReply::success("2"));
        if (method == "replyThenThrow") throw std::runtime_error("after the answer");
    });
    for (const char* method : {"replyTwice", "replyThenThrow"}) {
        SCOPED_TRACE(method);
        std::ostringstream log;
        std::streambuf* previous = std::clog.rdbuf(log.rdbuf());
        std::vector<engine::ChannelReply> answers;
        messenger.invoke("orvanta/twice", method, "{}",
                         [&answers](engine::ChannelReply r) { answers.push_back(std::move(r)); });
        std::clog.rdbuf(previous);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].ok);
        EXPECT_EQ(answers[0].resultJson, "1");
        const std::string logged = log.str();
        EXPECT_NE(logged.find("orvanta/twice"), std::string::npos) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
}

TEST_F(EngineFixture, MaximiseAndRestoreSendTheirEvents) {
    std::vector<std::string> events;
    controller->engine()->messenger().setEventListener(
        host::channelNameFor("window_control"),
        [&events](const std::string& event, const std::string&) { events.push_back(event); });
    ASSERT_TRUE(callOn("window_control", "watchState").ok);
    ASSERT_TRUE(callOn("window_control", "watchState").ok);  // a second time: one watcher
    window->resize(800, 600);
    window->show();
    // The platform may report a state on its own in between; what counts is the state the
    // window settles in.
    ASSERT_TRUE(callOn("window_control", "maximise").ok);
    EXPECT_TRUE(QTest::qWaitFor([&events] { return !events.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "maximized");
    EXPECT_EQ(events.back(), "maximized");
    events.clear();
    ASSERT_TRUE(callOn("window_control", "leaveMaximised").ok);
    EXPECT_TRUE(QTest::qWaitFor([&events] { return !events.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "restored");
    EXPECT_FALSE(window->isMaximized());
}

// A minimum size is a size a window can have: negative or beyond what Qt can make (16,777,215
// pixels) is refused and changes nothing; one larger than the screen is applied.
TEST_F(EngineFixture, MinimumSizeRefusesSizesNoWindowCanHave) {
    ASSERT_TRUE(callOn("window_control", "setSmallestSize", {{"width", 300}, {"height", 200}}).ok);
    struct Case {
        Json width, height;
    } refused[] = {{-5, -5}, {1000000000, 1000000000}, {16777216, 10}, {10, -1}, {1e300, 10}};
    for (const Case& c : refused) {
        const ChannelResult r =
            callOn("window_control", "setSmallestSize", {{"width", c.width}, {"height", c.height}});
        EXPECT_FALSE(r.ok) << c.width << " x " << c.height;
        EXPECT_EQ(r.errorCode, QStringLiteral("invalid-argument")) << c.width << " x " << c.height;
        EXPECT_EQ(window->minimumSize(), QSize(300, 200));
    }
    ASSERT_TRUE(callOn("window_control", "setSmallestSize", {{"width", 4000}, {"height", 3000}}).ok);
    EXPECT_EQ(window->minimumSize(), QSize(4000, 3000));
}

// Qt 6.4 has no way to re-read the installed fonts: the engine says so instead of pretending.
TEST_F(EngineFixture, ReloadingTheSystemFontsSaysItCannot) {
    test::DebugCapture capture;
    controller->engine()->reloadSystemFonts();
    ASSERT_EQ(capture.lines().size(), 1) << capture.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(capture.lines().front().contains(QStringLiteral("font")));
}

// The file dialog does not run a loop of its own inside the call: the call returns at once and
// the answer comes when the dialog closes.
TEST_F(EngineFixture, TheFileDialogAnswersWhenItClosesWithoutBlockingTheCall) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("statement.csv"));
    QFile(file).open(QIODevice::WriteOnly);
    window->show();
    bool callReturned = false;
    bool dialogSawReturnedCall = false;
    bool dialogFound = false;
    std::function<void()> answerDialog = [&]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            dialogFound = true;
            dialogSawReturnedCall = callReturned;
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        QTimer::singleShot(20, answerDialog);
    };
    QTimer::singleShot(20, answerDialog);
    std::vector<engine::ChannelReply> answers;
    const Json args = {{"title", "Import"}, {"startFolder", dir.path().toStdString()}};
    controller->engine()->messenger().invoke(
        host::channelNameFor("file_dialog"), "chooseFileToOpen", args.dump(),
        [&answers](engine::ChannelReply r) { answers.push_back(std::move(r)); });
    callReturned = true;
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return !answers.empty(); }, 10000));
    EXPECT_TRUE(dialogFound);
    EXPECT_TRUE(dialogSawReturnedCall);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].ok) << answers[0].errorMessage;
    EXPECT_EQ(Json::parse(answers[0].resultJson), file.toStdString());
}

// Several files chosen at once come back as the list of their paths, in a dialog that takes only
// files that are there.
TEST_F(EngineFixture, TheFileDialogAnswersEveryFileChosenAtOnce) {
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"Master.xml", "Vouchers.xml", "Balances.xml"}) {
        files << dir.filePath(QString::fromLatin1(name));
        QFile(files.back()).open(QIODevice::WriteOnly);
    }
    window->show();
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    std::function<void()> answerDialog = [&]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            mode = dialog->fileMode();
            QStringList quoted;
            for (const QString& f : files) quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
            // Typed into the name box as a user would: selectFile leaves the name box as it is
            // while the box has the focus (as it has once the window is active).
            auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(typed, nullptr);
            typed->setText(quoted.join(QLatin1Char(' ')));
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        QTimer::singleShot(20, answerDialog);
    };
    QTimer::singleShot(20, answerDialog);
    const ChannelResult r = callOn("file_dialog", "chooseFilesToOpen",
                                   {{"startFolder", dir.path().toStdString()},
                                    {"filters", Json::array({{{"name", "Busy data"},
                                                              {"extensions", {"xml"}}}})}});
    ASSERT_TRUE(r.ok) << r.errorMessage.toStdString();
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_TRUE(r.value.is_array()) << r.value.dump();
    std::set<std::string> answered;
    for (const Json& p : r.value) answered.insert(p.get<std::string>());
    std::set<std::string> expected;
    for (const QString& f : files) expected.insert(f.toStdString());
    EXPECT_EQ(answered, expected);

    // Cancelled, the answer is null, as for one file.
    std::function<void()> cancelDialog = [&]() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                return static_cast<QDialog*>(dialog)->reject();
        QTimer::singleShot(20, cancelDialog);
    };
    QTimer::singleShot(20, cancelDialog);
    const ChannelResult cancelled = callOn("file_dialog", "chooseFilesToOpen");
    ASSERT_TRUE(cancelled.ok);
    EXPECT_TRUE(cancelled.value.is_null());
}

// Every (channel, method) the program's sources call is in the method table of the real
// plug-in on that channel, as the plug-in itself answers it: a fake answering a test can never
// hide a method the program would call in vain.
TEST_F(EngineFixture, EveryChannelMethodTheProgramCallsIsServedByARealPlugin) {
    const test::ChannelCallScan scan =
        test::scanChannelCalls(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + QStringLiteral("/app"));
    EXPECT_TRUE(scan.unreadable.isEmpty()) << scan.unreadable.join(QLatin1Char('\n')).toStdString();
    // The program calls the file dialog, printing, the credential store, the web view, the
    // window, the screens, the launcher, the network state and the cloud stand-ins.
    std::set<QString> calledPlugins;
    for (const test::ChannelCall& c : scan.calls) calledPlugins.insert(c.plugin);
    EXPECT_GE(calledPlugins.size(), 9u);
    EXPECT_GE(scan.calls.size(), 50u);

    std::map<QString, std::set<QString>> served;
    for (const std::string& plugin : order) {
        const ChannelResult pong = callOn(plugin.c_str(), "ping");
        ASSERT_TRUE(pong.ok) << plugin;
        ASSERT_TRUE(pong.value.contains("methods")) << plugin;
        for (const Json& m : pong.value.at("methods"))
            served[QString::fromStdString(plugin)].insert(QString::fromStdString(m.get<std::string>()));
    }
    // Methods this platform does not have, with where the program tells the user so. None today.
    const std::map<std::pair<QString, QString>, const char*> notOnThisPlatform;
    for (const test::ChannelCall& c : scan.calls) {
        if (served[c.plugin].count(c.method) || notOnThisPlatform.count({c.plugin, c.method}))
            continue;
        ADD_FAILURE() << c.where.toStdString() << " calls " << c.plugin.toStdString() << "."
                      << c.method.toStdString() << ", which no plug-in serves";
    }
}

TEST_F(EngineFixture, APluginAnswersOnlyTheMethodsItsTableNames) {
    const ChannelResult pong = callOn("file_dialog", "ping");
    ASSERT_TRUE(pong.ok);
    EXPECT_EQ(pong.value.at("methods"),
              Json::array({"chooseFileToOpen", "chooseFileToSave", "chooseFilesToOpen", "chooseFolder"}));
    EXPECT_EQ(callOn("file_dialog", "chooseFiles").errorCode, QStringLiteral("not-implemented"));
    // A channel of no methods still says so.
    EXPECT_EQ(callOn("cloud_documents", "ping").value.at("methods"), Json::array());
}

// The scan follows a call back to its literals through local names, helpers that return a
// channel and helpers that hand a name on; a call it cannot follow is named, never skipped.
TEST(ChannelCallScanTest, FollowsNamesBackToTheirLiteralsAndNamesWhatItCannot) {
    QTemporaryDir root;
    const auto write = [&root](const char* path, const char* text) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(QString::fromLatin1(path))).path());
        QFile f(root.filePath(QString::fromLatin1(path)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("platform/door.h", "class Door {\n  static constexpr const char* kPlugin = \"door\";\n};\n");
    write("platform/door.cpp", R"CPP(
namespace {
// channel.call(QStringLiteral("inAComment"));
QCoro::Task<Json> ask(const char* name, Json args = Json::object()) {
    const QString method = QString::fromLatin1(name);
    const MessageChannel channel(QString::fromLatin1(Door::kPlugin));
    const ChannelResult r = co_await channel.call(method, std::move(args));
    co_return r.value;
}
QCoro::Task<> tell(const char* method) { co_await ask(method); }
}
QCoro::Task<> Door::open() { return tell("open"); }
QCoro::Task<> Door::shut() { return ask("shut", Json{{"hard", true}}); }
)CPP");
    write("screens/hall.cpp", R"CPP(
MessageChannel bell() { return MessageChannel(QStringLiteral("bell")); }
const char* kScript = R"JS(el.set.call(el, 1))JS";
QCoro::Task<> callOn(MessageChannel on, QString method) { co_await on.call(method); }
void ring(QString what) {
    bell().call(QStringLiteral("ring"), Json{{"n", 1'000}, {"c", '"'}});
    const MessageChannel lamp = MessageChannel(s("lamp"));
    lamp.call(QStringLiteral("light"));
    callOn(MessageChannel(QStringLiteral("fan")), QStringLiteral("spin"));
    lamp.call(what);
}
)CPP");
    const test::ChannelCallScan scan = test::scanChannelCalls(root.path());
    std::set<std::pair<QString, QString>> pairs;
    for (const test::ChannelCall& c : scan.calls) pairs.insert({c.plugin, c.method});
    const std::set<std::pair<QString, QString>> expected = {
        {QStringLiteral("door"), QStringLiteral("open")},  {QStringLiteral("door"), QStringLiteral("shut")},
        {QStringLiteral("bell"), QStringLiteral("ring")},  {QStringLiteral("lamp"), QStringLiteral("light")},
        {QStringLiteral("fan"), QStringLiteral("spin")}};
    EXPECT_EQ(pairs, expected);
    ASSERT_EQ(scan.unreadable.size(), 1) << scan.unreadable.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(scan.unreadable.front().startsWith(QStringLiteral("screens/hall.cpp:10:")))
        << scan.unreadable.front().toStdString();
}
