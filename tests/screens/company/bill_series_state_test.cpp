// The bill-series list and form rules on real preference files: ids, refused names and
// numbers, trimmed fields, the used check that fails closed, and logo ids that name no file.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "fakes/books_fixture.h"
#include "fakes/own_company.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "screens/app_test_fixture.h"
#include "screens/company/bill_series_state.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Checks the bill-series list and its form against the fixture's preferences. A loaded
// BillSeriesListState hands out the next series and the names that are already taken; a
// BillSeriesFormState built from these is edited, then saved or removed, and BillSeriesStore is
// read back to see what was really stored. The form learns whether bills use its series through
// the callback given to loadCompany, so that call comes before any question about deleting. The
// last test repeats the path on sources of its own and expects no file under the process root.
class BillSeriesStateTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // These profile values come back in the tests: the name is refused to any series, the
        // street, bank and terms prefill a new one, and the GSTIN is what the form reports.
        prefs().setString(kCo + s("_name"), s("Orvanta Traders"));
        prefs().setString(kCo + s("_gstin"), s("03AAACO1234A1Z5"));
        prefs().setString(kCo + s("_state"), s("Punjab"));
        prefs().setString(kCo + s("_street"), s("12 Mall Road"));
        prefs().setString(kCo + s("_bank_name"), s("Punjab Bank"));
        prefs().setString(kCo + s("_bill_terms"), s("Goods once sold"));
    }
    static BillSeries named(const char* id, const char* name) {
        BillSeries b;
        b.id = s(id);
        b.name = s(name);
        return b;
    }
    // Each call loads a new list, so the reserved names reflect what is stored at that moment. The
    // series' own id is passed along so that its own name can be left out of them.
    BillSeriesFormState form(const BillSeries& series, bool isNew) {
        BillSeriesListState list(processSources(), kCo);
        list.load();
        BillSeriesFormState f(processSources(), kCo, series, isNew,
                              list.reservedNamesFor(series.id));
        // The callback answers that no bill uses the series, so tests built on this helper need no
        // company books.
        f.loadCompany([](const QString&, const QString&) { return false; });
        return f;
    }
};

TEST_F(BillSeriesStateTest, NewIdsAndThePrefilledForm) {
    BillSeriesListState list(processSources(), kCo);
    list.load();
    const BillSeries first = list.newSeries();
    // With nothing stored the first id handed out is S2, not S1.
    EXPECT_EQ(first.id, s("S2"));
    EXPECT_EQ(first.street, s("12 Mall Road"));
    EXPECT_EQ(first.bankName, s("Punjab Bank"));
    EXPECT_EQ(first.terms, s("Goods once sold"));
    EXPECT_TRUE(first.name.isEmpty());

    BillSeriesStore::save(kCo, named("S2", "Brand Two"));
    BillSeriesStore::save(kCo, named("S5", "Brand Five"));
    list.load();
    // The next id follows the highest stored number: S2 and S5 give S6, and the gap at S3 is not
    // filled.
    EXPECT_EQ(list.newSeries().id, s("S6"));
    BillSeriesStore::delete_(kCo, s("S5"));
    BillSeriesStore::delete_(kCo, s("S2"));
    list.load();
    // Ids are worked out from the stored series alone. Once S5 and S2 are both deleted, nothing
    // remembers them and the numbering starts again at S2.
    EXPECT_EQ(list.newSeries().id, s("S2"));
}

TEST_F(BillSeriesStateTest, SaveChecksInOrder) {
    // This one stored series makes "brand two" a taken name and sets the count of 1 that a refused
    // save must leave unchanged.
    BillSeriesStore::save(kCo, named("S2", "Brand Two"));
    struct Case {
        const char* name;
        bool own;
        const char* prefix;
        const char* next;
        const char* error;  // "" = saves
    };
    // Names are compared trimmed and without regard to case. With own numbering on, a prefix and a
    // next number above 0 are both needed. The length counts both together: 12 letters with 12345
    // make 17 and are refused, while 12 letters with 1234 make 16 and pass. The spaces around that
    // accepted prefix would bring it to 18, so trimming happens before measuring.
    const Case cases[] = {
        {"   ", false, "", "", "bser_err_name"},
        {"  orvanta TRADERS ", false, "", "", "bser_err_name_taken"},
        {"brand two", false, "", "", "bser_err_name_taken"},
        {"Brand Three", true, "", "5", "bser_err_number"},
        {"Brand Three", true, "BT-", "", "bser_err_number"},
        {"Brand Three", true, "BT-", "0", "bser_err_number"},
        {"Brand Three", true, "ABCDEFGHIJKL", "12345", "bser_err_length"},
        {"Brand Three", true, " ABCDEFGHIJKL ", "1234", ""},
        {"Brand Three", false, "", "", ""},
    };
    for (const Case& c : cases) {
        auto f = form(named("S3", ""), true);
        f.setField(s("name"), s(c.name));
        f.setOwnNumbering(c.own);
        f.setField(s("prefix"), s(c.prefix));
        f.setField(s("nextNumber"), s(c.next));
        const auto r = f.save();
        // An empty error text starts with its terminating zero, so this comparison expects success
        // exactly for the rows that name no error.
        EXPECT_EQ(r.ok, *c.error == 0) << c.name << c.prefix << c.next;
        EXPECT_EQ(r.errorKey, s(c.error)) << c.name << c.prefix << c.next;
        const auto stored = BillSeriesStore::loadAll(kCo);
        if (*c.error) {
            EXPECT_EQ(stored.size(), 1u) << "a refused save wrote";
        } else {
            ASSERT_EQ(stored.size(), 2u);
            // A series without own numbering is stored with no prefix and with 1 as its next
            // number.
            EXPECT_EQ(stored[1].prefix, c.own ? s("ABCDEFGHIJKL") : QString());
            EXPECT_EQ(stored[1].nextNumber, c.own ? 1234 : 1);
            // Takes the accepted series out again so that the next row starts from S2 alone.
            BillSeriesStore::delete_(kCo, s("S3"));
        }
    }
    // A series keeps its own name.
    auto own = form(BillSeriesStore::loadAll(kCo).at(0), false);
    own.setField(s("name"), s(" Brand TWO "));
    EXPECT_TRUE(own.save().ok);
}

TEST_F(BillSeriesStateTest, FieldsAreTrimmedAndIfscUpperCase) {
    auto f = form(named("S2", ""), true);
    f.setField(s("name"), s("  Brand Two  "));
    f.setField(s("ifsc"), s(" punb0001234 "));
    f.setField(s("mobile"), s(" 98765 "));
    // Only the ends of the terms are trimmed; the line break between the two lines must survive,
    // as the check on the stored terms shows.
    f.setField(s("terms"), s("  one\ntwo  "));
    f.setJobWorker(true);
    ASSERT_TRUE(f.save().ok);
    const BillSeries b = BillSeriesStore::loadAll(kCo).at(0);
    EXPECT_EQ(b.name, s("Brand Two"));
    EXPECT_EQ(b.ifsc, s("PUNB0001234"));
    EXPECT_EQ(b.mobile, s("98765"));
    EXPECT_EQ(b.terms, s("one\ntwo"));
    EXPECT_TRUE(b.isJobWorker);
    // A successful save turns the new form into one for an existing series.
    EXPECT_FALSE(f.isNew());
}

TEST_F(BillSeriesStateTest, DeleteIsOfferedOnlyWhenNoBillIsKnownToUseTheSeries) {
    BillSeriesStore::save(kCo, named("S2", "Brand Two"));
    DatabaseHelper::instance().selectCompany(kCo);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, kCo, false);
    // The bill is entered through Books and its snapshot is then overwritten by SQL, which lets a
    // test store any text there, damaged JSON included.
    const auto bill = [&](const char* no, const char* snapshot) {
        const qint64 id =
            books.bill({.type = s("SALE"), .no = s(no), .date = s("2025-05-01"), .party = s("C")});
        db->execute(s("UPDATE invoice_master SET company_snapshot_json = ? WHERE id = ?"),
                    {s(snapshot), id});
    };
    const BillSeries series = BillSeriesStore::loadAll(kCo).at(0);
    // Builds a new form for each question, because the answer is fetched in loadCompany and a form
    // made earlier would not see bills added since.
    const auto formOn = [&] {
        BillSeriesFormState f(processSources(), kCo, series, false, {});
        f.loadCompany(BillSeriesFormState::usedIn(*db));
        return f;
    };
    // S21 begins with S2, so this bill would count as a use if the ids were matched by their first
    // characters.
    bill("1", R"({"seriesId": "S21"})");
    bill("2", R"({"seriesId": "S2")");  // damaged: names nothing, breaks nothing
    EXPECT_TRUE(formOn().canDelete());
    EXPECT_EQ(formOn().gstin(), s("03AAACO1234A1Z5"));
    bill("3", R"({"seriesId": "S2"})");
    auto used = formOn();
    EXPECT_TRUE(used.used());
    EXPECT_FALSE(used.canDelete());
    // Refusing is the job of remove() itself, not only of the flag that offers it, and the stored
    // series is still there afterwards.
    EXPECT_FALSE(used.remove().ok);
    EXPECT_EQ(BillSeriesStore::loadAll(kCo).size(), 1u);
    used.setField(s("district"), s("Ludhiana"));
    EXPECT_TRUE(used.save().ok);  // still editable

    // When the lookup throws, the form treats the series as used. Not knowing therefore blocks the
    // delete, and the error does not escape from loadCompany.
    BillSeriesFormState failing(processSources(), kCo, series, false, {});
    failing.loadCompany(
        [](const QString&, const QString&) -> bool { throw DataError(s("database is locked")); });
    EXPECT_TRUE(failing.used());
    EXPECT_FALSE(failing.canDelete());

    BillSeriesFormState unused(processSources(), kCo, named("S9", "Nine"), false, {});
    unused.loadCompany([](const QString&, const QString&) { return false; });
    BillSeriesStore::save(kCo, named("S9", "Nine"));
    EXPECT_TRUE(unused.remove().ok);
    // Removing S9 leaves the other series, S2, in place.
    EXPECT_EQ(BillSeriesStore::loadAll(kCo).size(), 1u);
}

TEST_F(BillSeriesStateTest, LogoOfABadIdWritesNoFileAndACancelledPickKeepsTheLogo) {
    const QString folder = CompanyDataStore::folderPath(kCo);
    QDir().mkpath(folder);
    const QString picked = temp_.path() + s("/pick.png");
    {
        // The inner block closes the file, so its bytes are on disk before a form is asked to copy
        // it.
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    // Both ids hold a path separator, so a file name built from them would point into another
    // folder.
    for (const char* id : {"../x", "S2/.."}) {
        auto f = form(named(id, ""), true);
        f.setField(s("name"), s("Logo Brand"));
        f.pickLogo(picked);
        f.pickLogo(QString());  // chooser cancelled
        EXPECT_EQ(f.logoPath(), picked);
        f.save();
        // For such an id the series goes on pointing at the picked file instead of at a copy in
        // the company folder.
        EXPECT_EQ(f.series().logoPath, picked) << id;
        BillSeriesStore::delete_(kCo, s(id));
    }
    EXPECT_TRUE(QDir(folder).entryList({s("series_*")}, QDir::Files).isEmpty());
    // The second search covers the temporary folder itself, where a copy that climbed out of the
    // company folder could land.
    EXPECT_TRUE(QDir(temp_.path()).entryList({s("*_logo*")}, QDir::Files).isEmpty());

    auto good = form(named("S2", ""), true);
    good.setField(s("name"), s("Logo Brand"));
    good.pickLogo(picked);
    ASSERT_TRUE(good.save().ok);
    // An ordinary id gets its own copy in the company folder, named after the id, and the series
    // then points at that copy.
    EXPECT_EQ(good.series().logoPath, folder + s("/series_S2_logo.png"));
}

// The list and the form handed their own preferences and books, with nothing of the process set
// up: the series are read from and kept in those preferences, and whether a bill uses one is
// asked of those books.
TEST(BillSeriesHanded, KeepsTheSeriesInThePreferencesItIsHanded) {
    // Brings its own preferences, database and process root, so anything taken from the process
    // instead would show up as a wrong value or a stray file.
    OwnCompany company;
    OwnSources& sources = *company.sources;
    sources.prefs.setString(kCo + s("_name"), s("Own Traders"));
    sources.prefs.setString(kCo + s("_street"), s("7 Canal Road"));

    BillSeriesListState list(sources.sources(), kCo);
    list.load();
    EXPECT_EQ(list.companyName(), s("Own Traders"));
    const BillSeries fresh = list.newSeries();
    EXPECT_EQ(fresh.street, s("7 Canal Road"));
    BillSeriesFormState form(sources.sources(), kCo, fresh, true, list.reservedNamesFor(fresh.id));
    // Without a callback the form asks the books in the sources it was given.
    form.loadCompany();
    form.setField(s("name"), s("Own Traders"));
    EXPECT_EQ(form.save().errorKey, s("bser_err_name_taken"));
    form.setField(s("name"), s("Canal Brand"));
    ASSERT_TRUE(form.save().ok);
    list.load();
    ASSERT_EQ(list.series().size(), 1u);
    EXPECT_EQ(list.series().front().name, s("Canal Brand"));
    EXPECT_EQ(BillSeriesStore::loadAll(sources.prefs, kCo).size(), 1u);

    // A bill of its own books names the series: no delete is offered.
    Books books(*company.db, kCo, false);
    const qint64 bill =
        books.bill({.type = s("SALE"), .no = s("1"), .date = s("2025-05-01"), .party = s("C")});
    // The JSON is put together around the id just saved, so the bill names exactly this series.
    company.db->execute(s("UPDATE invoice_master SET company_snapshot_json = ? WHERE id = ?"),
                        {QString(s(R"({"seriesId": ")") + fresh.id + s(R"("})")), bill});
    BillSeriesFormState saved(sources.sources(), kCo, list.series().front(), false, {});
    saved.loadCompany();
    EXPECT_TRUE(saved.used());
    EXPECT_FALSE(saved.remove().ok);
    company.db->execute(s("DELETE FROM invoice_master"));
    // A second form is needed after the bills are deleted, since the first one keeps the answer it
    // loaded.
    BillSeriesFormState unused(sources.sources(), kCo, list.series().front(), false, {});
    unused.loadCompany();
    EXPECT_TRUE(unused.canDelete());
    EXPECT_TRUE(unused.remove().ok);
    EXPECT_TRUE(BillSeriesStore::loadAll(sources.prefs, kCo).empty());
    // The fixtures before it leave a company selected in the process; only its files count.
    EXPECT_EQ(filesUnder(company.processRoot.path()), QStringList());
}

}  // namespace
