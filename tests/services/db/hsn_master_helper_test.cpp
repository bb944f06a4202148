/*
 * Checks how the HSN/SAC table of a new database is filled from hsn_sac.csv, and what it holds
 * when that file cannot be used. Most tests put a file into the DbTestEnv assets folder, create
 * and seed an in-memory table, then compare its rows as text and look for the messages caught by
 * DebugCapture. The expected messages are matched literally, so rewording one in the helper means
 * changing it here too. The last test opens a real company database with the shipped files instead
 * of the small fixtures.
 */
#include <gtest/gtest.h>
#include <QtCore/QFile>

#include <memory>
#include <optional>

#include "db_test_env.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/hsn_master_helper.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/state_alpha_code_mapper.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// hsn_cd|description|rate|dynamic|unit|keywords|category|remarks, NULL shown as "-".
QStringList rowsOf(SqliteDatabase& db) {
    // Sorted by code, so the expected lists below have to be in code order too, whatever order the
    // file had.
    QStringList out;
    for (const auto& r :
         db.query(u"SELECT hsn_cd, hsn_description, gst_rate, is_dynamic, uqc_code, keywords, "
                  "business_category, remarks FROM hsn_sac_master ORDER BY hsn_cd"_s)) {
        QStringList cells;
        for (const char* c : {"hsn_cd", "hsn_description", "gst_rate", "is_dynamic", "uqc_code",
                              "keywords", "business_category", "remarks"}) {
            const QVariant v = r.value(QString::fromUtf8(c));
            // An invalid variant stands for NULL, while an empty string would print as nothing
            // between two bars. The "-" in an expected row therefore also proves that an empty
            // cell was not stored as ''.
            cells << (v.isValid() ? v.toString() : u"-"_s);
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// In code order, to compare directly with rowsOf. The text for 6109 differs from the fixture's
// "T-shirts", which shows which source a row came from.
const QStringList kSamples = {
    u"1905|Biscuits & Bakery Products|18|0|BOX|biscuit|-|-"_s,
    u"6109|T-Shirts, Knitted Cotton|5|0|PCS|clothes|-|-"_s,
    u"8471|Computers & Processors|18|0|NOS|laptop|-|-"_s,
};

// Reads the file in the source tree, not the copy in the test's assets folder, so a test can alter
// the bytes and write them back through writeDataFile.
QByteArray fixture() {
    QFile f(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
            u"/tests/fixtures/company_db/hsn_sac.csv"_s);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The table has to exist before it is seeded. The caller needs a live DbTestEnv, since seeding
// reads the file from its assets folder.
std::unique_ptr<SqliteDatabase> seeded() {
    auto db = std::make_unique<SqliteDatabase>(u":memory:"_s);
    HsnMasterHelper::createHsnTable(*db);
    HsnMasterHelper::seedHsnMasterData(*db);
    return db;
}

}  // namespace

// Six inserts leave five rows because a code that comes twice keeps its later row, as 9983 shows.
// The skipped row is counted apart from the six.
TEST(HsnMasterHelper, SeedsTheFileRowByRow) {
    test::DbTestEnv env;
    test::DebugCapture debug;
    SqliteDatabase db(u":memory:"_s);
    HsnMasterHelper::createHsnTable(db);
    HsnMasterHelper::seedHsnMasterData(db);
    EXPECT_EQ(rowsOf(db),
              (QStringList{
                  u"0401|Milk and cream|0|0|LTR|milk|Dairy|-"_s,
                  u"1006|Rice, semi-milled|5|1|KGS|rice chawal|Grains|Staple"_s,
                  u"6109|T-shirts|5|0|PCS|-|-|-"_s,  // empty cells
                  u"9954|Works contract|0|0|PCS|-|-|-"_s,
                  u"9983|IT services (later)|18|0|OTH|software|Services|Later row wins"_s,
              }));
    // rowsOf prints 5.0 as "5", so the storage type of the rate needs a check of its own.
    EXPECT_EQ(db.scalar(u"SELECT typeof(gst_rate) FROM hsn_sac_master LIMIT 1"_s)->toString(),
              u"real"_s);
    EXPECT_TRUE(debug.lines().contains(
        u"✅ HSN मास्टर डेटा सफलतापुर्वक सीड हुआ: 6 rows इन्सर्ट हुईं। (1 skipped)"_s));

    // A table that holds rows is never seeded again.
    HsnMasterHelper::seedHsnMasterData(db);
    EXPECT_TRUE(debug.lines().contains(
        u"ℹ️ HSN डेटा पहले से मौजूद है (5 rows)।"_s));
    EXPECT_EQ(rowsOf(db).size(), 5);
}

// The mark sits right before HSN_CD. Were it kept as part of that header, the required column
// would not be found and the three samples would come out instead of five rows.
TEST(HsnMasterHelper, AByteOrderMarkIsReadAsIfItWereNotThere) {
    test::DbTestEnv env;
    env.writeDataFile(u"hsn_sac.csv"_s, QByteArray("\xEF\xBB\xBF") + fixture());
    auto db = seeded();
    EXPECT_EQ(rowsOf(*db).size(), 5);
    EXPECT_TRUE(rowsOf(*db).first().startsWith(u"0401|"_s));
}

TEST(HsnMasterHelper, AnUnusableFileGivesTheThreeSamples) {
    struct Case {
        const char* what;
        // An empty array would be a file of zero bytes, which is a different case from a missing
        // one.
        std::optional<QByteArray> file;  // nullopt: no file at all
        QString debugPrefix;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, u"❌ CSV Parser Error: "_s},
        {"header only", QByteArray("HSN_CD,HSN_Description,gst_rate,uqc_code\n"),
         u"⚠️ CSV फ़ाइल खाली मिली, फॉलबैक डेटा लोड कर रहे हैं।"_s},
        {"no unit column", QByteArray("HSN_CD,HSN_Description,gst_rate\n1001,Wheat,0\n"),
         u"⚠️ आवश्यक हेडर्स मिसमैच। CSV हेडर्स पाए गए: [HSN_CD, HSN_Description, gst_rate]"_s},
        {"header in other case",
         QByteArray("hsn_cd,HSN_Description,gst_rate,uqc_code\n1001,Wheat,0,KGS\n"),
         u"⚠️ आवश्यक हेडर्स मिसमैच।"_s},
        {"not UTF-8",
         QByteArray("HSN_CD,HSN_Description,gst_rate,uqc_code\n1001,Wh\xFF\xFEt,0,KGS\n"),
         u"❌ CSV Parser Error: "_s},
        // A row the reader cannot use refuses the file, before any row is written.
        {"rate of letters",
         QByteArray(
             "HSN_CD,HSN_Description,gst_rate,uqc_code\n1001,Wheat,0,KGS\n1002,Rye,abc,KGS\n"),
         u"❌ CSV Parser Error: hsn_sac.csv line 3, column 3 (gst_rate): \"abc\" is not a rate from "
         u"0 "
         "to 100"_s},
        {"short row", QByteArray("HSN_CD,HSN_Description,gst_rate,uqc_code\n1001,Wheat,0\n"),
         u"❌ CSV Parser Error: hsn_sac.csv line 2: 3 cells where the header has 4"_s},
        {"flag not 0 or 1",
         QByteArray("HSN_CD,HSN_Description,gst_rate,uqc_code,is_dynamic\n1001,Wheat,0,KGS,x\n"),
         u"❌ CSV Parser Error: hsn_sac.csv line 2, column 5 (is_dynamic): \"x\" is neither 0 nor 1"_s},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no file or service state is left from the one before.
        test::DbTestEnv env;
        if (c.file)
            env.writeDataFile(u"hsn_sac.csv"_s, *c.file);
        else
            env.removeDataFile(u"hsn_sac.csv"_s);
        test::DebugCapture debug;
        auto db = seeded();
        EXPECT_EQ(rowsOf(*db), kSamples) << c.what;
        EXPECT_TRUE(debug.has(c.debugPrefix)) << c.what;
        EXPECT_TRUE(debug.lines().contains(
            u"⚠️ Fallback सैंपल डेटा सफलतापूर्वक सीड किया गया!"_s))
            << c.what;
    }
}

TEST(HsnMasterHelper, AnInsertFailingMidFileKeepsEarlierRowsAndAddsTheSamplesAround) {
    test::DbTestEnv env;
    env.writeDataFile(u"hsn_sac.csv"_s, QByteArray("HSN_CD,HSN_Description,gst_rate,uqc_code\n"
                                                   "6109,Cotton vests,12,PCS\n"
                                                   "1001,Wheat,0,KGS\n"
                                                   "1002,Maize,0,KGS\n"));
    SqliteDatabase db(u":memory:"_s);
    // Seeding therefore runs inside a transaction it did not open, and a failed insert must not
    // end it.
    SqlTransaction open(db, TransactionMode::Exclusive);  // as the schema creation runs it
    HsnMasterHelper::createHsnTable(db);
    // ABORT undoes just the failing statement and leaves the transaction open, so the 6109 row
    // inserted before it survives.
    db.executeScript(
        u"CREATE TRIGGER fail_wheat BEFORE INSERT ON hsn_sac_master "
        "WHEN NEW.hsn_cd = '1001' BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    test::DebugCapture debug;
    HsnMasterHelper::seedHsnMasterData(db);
    // 1001 stops the file, so 1002 is not reached. The samples then add 1905 and 8471, and 6109
    // keeps its rate of 12 rather than the sample's 5.
    EXPECT_TRUE(debug.has(u"❌ CSV Parser Error: disk full"_s));
    // The file's 6109 stays; the samples only fill in what is missing.
    EXPECT_EQ(rowsOf(db),
              (QStringList{kSamples[0], u"6109|Cotton vests|12|0|PCS|-|-|-"_s, kSamples[2]}));
}

// The files the program ships: a new company's database holds every HSN/SAC row and the
// state-code reader knows every state.
TEST(ShippedMasterData, NewCompanyDatabaseHoldsEveryShippedHsnRow) {
    // No fixtures here: QFile::copy does not overwrite, so a small file already in place would
    // make the copies below fail.
    test::DbTestEnv env(QStringList{});
    const QString shipped = qEnvironmentVariable("ORVANTA_SOURCE_DIR") + u"/assets/data/"_s;
    for (const QString& name : {u"hsn_sac.csv"_s, u"state_master.csv"_s})
        ASSERT_TRUE(QFile::copy(shipped + name, env.dataFile(name)));
    test::DebugCapture debug;
    auto db = DatabaseHelper::instance().openDatabase(CompanyDataStore::dbPath(u"OVCOMP001"_s));
    // The exact row count of the shipped file; it has to change together with that file.
    EXPECT_EQ(db->scalar(u"SELECT COUNT(*) FROM hsn_sac_master"_s)->toInt(), 18687);
    EXPECT_EQ(
        db->scalar(u"SELECT gst_rate FROM hsn_sac_master WHERE hsn_cd = '9983'"_s)->toDouble(),
        18.0);
    EXPECT_TRUE(db->scalar(u"SELECT 1 FROM hsn_sac_master WHERE hsn_cd = '1006'"_s).has_value());
    EXPECT_EQ(db->userVersion(), 40);
    EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(u"Punjab"_s), u"PB"_s);
}
