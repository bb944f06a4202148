// The cache-or-shipped choice, the check a refreshed copy must pass, and the daily refresh
// against a fake cloud function on 127.0.0.1.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "fakes/debug_capture.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/cloud/cloud_function_client.h"
#include "services/data_error.h"
#include "services/master_data/app_data_store.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/json.h"

using namespace orvanta;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString shipped(const QString& name) {
    QFile f(QDir(qEnvironmentVariable("ORVANTA_SOURCE_DIR")).filePath(S("assets/data/") + name));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

class AppDataStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DesktopPaths::init();
        PreferenceStore::resetForTests();
        CloudFunctionClient::resetForTests();
        AppDataStore::setAssetsFolder(qEnvironmentVariable("ORVANTA_SOURCE_DIR"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    }
    void TearDown() override {
        Clock::reset();
        CloudFunctionClient::resetForTests();
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    PreferenceStore& prefs() { return PreferenceStore::instance(); }
    QString cached(const QString& name) { return *AppDataStore::_cacheFile(name); }
    void useServer() { prefs().setString(CloudFunctionClient::baseUrlKey(), server_.baseUrl()); }
    void answerFiles(const Json& files) {
        Json body = Json::object();
        body["result"] = Json::object();
        body["result"]["files"] = files;
        server_.respondWith(200, QByteArray::fromStdString(body.dump()));
    }
    void check() { QCoro::waitFor(AppDataStore::dailyCheck()); }

    test::TempDataRoot root_;
    test::FakeHttpServer server_;
};

TEST_F(AppDataStoreTest, LoadPrefersAUsableCachedCopy) {
    const QString asset = S("assets/data/state_master.csv");
    const QString shippedText = shipped(S("state_master.csv"));
    EXPECT_EQ(AppDataStore::load(asset), shippedText);

    writeFile(cached(S("state_master.csv")), "  \r\n\n\t");
    EXPECT_EQ(AppDataStore::load(asset), shippedText);  // blank cache
    writeFile(cached(S("state_master.csv")), "a,b\n\xff\xfe\n");
    EXPECT_EQ(AppDataStore::load(asset), shippedText);  // not UTF-8
    writeFile(cached(S("state_master.csv")), " state_code,state_name,alpha_code\n03,Punjab,PB\n");
    EXPECT_EQ(AppDataStore::load(asset), S(" state_code,state_name,alpha_code\n03,Punjab,PB\n"));
    EXPECT_EQ(*AppDataStore::readDataFile(S("state_master.csv")),
              QByteArray(" state_code,state_name,alpha_code\n03,Punjab,PB\n"));

    EXPECT_THROW(AppDataStore::load(S("assets/data/missing.csv")), DataError);
    EXPECT_FALSE(AppDataStore::_cacheFile(S("../orvanta_preferences.db")));
}

TEST(AppDataStoreIsValid, Table) {
    const QString csv = S("code,name,alpha\n01,A,AA\n");
    struct Case {
        const char* name;
        const char* content;
        bool valid;
    };
    const Case cases[] = {
        {"s.csv", "code,name,alpha\n02,B,BB\n", true},
        {"s.csv", "\xEF\xBB\xBF  CODE,Name,ALPHA  \r\n02,B,BB", true},  // BOM, case, blanks
        {"s.csv", "\n\n code,name,alpha\n", true},                      // first non-empty line
        {"s.csv", "code,name,alpha\n", false},                          // header only
        {"s.csv", "code,name,alpha", false},
        {"s.csv", "code,name,alpha\n\n", true},          // header and an empty line
        {"s.csv", "code,name\n02,B\n", false},           // a column short
        {"s.csv", "code,alpha,name\n02,BB,B\n", false},  // columns moved
        {"s.csv", "   \n\t", false},
        {"q.json", R"({"screensaver_quotes": [{"quote": "x"}]})", true},
        {"q.json", R"({"screensaver_quotes": []})", false},
        {"q.json", R"({"quotes": ["x"]})", false},
        {"q.json", R"([{"quote": "x"}])", false},
        {"q.json", "{not json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDataStore::isValid(S(c.name), S(c.content), csv), c.valid) << c.content;
}

TEST_F(AppDataStoreTest, FirstCheckOfTheDayStoresValidFilesAndTheirVersions) {
    useServer();
    prefs().setInt(AppDataStore::versionKey(S("tax_master_2026.csv")), 3);
    const QString newStates = S("state_code,state_name,alpha_code\n03,Punjab,PB\n");
    Json files = Json::object();
    files["state_master.csv"] = {{"content", newStates.toStdString()}, {"version", 4.0}};
    files["unit_master.csv"] = {{"content", "unit,label\nKGS,KILOGRAMS\n"}, {"version", 2}};
    files["other.csv"] = {{"content", "a\nb\n"}, {"version", 9}};
    files["eway_bill_state_thresholds.csv"] = "not an object";
    answerFiles(files);

    test::DebugCapture debug;
    check();

    ASSERT_EQ(server_.requests().size(), 1u);
    const test::HttpRequest& request = server_.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/appData"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_EQ(request.body.toStdString(),
              R"({"data":{"have":{"hsn_sac.csv":0,"tax_master_2026.csv":3,)"
              R"("final_sme_tds_master_2025.csv":0,"income_tax_depreciation_rates_india.csv":0,)"
              R"("state_master.csv":0,"unit_master.csv":0,"eway_bill_state_thresholds.csv":0,)"
              R"("screensaver_quotes.json":0}}})");

    EXPECT_EQ(readFile(cached(S("state_master.csv"))), newStates);
    EXPECT_EQ(prefs().getInt(AppDataStore::versionKey(S("state_master.csv"))), 4);
    EXPECT_EQ(AppDataStore::load(S("assets/data/state_master.csv")), newStates);

    EXPECT_FALSE(QFile::exists(cached(S("unit_master.csv"))));
    EXPECT_FALSE(prefs().contains(AppDataStore::versionKey(S("unit_master.csv"))));
    EXPECT_EQ(debug.lines(), QStringList{S("AppDataStore: unit_master.csv v2 galat hai — chhoda")});
    EXPECT_FALSE(QFile::exists(cached(S("other.csv"))));
    EXPECT_EQ(prefs().getString(AppDataStore::checkedOnKey()), S("2026-3-7"));

    check();  // the same day: nothing is sent
    EXPECT_EQ(server_.requests().size(), 1u);
    Clock::setFixed(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    answerFiles(Json::object());
    check();
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_NE(server_.requests()[1].body.indexOf("\"state_master.csv\":4"), -1);
}

TEST_F(AppDataStoreTest, AFailedCheckLeavesTheDayUnmarked) {
    useServer();
    server_.respondWith(500, "oops");
    {
        test::DebugCapture debug;
        check();
        EXPECT_EQ(debug.lines(),
                  QStringList{S("AppDataStore.dailyCheck: [internal] Server error (HTTP 500).")});
    }
    EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
    check();  // the next start tries again
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(AppDataStoreTest, AVersionSentAsTextEndsTheCheckButKeepsEarlierFiles) {
    useServer();
    Json files = Json::object();
    files["state_master.csv"] = {{"content", "state_code,state_name,alpha_code\n03,Punjab,PB\n"},
                                 {"version", 5}};
    files["unit_master.csv"] = {{"content", "code,name\nKGS,KILOGRAMS\n"}, {"version", "6"}};
    answerFiles(files);
    test::DebugCapture debug;
    check();
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().front().startsWith(S("AppDataStore.dailyCheck: ")));
    EXPECT_EQ(prefs().getInt(AppDataStore::versionKey(S("state_master.csv"))), 5);
    EXPECT_FALSE(QFile::exists(cached(S("unit_master.csv"))));
    EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
}

TEST_F(AppDataStoreTest, AStoredVersionThatIsNotAnIntegerEndsTheCheckBeforeAsking) {
    useServer();
    prefs().setString(AppDataStore::versionKey(S("hsn_sac.csv")), S("7"));
    test::DebugCapture debug;
    check();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(debug.contains(S("AppDataStore.dailyCheck: app_data_v_hsn_sac.csv")));
    EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
}

TEST_F(AppDataStoreTest, AnAnswerOfUnknownFilesOnlyMarksTheDay) {
    useServer();
    Json files = Json::object();
    files["unknown.csv"] = {{"content", "a\nb\n"}, {"version", 1}};
    answerFiles(files);
    test::DebugCapture debug;
    check();
    EXPECT_TRUE(debug.lines().isEmpty());
    EXPECT_FALSE(QDir(AppDataStore::cacheFolder()).exists());
    EXPECT_EQ(prefs().getString(AppDataStore::checkedOnKey()), S("2026-3-7"));
}

TEST_F(AppDataStoreTest, WithoutAnAcceptedAddressTheCheckSaysSoAndTriesAgainLater) {
    for (const char* base : {"", "http://example.com", "ftp://127.0.0.1/x"}) {
        prefs().setString(CloudFunctionClient::baseUrlKey(), S(base));
        test::DebugCapture debug;
        check();
        ASSERT_EQ(debug.lines().size(), 1) << base;
        EXPECT_TRUE(
            debug.lines().front().startsWith(S("AppDataStore.dailyCheck: [failed-precondition]")));
        EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
    }
}

}  // namespace
