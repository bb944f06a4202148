// The cache-or-shipped choice, the check a refreshed copy must pass, and the daily refresh
// against a fake cloud function on 127.0.0.1.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "fakes/debug_capture.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/cloud/functions/cloud_function_client.h"
#include "utils/data_error.h"
#include "services/master_data/app_data_store.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/json.h"

using namespace orvanta;

namespace {

// Decodes as UTF-8, so literals may hold Hindi text or the bytes of a byte order mark.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Reads from the source tree, not from the cache. A name without a shipped file gives an empty
// text, because an unopened QFile has nothing to read.
QString shipped(const QString& name) {
    QFile f(QDir(qEnvironmentVariable("ORVANTA_SOURCE_DIR")).filePath(S("assets/data/") + name));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Makes the folder first, since the cache folder need not exist yet. The file is closed, and so
// flushed, when f goes out of scope. ASSERT_TRUE needs a void function and leaves only this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty text; tests that care about the difference
// ask QFile::exists.
QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// The paths, preferences, cloud client and clock are shared by the whole process, so they are set
// up and reset around each test. The temporary root and the fake server are members and exist
// before SetUp runs; the server is new for each test, so its list of requests starts empty.
class AppDataStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DesktopPaths::init();
        PreferenceStore::resetForTests();
        CloudFunctionClient::resetForTests();
        AppDataStore::setAssetsFolder(qEnvironmentVariable("ORVANTA_SOURCE_DIR"));
        // The daily check depends on the date, so the clock stands still at 7 March 2026, 10:00,
        // until a test moves it.
        Clock::setFixed(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    }
    // Undoes the set-up in reverse order, with the paths last.
    void TearDown() override {
        Clock::reset();
        CloudFunctionClient::resetForTests();
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    PreferenceStore& prefs() { return PreferenceStore::instance(); }
    // _cacheFile gives no path for a name that leaves the cache folder, so use this only with
    // plain file names.
    QString cached(const QString& name) { return *AppDataStore::_cacheFile(name); }
    // The client takes its address from the preferences; a test has to call this before check() to
    // reach the fake server.
    void useServer() { prefs().setString(CloudFunctionClient::baseUrlKey(), server_.baseUrl()); }
    // Wraps the files in the envelope the client expects, {"result": {"files": ...}}. An empty
    // object stands for an answer with nothing new.
    void answerFiles(const Json& files) {
        Json body = Json::object();
        body["result"] = Json::object();
        body["result"]["files"] = files;
        server_.respondWith(200, QByteArray::fromStdString(body.dump()));
    }
    // Blocks until the coroutine has ended, so files and preferences can be examined right after
    // it. Failures of the check show up as debug lines, not as exceptions here.
    void check() { QCoro::waitFor(AppDataStore::dailyCheck()); }

    test::TempDataRoot root_;
    test::FakeHttpServer server_;
};

TEST_F(AppDataStoreTest, LoadPrefersAUsableCachedCopy) {
    const QString asset = S("assets/data/state_master.csv");
    const QString shippedText = shipped(S("state_master.csv"));
    EXPECT_EQ(AppDataStore::load(asset), shippedText);

    // The cached copy gets worse and then better: blank, then with bytes that UTF-8 never
    // contains, then usable. The first two must fall back to the shipped text instead of failing.
    writeFile(cached(S("state_master.csv")), "  \r\n\n\t");
    EXPECT_EQ(AppDataStore::load(asset), shippedText);  // blank cache
    writeFile(cached(S("state_master.csv")), "a,b\n\xff\xfe\n");
    EXPECT_EQ(AppDataStore::load(asset), shippedText);  // not UTF-8
    // The header starts with a space on purpose: the text must come back exactly as stored, not
    // trimmed.
    writeFile(cached(S("state_master.csv")), " state_code,state_name,alpha_code\n03,Punjab,PB\n");
    EXPECT_EQ(AppDataStore::load(asset), S(" state_code,state_name,alpha_code\n03,Punjab,PB\n"));
    EXPECT_EQ(*AppDataStore::readDataFile(S("state_master.csv")),
              QByteArray(" state_code,state_name,alpha_code\n03,Punjab,PB\n"));

    // With neither a cached nor a shipped copy there is nothing to fall back to, so load throws.
    EXPECT_THROW(AppDataStore::load(S("assets/data/missing.csv")), DataError);
    // A name that climbs out of the cache folder gets no path; otherwise a refreshed file could
    // overwrite the preferences.
    EXPECT_FALSE(AppDataStore::_cacheFile(S("../orvanta_preferences.db")));
}

// A received copy is taken only when the reader of that very file reads every row of it and
// finds at least one; anything else would empty a table, read the header as a row, or fail at
// every later start.
TEST(AppDataStoreIsValid, TheFilesOwnReaderMustTakeItWhole) {
    // These headers are joined with rows below, so a case differs from a valid file in just the
    // detail it is about.
    const QString states = S("state_code,state_name,alpha_code\n");
    const QString tds = S("section,rate,threshold_and_notes,tds_ledger\n");
    const QString tax =
        S("Assessment_year,regime,age_group,slab_min,slab_max,rate_percent,"
          "std_deduction_salary,rebate_87a_income_limit,rebate_87a_max_amt,"
          "marginal_relief_applicable,cess_percent\n");
    const QString taxRow = S("2026-27,New,All,0,400000,0,75000,1200000,60000,1,4\n");
    const QString dep =
        S("block_id,block_name,category,rate_percent,asset_code,description,"
          "appendix_entry,effective_from,notes\n");
    const QString depRow = S("PM15,Plant,Plant,15,PM_GENERAL,General,x,2017-04-01,\n");
    struct Case {
        const char* name;
        QString content;
        bool valid;
    };
    // Each file follows its own reader, so the rules differ. A byte order mark, CRLF and blanks
    // around the header are accepted for the states, but a header in other letter case or after an
    // empty line is not. In "02,,BB" the name is missing and in "02,B,BBB" the code is too long,
    // so that file has no usable row. An unknown name such as other.csv is refused whatever it
    // holds. The last case nests 100,000 arrays, which must end in a refusal and not exhaust the
    // stack.
    const Case cases[] = {
        {"state_master.csv", states + S("02,B,BB\n"), true},
        {"state_master.csv", S("\xEF\xBB\xBF  state_code,state_name,alpha_code  \r\n02,B,BB"),
         true},
        {"state_master.csv", states + S("03,पंजाब,PB\n"), true},
        {"state_master.csv", S("STATE_CODE,State_Name,ALPHA_CODE\n02,B,BB\n"), false},
        {"state_master.csv", S("\n") + states + S("02,B,BB\n"), false},   // leading blank line
        {"state_master.csv", states, false},                              // header only
        {"state_master.csv", states + S("\n\n"), false},                  // and blank lines
        {"state_master.csv", states + S("02,B\n"), false},                // a row too short
        {"state_master.csv", states + S("02,,BB\n02,B,BBB\n"), false},    // no usable row
        {"state_master.csv", S("state_code,state_name\n02,B\n"), false},  // a column short
        {"final_sme_tds_master_2025.csv", tds + S("1009 Rent,0.1,x,TDS Rent\n"), true},
        {"final_sme_tds_master_2025.csv", tds + S("\n\n"), false},
        {"final_sme_tds_master_2025.csv", S("\n") + tds + S("1009 Rent,0.1,x,TDS Rent\n"), false},
        {"final_sme_tds_master_2025.csv", tds + S("1009 Rent,0.1,\"x\n"), false},
        {"tax_master_2026.csv", tax + taxRow, true},
        {"tax_master_2026.csv", tax.toUpper() + taxRow, false},
        {"tax_master_2026.csv", tax + S("2026-27,New,All,0,400000,5%,75000,1200000,60000,1,4\n"),
         false},
        {"tax_master_2026.csv", tax + S("\n"), false},
        {"income_tax_depreciation_rates_india.csv", dep + depRow, true},
        {"income_tax_depreciation_rates_india.csv", S("\n") + dep + depRow, false},
        {"income_tax_depreciation_rates_india.csv", dep + S("PM15,Plant,Plant,15,PM_X,A, B,x,y,\n"),
         false},
        {"unit_master.csv", S("code,name\nKGS,KILOGRAMS\n"), true},
        {"unit_master.csv", S("code,name\nKGS\n"), false},
        {"eway_bill_state_thresholds.csv",
         S("state_code,state_name,intra_state_limit,inter_state_limit\n07,Delhi,100000,50000\n"),
         true},
        {"eway_bill_state_thresholds.csv",
         S("state_code,state_name,intra_state_limit,inter_state_limit\n07,Delhi,-5,50000\n"),
         false},
        {"hsn_sac.csv",
         S("HSN_CD,HSN_Description,gst_rate,is_dynamic,uqc_code,keywords,business_category,"
           "remarks\n0401,Milk,5%,0,LTR,,,\n"),
         true},
        {"hsn_sac.csv",
         S("HSN_CD,HSN_Description,gst_rate,is_dynamic,uqc_code,keywords,business_category,"
           "remarks\n0401,Milk,five,0,LTR,,,\n"),
         false},
        {"other.csv", S("a\nb\n"), false},
        {"state_master.csv", S("   \n\t"), false},
        {"screensaver_quotes.json", S(R"({"screensaver_quotes": [{"quote": "x"}]})"), true},
        {"screensaver_quotes.json", S(R"({"screensaver_quotes": []})"), false},
        {"screensaver_quotes.json", S(R"({"screensaver_quotes": [{"quote": ""}, 7]})"), false},
        {"screensaver_quotes.json", S(R"({"quotes": ["x"]})"), false},
        {"screensaver_quotes.json", S(R"([{"quote": "x"}])"), false},
        {"screensaver_quotes.json", S("{not json"), false},
        {"screensaver_quotes.json",
         S(R"({"screensaver_quotes":[{"quote":)") + QString(100000, u'[') + QString(100000, u']') +
             S("}]}"),
         false},
    };
    // The message shows only the first 300 characters, because the nested case is over 200,000
    // long.
    for (const Case& c : cases)
        EXPECT_EQ(AppDataStore::isValid(S(c.name), c.content, shipped(S(c.name))), c.valid)
            << c.name << ": " << c.content.left(300).toStdString();
}

TEST_F(AppDataStoreTest, FirstCheckOfTheDayStoresValidFilesAndTheirVersions) {
    useServer();
    // A stored version has to appear in the request; files without one are reported as 0.
    prefs().setInt(AppDataStore::versionKey(S("tax_master_2026.csv")), 3);
    const QString newStates = S("state_code,state_name,alpha_code\n03,Punjab,PB\n");
    Json files = Json::object();
    // Four entries, four outcomes: a valid file whose version comes as 4.0 and is stored as the
    // integer 4, one with a wrong header, one with an unknown name, and one that is not an object.
    // The bad ones must not stop the valid one.
    files["state_master.csv"] = {{"content", newStates.toStdString()}, {"version", 4.0}};
    files["unit_master.csv"] = {{"content", "unit,label\nKGS,KILOGRAMS\n"}, {"version", 2}};
    files["other.csv"] = {{"content", "a\nb\n"}, {"version", 9}};
    files["eway_bill_state_thresholds.csv"] = "not an object";
    answerFiles(files);

    // The capture has to exist before the check runs, or its messages would be missed.
    test::DebugCapture debug;
    check();

    ASSERT_EQ(server_.requests().size(), 1u);
    const test::HttpRequest& request = server_.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/appData"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_FALSE(request.headers.contains("authorization"));
    // The body is compared as text, so the order of the files is fixed too: a change to the list
    // of files or its order needs a change here.
    EXPECT_EQ(request.body.toStdString(),
              R"({"data":{"have":{"hsn_sac.csv":0,"tax_master_2026.csv":3,)"
              R"("final_sme_tds_master_2025.csv":0,"income_tax_depreciation_rates_india.csv":0,)"
              R"("state_master.csv":0,"unit_master.csv":0,"eway_bill_state_thresholds.csv":0,)"
              R"("screensaver_quotes.json":0}}})");

    EXPECT_EQ(readFile(cached(S("state_master.csv"))), newStates);
    EXPECT_EQ(prefs().getInt(AppDataStore::versionKey(S("state_master.csv"))), 4);
    // load now returns the new copy, so a refresh takes effect without a restart.
    EXPECT_EQ(AppDataStore::load(S("assets/data/state_master.csv")), newStates);

    // A refused file leaves neither a copy nor a version. Storing version 2 would tell the server
    // that the file is up to date and keep a corrected copy of that version from being asked for.
    EXPECT_FALSE(QFile::exists(cached(S("unit_master.csv"))));
    EXPECT_FALSE(prefs().contains(AppDataStore::versionKey(S("unit_master.csv"))));
    // The whole list is compared: only the wrong header is reported, while the unknown name and
    // the entry that is no object are passed over silently.
    EXPECT_EQ(debug.lines(),
              QStringList{S("AppDataStore: unit_master.csv v2 galat hai — chhoda: unit_master.csv "
                            "line 1: the header is not \"code,name\"")});
    EXPECT_FALSE(QFile::exists(cached(S("other.csv"))));
    // The day is marked although one file was refused. The date is written without leading zeros,
    // so 7 March is "2026-3-7".
    EXPECT_EQ(prefs().getString(AppDataStore::checkedOnKey()), S("2026-3-7"));

    check();  // the same day: nothing is sent
    EXPECT_EQ(server_.requests().size(), 1u);
    // Only 23 hours have passed, but the date has changed, and the date is what counts.
    Clock::setFixed(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    answerFiles(Json::object());
    check();
    ASSERT_EQ(server_.requests().size(), 2u);
    // The version stored by the first check is sent by the second, 4 instead of 0.
    EXPECT_NE(server_.requests()[1].body.indexOf("\"state_master.csv\":4"), -1);
}

TEST_F(AppDataStoreTest, ARefusedFileKeepsTheCachedCopyAndNamesTheRow) {
    useServer();
    const QString good =
        S("section,rate,threshold_and_notes,tds_ledger\n1009 Rent,0.1,x,TDS Rent\n");
    // The cached copy is put there without a version, so the later check for a missing version key
    // shows that the refused file stored none.
    writeFile(cached(S("final_sme_tds_master_2025.csv")), good.toUtf8());
    Json files = Json::object();
    files["final_sme_tds_master_2025.csv"] = {
        {"content",
         "section,rate,threshold_and_notes,tds_ledger\n1009 Rent,0.1,x,TDS Rent\n"
         "1010 Other,10%,x,TDS Rent\n"},
        {"version", 3}};
    answerFiles(files);
    test::DebugCapture debug;
    check();
    EXPECT_EQ(readFile(cached(S("final_sme_tds_master_2025.csv"))), good);
    EXPECT_FALSE(prefs().contains(AppDataStore::versionKey(S("final_sme_tds_master_2025.csv"))));
    EXPECT_EQ(debug.lines(),
              QStringList{S("AppDataStore: final_sme_tds_master_2025.csv v3 galat hai — chhoda: "
                            "final_sme_tds_master_2025.csv line 3, column 2 (rate): \"10%\" is not "
                            "a number from 0 to 1")});
}

TEST_F(AppDataStoreTest, AnAnswerNestedTooDeepIsRefusedWhole) {
    useServer();
    // Here the answer itself is nested too deep, not the content of one file, so no file can be
    // taken from it. It is reported as a server error although the HTTP status is 200.
    const QByteArray deep = QByteArray(R"({"result":{"files":{"screensaver_quotes.json":)") +
                            QByteArray(100000, '[') + QByteArray(100000, ']') + "}}}";
    server_.respondWith(200, deep);
    test::DebugCapture debug;
    check();
    EXPECT_EQ(debug.lines(),
              QStringList{S("AppDataStore.dailyCheck: [internal] Server error (HTTP 200): JSON "
                            "nests deeper than 64 levels")});
    // The day stays open, so the next start asks again.
    EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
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
    // Two requests on the same date show that a failed check does not use up the day.
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(AppDataStoreTest, AVersionSentAsTextEndsTheCheckButKeepsEarlierFiles) {
    useServer();
    Json files = Json::object();
    files["state_master.csv"] = {{"content", "state_code,state_name,alpha_code\n03,Punjab,PB\n"},
                                 {"version", 5}};
    // The content is valid; only the version is wrong, the text "6" instead of a number. That ends
    // the check with an error, unlike a refused content, which is merely skipped.
    files["unit_master.csv"] = {{"content", "code,name\nKGS,KILOGRAMS\n"}, {"version", "6"}};
    answerFiles(files);
    test::DebugCapture debug;
    check();
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().front().startsWith(S("AppDataStore.dailyCheck: ")));
    // Files are stored one by one and not undone by a later error, so the states keep version 5.
    // The day is still unmarked, and a later check can fetch the rest.
    EXPECT_EQ(prefs().getInt(AppDataStore::versionKey(S("state_master.csv"))), 5);
    EXPECT_FALSE(QFile::exists(cached(S("unit_master.csv"))));
    EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
}

TEST_F(AppDataStoreTest, AStoredVersionThatIsNotAnIntegerEndsTheCheckBeforeAsking) {
    useServer();
    // The text "7" is stored where an integer belongs. Versions are read to build the request, so
    // the error comes before anything is sent.
    prefs().setString(AppDataStore::versionKey(S("hsn_sac.csv")), S("7"));
    test::DebugCapture debug;
    check();
    EXPECT_TRUE(server_.requests().empty());
    // The message names the preference key, "app_data_v_" followed by the file name, which tells
    // which entry to repair.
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
    // The cache folder is not created until there is a file to store.
    EXPECT_FALSE(QDir(AppDataStore::cacheFolder()).exists());
    EXPECT_EQ(prefs().getString(AppDataStore::checkedOnKey()), S("2026-3-7"));
}

TEST_F(AppDataStoreTest, WithoutAnAcceptedAddressTheCheckSaysSoAndTriesAgainLater) {
    // No address, plain HTTP to another host and a scheme other than HTTP are each turned down
    // with the same error code.
    for (const char* base : {"", "http://example.com", "ftp://127.0.0.1/x"}) {
        prefs().setString(CloudFunctionClient::baseUrlKey(), S(base));
        test::DebugCapture debug;
        check();
        ASSERT_EQ(debug.lines().size(), 1) << base;
        EXPECT_TRUE(
            debug.lines().front().startsWith(S("AppDataStore.dailyCheck: [failed-precondition]")));
        // This also keeps the loop meaningful: a marked day would make the next pass return
        // without a message.
        EXPECT_FALSE(prefs().contains(AppDataStore::checkedOnKey()));
    }
}

}  // namespace
