/*
 * Checks the storage of a company's bill series as one JSON array in a preference, and their use
 * by bills. Loading tolerates damaged entries and saving writes a fixed form, so a load followed
 * by a save leaves the text unchanged. Other tests cover new ids, copied logos and the question
 * whether a bill's stored company snapshot names a series. That last check reads the company
 * database, where it relies on an index over a value inside the JSON.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include "fakes/books_fixture.h"
#include "fakes/utf8_text.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kSeriesCo = s("OVCOMP001");
// The preference key is the company id followed by _bill_series; tests that plant raw text depend
// on this exact form.
const QString kKey = s("OVCOMP001_bill_series");

// Fields other than id and name keep their defaults, which is why the saved text below contains
// empty strings.
BillSeries series(const char* id, const char* name = "") {
    BillSeries b;
    b.id = s(id);
    b.name = s(name);
    return b;
}

// Joins id and name, as in S2:c, so one comparison covers order, identity and content.
QStringList ids(const std::vector<BillSeries>& list) {
    QStringList out;
    for (const auto& b : list) out << b.id + QLatin1Char(':') + b.name;
    return out;
}

// Writes the text past the store's own saving code, which allows damaged JSON to be planted.
void store(const char* json) {
    PreferenceStore::instance().setString(kKey, s(json));
}

class SeriesStore : public ::testing::Test {
  protected:
    DbTestEnv env_;
};

}  // namespace

TEST_F(SeriesStore, LoadsLenientlyAndSavesByteForByte) {
    EXPECT_TRUE(BillSeriesStore::loadAll(kSeriesCo).empty());
    // With no series yet the first id is S2, not S1.
    EXPECT_EQ(BillSeriesStore::newId({}), s("S2"));
    // Empty text, plain words, an object in place of an array and a cut-off array each load as an
    // empty list, without an exception.
    for (const char* bad : {"", "not json", "{\"id\":\"S2\"}", "[1,"}) {
        store(bad);
        EXPECT_TRUE(BillSeriesStore::loadAll(kSeriesCo).empty()) << bad;
    }
    // The entries 7 and "x" are skipped as they are not objects. A numeric pincode becomes text
    // and 7.9 is cut to 7, but the text "true" is not taken as a boolean and the text "5" not as a
    // number, so those fall back to false and 1. A null name becomes empty.
    store(
        R"([7,"x",{"id":"S2","pincode":141001,"nextNumber":7.9,"isJobWorker":"true","ownNumbering":true},)"
        R"({"id":"S3","name":null,"nextNumber":"5"},{"id":"S4"}])");
    const auto list = BillSeriesStore::loadAll(kSeriesCo);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pincode, s("141001"));
    EXPECT_EQ(list[0].nextNumber, 7);
    EXPECT_FALSE(list[0].isJobWorker);
    EXPECT_TRUE(list[0].ownNumbering);
    EXPECT_EQ(list[1].name, QString());
    EXPECT_EQ(list[1].nextNumber, 1);
    EXPECT_EQ(list[2].nextNumber, 1);

    BillSeries full = series("S2", "Ram Traders — दुकान");
    full.terms = s("1. Goods once sold\n2. \"Quoted\"");
    full.nextNumber = 12;
    BillSeriesStore::_saveAll(PreferenceStore::instance(), kSeriesCo, {full, series("S3")});
    const QString written = *PreferenceStore::instance().getString(kKey);
    // Keys keep a fixed order and the Hindi name is stored as it is, not as escape codes. Changing
    // either would alter the saved text.
    EXPECT_TRUE(written.startsWith(s(R"([{"id":"S2","name":"Ram Traders — दुकान","street":"",)")));
    EXPECT_TRUE(
        written.contains(s(R"("isJobWorker":false,"terms":"1. Goods once sold\n2. \"Quoted\"",)"
                           R"("ownNumbering":false,"prefix":"","nextNumber":12})")));
    // No space follows a comma between fields. The check can search the whole text because none of
    // the sample values contains a comma followed by a space.
    EXPECT_FALSE(written.contains(s(", ")));
    // Loading and saving again must give identical text, line breaks and quotes in the terms
    // included.
    BillSeriesStore::_saveAll(PreferenceStore::instance(), kSeriesCo,
                              BillSeriesStore::loadAll(kSeriesCo));
    EXPECT_EQ(*PreferenceStore::instance().getString(kKey), written);
}

TEST_F(SeriesStore, SaveReplacesInPlaceDeleteRemovesAndIdsCount) {
    BillSeriesStore::save(kSeriesCo, series("S2", "a"));
    BillSeriesStore::save(kSeriesCo, series("S5", "b"));
    // Saving an id that exists replaces it where it stands, so S2 stays ahead of S5.
    BillSeriesStore::save(kSeriesCo, series("S2", "c"));
    EXPECT_EQ(ids(BillSeriesStore::loadAll(kSeriesCo)), (QStringList{s("S2:c"), s("S5:b")}));
    // The next id is one above the highest number in use: S2 and S5 give S6, and the gap at S3 is
    // not filled.
    EXPECT_EQ(BillSeriesStore::newId(BillSeriesStore::loadAll(kSeriesCo)), s("S6"));
    // Deleting an unknown id leaves the list as it was.
    BillSeriesStore::delete_(kSeriesCo, s("S9"));
    EXPECT_EQ(ids(BillSeriesStore::loadAll(kSeriesCo)), (QStringList{s("S2:c"), s("S5:b")}));
    BillSeriesStore::delete_(kSeriesCo, s("S2"));
    EXPECT_EQ(ids(BillSeriesStore::loadAll(kSeriesCo)), QStringList{s("S5:b")});
    // Only an S followed directly by digits counts, so SS3 and X7 are ignored and numbering begins
    // at S2 again.
    EXPECT_EQ(BillSeriesStore::newId({series("SS3"), series("X7")}), s("S2"));

    auto& prefs = PreferenceStore::instance();
    prefs.setString(s("OVCOMP001_street"), s("Mall Road"));
    prefs.setString(s("OVCOMP001_ifsc_code"), s("PUNB0001"));
    prefs.setString(s("OVCOMP001_bill_terms"), s("a\nb"));
    prefs.setBool(s("OVCOMP001_is_job_worker"), true);
    // Copies the company's own details from its separate preferences into a new series. Details
    // with no preference, such as the area, stay empty, and bill numbers start at 1.
    const BillSeries pre = BillSeriesStore::prefilled(kSeriesCo, s("S6"));
    EXPECT_EQ(pre.id, s("S6"));
    EXPECT_EQ(pre.street, s("Mall Road"));
    EXPECT_EQ(pre.ifsc, s("PUNB0001"));
    EXPECT_EQ(pre.terms, s("a\nb"));
    EXPECT_TRUE(pre.isJobWorker);
    EXPECT_EQ(pre.area, QString());
    EXPECT_EQ(pre.nextNumber, 1);
}

TEST_F(SeriesStore, AdoptLogoCopiesIntoTheCompanyFolderOnlyForPlainIds) {
    const QString pickedDir = env_.path(s("picked"));
    QDir().mkpath(pickedDir);
    // Creates a small real file, since adoptLogo hands back the path unchanged when the source
    // does not exist.
    const auto file = [&](const char* name) {
        const QString path = pickedDir + QLatin1Char('/') + s(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("logo");
        return path;
    };
    const QString folder = CompanyDataStore::folderPath(kSeriesCo);
    // The copy is named after the series id, with the extension in lower case.
    const QString jpg = BillSeriesStore::adoptLogo(kSeriesCo, s("S3"), file("LOGO.JPG"));
    EXPECT_EQ(jpg, folder + s("/series_S3_logo.jpg"));
    EXPECT_TRUE(QFile::exists(jpg));
    // A file without an extension is stored as .png.
    EXPECT_EQ(BillSeriesStore::adoptLogo(kSeriesCo, s("S3"), file("logo")),
              folder + s("/series_S3_logo.png"));
    // A logo already at its target path is returned as it is, so adopting it a second time does no
    // harm.
    EXPECT_EQ(BillSeriesStore::adoptLogo(kSeriesCo, s("S3"), jpg), jpg);
    const QString missing = pickedDir + s("/none.png");
    EXPECT_EQ(BillSeriesStore::adoptLogo(kSeriesCo, s("S3"), missing), missing);
    const QString picked = file("x.png");
    // The id becomes part of a file name, so anything but a capital S with digits is refused and
    // the picked path comes back. Lower case and a bare S are refused as well.
    for (const char* bad : {"S2/../../x", "S2%", "", "s2", "S"})
        EXPECT_EQ(BillSeriesStore::adoptLogo(kSeriesCo, s(bad), picked), picked) << bad;
    // Only the .jpg and .png copies of S3 are there: the second did not remove the first, and the
    // refused ids left nothing behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(SeriesStore, UseTestAndSnapshotReading) {
    DatabaseHelper::instance().selectCompany(kSeriesCo);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, kSeriesCo, false);
    // A cancelled bill still counts as using its series, as the first check below shows.
    const qint64 cancelled = books.bill({.type = s("SALE"),
                                         .no = s("1"),
                                         .date = s("2025-05-01"),
                                         .party = s("C"),
                                         .cancelled = true});
    const qint64 other =
        books.bill({.type = s("SALE"), .no = s("2"), .date = s("2025-05-01"), .party = s("C")});
    const qint64 broken =
        books.bill({.type = s("SALE"), .no = s("3"), .date = s("2025-05-01"), .party = s("C")});
    const auto snapshot = [&](qint64 id, const char* json) {
        db->execute(s("UPDATE invoice_master SET company_snapshot_json = ? WHERE id = ?"),
                    {s(json), id});
    };
    snapshot(cancelled, R"({"name":"A","seriesId":"S2"})");
    snapshot(other, R"({"name":"B","seriesId":"S21"})");
    // The closing brace is missing, so this snapshot is not valid JSON. The search must pass over
    // it without failing for the other bills, and S7 counts as unused.
    snapshot(broken, R"({"seriesId":"S7")");
    EXPECT_TRUE(BillSeriesStore::isUsed(*db, kSeriesCo, s("S2")));
    EXPECT_TRUE(BillSeriesStore::isUsed(*db, kSeriesCo, s("S21")));
    EXPECT_FALSE(BillSeriesStore::isUsed(*db, kSeriesCo, s("S7")));
    EXPECT_FALSE(BillSeriesStore::isUsed(*db, s("OTHER"), s("S2")));
    // Once the snapshot names S22, S21 is free again: ids are compared whole, not by their
    // beginning.
    snapshot(other, R"({"name":"B","seriesId":"S22"})");
    EXPECT_FALSE(BillSeriesStore::isUsed(*db, kSeriesCo, s("S21")));
    // A malformed id raises an error instead of returning false, which a caller could take as
    // leave to delete the series.
    EXPECT_THROW(BillSeriesStore::isUsed(*db, kSeriesCo, s("S2%")), DataError);
    EXPECT_THROW(BillSeriesStore::isUsed(*db, kSeriesCo, s("S2/../x")), DataError);

    EXPECT_EQ(BillSeriesStore::idOfSnapshot(s(R"({"seriesId":"S4"})")), s("S4"));
    for (const char* none : {"", "[]", "not json", R"({"name":"x"})"})
        EXPECT_EQ(BillSeriesStore::idOfSnapshot(s(none)), QString()) << none;
    // A snapshot from another machine's file nested far too deep is no series, not a crash.
    const QString deep =
        s(R"({"seriesId":)") + QString(200000, u'[') + QString(200000, u']') + u'}';
    EXPECT_EQ(BillSeriesStore::idOfSnapshot(deep), QString());
}

namespace {

TEST_F(SeriesStore, TheUseTestSearchesTheSnapshotIndex) {
    // An in-memory database opened through the helper has the schema with its indexes, and no
    // bills are needed to ask for a plan.
    auto db = orvanta::DatabaseHelper::instance().openDatabase(QStringLiteral(":memory:"));
    QStringList plan;
    for (const auto& row : db->query(
             QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM invoice_master WHERE company_id = ? "
                            "AND CASE WHEN json_valid(company_snapshot_json) "
                            "THEN json_extract(company_snapshot_json, '$.seriesId') END = ? "
                            "LIMIT 1"),
             {QStringLiteral("C"), QStringLiteral("S2")}))
        plan << row.value(QStringLiteral("detail")).toString();
    // The plan text is printed on failure, which shows whether the search fell back to a table
    // scan or another index.
    EXPECT_TRUE(
        plan.join(u'\n').contains(QStringLiteral("USING INDEX idx_invoice_snapshot_series")))
        << plan.join(u'\n').toStdString();
}

}  // namespace
