// The shipped master-data files load through their readers with no row lost, pass the refresh
// check against themselves, and hold the facts the program relies on.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "fakes/temp_dir.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/tds_master_service.h"
#include "services/master_import/master_importer.h"
#include "services/paths/desktop_paths.h"
#include "utils/files/csv_reader.h"
#include "utils/json.h"

using namespace orvanta;

namespace {

// Reads the root from the environment on each call. With the variable unset it returns an empty
// string, and QDir then resolves the data paths against the working directory.
QString sourceDir() {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR");
}

// Reads the file straight from the source tree, past AppDataStore, so a test has an independent
// copy to compare with. A failed open is recorded as a non-fatal failure and the text comes back
// empty, so the caller still runs on.
QString shipped(const QString& name) {
    QFile f(QDir(sourceDir()).filePath(QStringLiteral("assets/data/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Lines after the header that hold anything.
int dataLines(const QString& text) {
    // These are physical lines, not CSV records: "h\r\na\n\nb\n" gives 2, for a and b. A quoted
    // cell holding a line break would count twice, so comparing this with a reader's row count
    // works only while the file has no such cell.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int n = 0;
    // Starting at 1 drops the header. Splitting an empty text still yields one piece, so the
    // result is then 0.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty()) ++n;
    return n;
}

// Points the static services at the shipped files for each test. GoogleTest builds a new fixture
// object per test, so root_ exists before SetUp runs and is destroyed after TearDown, which lets
// the paths be reset before the temporary root goes.
class ShippedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        DesktopPaths::init();  // an empty cache under the temporary data root
        // The store gets the source root rather than the data folder, because the names passed to
        // load already begin with "assets/data/".
        AppDataStore::setAssetsFolder(sourceDir());
        // These services are called as static functions, so whatever one of them keeps would
        // outlive a single test. They are reset before each test body starts.
        TdsMasterService::resetForTests();
        DepreciationRateService::resetForTests();
        TaxMasterEngine::resetForTests();
    }
    void TearDown() override { DesktopPaths::resetForTests(); }
    test::TempDataRoot root_;
};

// Loads each listed name through the store and compares it with the direct read, so any change the
// store made to the text would show.
TEST_F(ShippedFiles, EveryFileIsAcceptedByTheRefreshCheck) {
    for (const QString& name : AppDataStore::fileNames()) {
        const QString text = AppDataStore::load(QStringLiteral("assets/data/") + name);
        EXPECT_EQ(text, shipped(name)) << name.toStdString();
        // The same text goes in as both arguments: the file is measured against itself, which the
        // check must accept.
        EXPECT_TRUE(AppDataStore::isValid(name, text, text)) << name.toStdString();
    }
}

// Compares the parsed rows with the raw line count, then resolves sections from the real rates. An
// edit to the rates or section codes in the CSV has to be matched by the figures here.
TEST_F(ShippedFiles, TdsMasterKeepsEveryRowAndResolvesTheFixedSections) {
    const auto sections = TdsMasterService::loadAll();
    ASSERT_EQ(int(sections.size()),
              dataLines(shipped(QStringLiteral("final_sme_tds_master_2025.csv"))));
    // A set, because a code may stand on more than one row; only its presence matters below.
    QSet<QString> codes;
    for (const auto& s : sections) {
        codes << s.code;
        EXPECT_TRUE(s.ledgerCode.has_value()) << s.title.toStdString();
        // Section 1001 is the one code allowed to have no fixed rate. Any other section without
        // one fails here.
        if (s.code != QStringLiteral("1001")) {
            EXPECT_TRUE(s.rate.has_value()) << s.title.toStdString();
        }
    }
    for (const char* code :
         {"1008", "1009", "1019", "1022", "1023", "1024", "1025", "1026", "1027"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;

    // Both flags are false, so the account code alone picks the section: ACC_LEGAL_PROFESSIONAL
    // leads to 1027 at 0.10. Rates are fractions here, so 0.10 means 10 percent.
    const auto fees = TdsMasterService::resolve(QStringLiteral("ACC_LEGAL_PROFESSIONAL"), false,
                                                false, QStringLiteral("ABCDE1234F"), sections);
    ASSERT_TRUE(fees);
    EXPECT_EQ(fees->section.code, QStringLiteral("1027"));
    EXPECT_DOUBLE_EQ(fees->rate, 0.10);
    EXPECT_EQ(fees->section.ledgerCode, QStringLiteral("ACC_TDS_PROF_TECH_FEES"));
    EXPECT_FALSE(fees->higherRate);

    // The fourth character of the PAN decides the rate: P gives 1023 at 0.01, while F in the next
    // case gives 0.02. The lower-case input shows that case does not matter.
    const auto individual = TdsMasterService::forJobWorker(QStringLiteral("abcpe1234f"));
    ASSERT_TRUE(individual);
    EXPECT_EQ(individual->section.code, QStringLiteral("1023"));
    EXPECT_DOUBLE_EQ(individual->rate, 0.01);
    const auto firm = TdsMasterService::forJobWorker(QStringLiteral("ABCFE1234F"));
    ASSERT_TRUE(firm);
    EXPECT_DOUBLE_EQ(firm->rate, 0.02);
    // Without a PAN the section is 1024 but its own rate is replaced by 0.2, and higherRate tells
    // the caller that this happened.
    const auto noPan = TdsMasterService::forJobWorker(std::nullopt);
    ASSERT_TRUE(noPan);
    EXPECT_EQ(noPan->section.code, QStringLiteral("1024"));
    EXPECT_DOUBLE_EQ(noPan->rate, 0.2);
    EXPECT_TRUE(noPan->higherRate);
}

// Checks that no line is lost, that every rate is above zero and that the asset codes are unique,
// then pins one known row and the category order.
TEST_F(ShippedFiles, DepreciationTableKeepsEveryLine) {
    const auto rates = DepreciationRateService::loadAll();
    ASSERT_EQ(int(rates.size()),
              dataLines(shipped(QStringLiteral("income_tax_depreciation_rates_india.csv"))));
    QSet<QString> assetCodes;
    for (const auto& r : rates) {
        EXPECT_GT(r.ratePercent, 0) << r.assetCode.toStdString();
        EXPECT_FALSE(r.description.isEmpty());
        assetCodes << r.assetCode;
    }
    EXPECT_EQ(assetCodes.size(), qsizetype(rates.size()));  // the ledger stores the code: unique
    const auto general = std::find_if(rates.begin(), rates.end(), [](const auto& r) {
        return r.assetCode == QStringLiteral("PM_GENERAL");
    });
    // A fatal check, because the lines below dereference the iterator.
    ASSERT_NE(general, rates.end());
    EXPECT_EQ(general->category, QStringLiteral("Plant and Machinery"));
    EXPECT_DOUBLE_EQ(general->ratePercent, 15);

    // The list comparison is sensitive to order, so the sequence of the categories is pinned as
    // well as their names.
    const auto groups = DepreciationRateService::loadGroupedByCategory();
    QStringList categories;
    for (const auto& g : groups) categories << g.first;
    EXPECT_EQ(categories,
              (QStringList{QStringLiteral("Building"), QStringLiteral("Furniture and Fittings"),
                           QStringLiteral("Plant and Machinery"), QStringLiteral("Ships"),
                           QStringLiteral("Intangible Assets")}));
}

// Checks the four regime and age groups of 2026-27 one at a time, then the rebate and deduction
// figures on the first slab of the new regime.
TEST_F(ShippedFiles, SlabMasterHoldsBothRegimesOfTheAssessmentYear) {
    const auto rows = TaxMasterEngine::_loadSlabs();
    ASSERT_EQ(int(rows.size()), dataLines(shipped(QStringLiteral("tax_master_2026.csv"))));
    struct Group {
        const char* regime;
        const char* age;
        // Upper end of the slab taxed at 0 percent, for example 400000 for the new regime.
        double firstFree;
    };
    for (const Group g : {Group{"New", "All", 400000}, Group{"Old", "Normal", 250000},
                          Group{"Old", "Senior", 300000}, Group{"Old", "Super_Senior", 500000}}) {
        std::vector<TaxSlabRow> band;
        for (const auto& r : rows)
            if (r.assessmentYear == QStringLiteral("2026-27") &&
                r.regime == QLatin1String(g.regime) && r.ageGroup == QLatin1String(g.age))
                band.push_back(r);
        // Must be fatal: front() and back() on an empty vector are undefined.
        ASSERT_FALSE(band.empty()) << g.regime << " " << g.age;
        // Sorting by lower limit makes front() the lowest slab and back() the highest, whatever
        // order the file lists them in.
        std::sort(band.begin(), band.end(), [](auto& a, auto& b) { return a.slabMin < b.slabMin; });
        EXPECT_DOUBLE_EQ(band.front().ratePercent, 0);
        EXPECT_DOUBLE_EQ(band.front().slabMax, g.firstFree);
        EXPECT_LT(band.back().slabMax, 0) << "the top band has no upper limit";
        EXPECT_DOUBLE_EQ(band.front().cessPercent, 4);
    }
    // Takes the first matching row in file order and does not look at the assessment year. If
    // another year were placed above 2026-27, its figures would be the ones compared.
    const auto newFirst = std::find_if(rows.begin(), rows.end(), [](const auto& r) {
        return r.regime == QStringLiteral("New") && r.slabMin == 0;
    });
    ASSERT_NE(newFirst, rows.end());
    EXPECT_DOUBLE_EQ(newFirst->rebate87aIncomeLimit, 1200000);
    EXPECT_DOUBLE_EQ(newFirst->rebate87aMaxAmt, 60000);
    EXPECT_DOUBLE_EQ(newFirst->stdDeductionSalary, 75000);
    EXPECT_TRUE(newFirst->marginalReliefApplicable);
}

// Both maps must be as large as the number of data lines. That holds only if each line supplies
// both limits and no state code repeats, since a repeated key would overwrite the earlier entry.
TEST_F(ShippedFiles, EwayThresholdsCoverEveryStateWithTwoDigitCodes) {
    const QString text = shipped(QStringLiteral("eway_bill_state_thresholds.csv"));
    const auto limits = EwayBillThresholds::parse(text);
    EXPECT_EQ(limits.intraState.size(), dataLines(text));
    EXPECT_EQ(limits.interState.size(), dataLines(text));
    for (auto it = limits.intraState.cbegin(); it != limits.intraState.cend(); ++it)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{2}$")).match(it.key()).hasMatch());
    // State 03 has different limits in the two maps, so swapping the two columns would be noticed.
    EXPECT_DOUBLE_EQ(limits.intraState.value(QStringLiteral("03")), 100000);
    EXPECT_DOUBLE_EQ(limits.interState.value(QStringLiteral("03")), 50000);
}

TEST_F(ShippedFiles, UnitFileAddsEveryCodeWithItsName) {
    const QString text = shipped(QStringLiteral("unit_master.csv"));
    const UnitTable table = MasterImporter::parseUnits(text);
    // Splits on the line feed alone, so a carriage return may stay at the end of the name; the
    // trim in the comparison below removes it.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u',');
        // The plain comma split knows nothing of quotes, so a name containing a comma would make
        // three parts and stop the test here.
        ASSERT_EQ(parts.size(), 2) << lines.at(i).toStdString();
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const auto& e) { return e.first == parts.at(0); });
        ASSERT_NE(it, table.end()) << parts.at(0).toStdString();
        // The name in the file must win even where the table already had that code built in.
        EXPECT_EQ(it->second, parts.at(1).trimmed());
    }
    for (const char* uqc : {"KGS", "NOS", "PCS", "LTR", "MTR", "BOX", "PAC", "BAG", "OTH", "NA"})
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const auto& e) {
            return e.first == QLatin1String(uqc);
        })) << uqc;
}

TEST_F(ShippedFiles, EveryQuoteIsRead) {
    const QString text = shipped(QStringLiteral("screensaver_quotes.json"));
    const QStringList quotes = ScreenSaverQuotes::parse(text);
    // The parser drops entries it cannot use without an error, so the count is taken from the raw
    // JSON array. Equal sizes mean that nothing was dropped.
    EXPECT_EQ(quotes.size(),
              qsizetype(Json::parse(text.toStdString()).at("screensaver_quotes").size()));
    EXPECT_GE(quotes.size(), 20);
    for (const QString& q : quotes) EXPECT_LE(q.size(), 140) << q.toStdString();
}

// The HSN/SAC and state files are read elsewhere; their layout is checked here.
TEST_F(ShippedFiles, HsnFileHasTheSeedingLayoutAndTheWholeList) {
    const auto rows = CsvReader::parse(shipped(QStringLiteral("hsn_sac.csv")));
    ASSERT_FALSE(rows.empty());
    // The header is compared cell by cell and in order, because the checks below address the
    // columns by index.
    EXPECT_EQ(rows.front(),
              (QStringList{QStringLiteral("HSN_CD"), QStringLiteral("HSN_Description"),
                           QStringLiteral("gst_rate"), QStringLiteral("is_dynamic"),
                           QStringLiteral("uqc_code"), QStringLiteral("keywords"),
                           QStringLiteral("business_category"), QStringLiteral("remarks")}));
    // Rates are matched as text, not as numbers: "5" is accepted, but "5.0" or "5%" would fail.
    const QSet<QString> rates{QStringLiteral("0"),  QStringLiteral("0.25"), QStringLiteral("3"),
                              QStringLiteral("5"),  QStringLiteral("12"),   QStringLiteral("18"),
                              QStringLiteral("28"), QStringLiteral("40")};
    const QRegularExpression code(QStringLiteral("^([0-9]{4}|[0-9]{6}|[0-9]{8})$"));
    // Serves two purposes: it finds repeated codes during the loop and answers the lookups after
    // it.
    QHash<QString, QString> rateOf;
    for (size_t i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        // Fatal, because the indexing below needs the cells to exist. A blank line inside the file
        // also stops here, since the reader returns it as one cell. The number shown is the record
        // index, with the header as 0.
        ASSERT_EQ(r.size(), 8) << "row " << i;
        EXPECT_TRUE(code.match(r[0]).hasMatch()) << r[0].toStdString();
        EXPECT_FALSE(r[1].trimmed().isEmpty()) << r[0].toStdString();
        // Descriptions are plain text: an HTML entity left in one shows as written on a bill.
        for (const char* entity : {"&lt;", "&gt;", "&amp;"})
            EXPECT_FALSE(r[1].contains(QString::fromLatin1(entity))) << r[0].toStdString();
        // A description cut short or ending in a stray entity reads as broken in the picker.
        for (const char* ending : {"...", "&lt;", "&gt;", "&amp;"})
            EXPECT_FALSE(r[1].trimmed().endsWith(QString::fromLatin1(ending)))
                << r[0].toStdString() << " ends in " << ending;
        EXPECT_TRUE(rates.contains(r[2])) << r[0].toStdString() << " " << r[2].toStdString();
        EXPECT_TRUE(r[3] == QStringLiteral("0") || r[3] == QStringLiteral("1"));
        EXPECT_FALSE(r[4].isEmpty());
        // Has to come before the insert, which would overwrite the earlier rate and hide the
        // duplicate.
        EXPECT_FALSE(rateOf.contains(r[0])) << "duplicate " << r[0].toStdString();
        rateOf.insert(r[0], r[2]);
    }
    // The exact number of codes, so adding or removing a row in the file means changing this
    // figure too.
    EXPECT_EQ(rateOf.size(), 18687);
    // Short and long codes are both looked up: 1006 and 10063020 share rate 0, and 9983 and 998311
    // share 18.
    EXPECT_EQ(rateOf.value(QStringLiteral("1006")), QStringLiteral("0"));
    EXPECT_EQ(rateOf.value(QStringLiteral("10063020")), QStringLiteral("0"));
    EXPECT_EQ(rateOf.value(QStringLiteral("9983")), QStringLiteral("18"));
    EXPECT_EQ(rateOf.value(QStringLiteral("998311")), QStringLiteral("18"));
}

TEST_F(ShippedFiles, StateFileHasThreePlainFieldsPerLine) {
    const QStringList lines =
        shipped(QStringLiteral("state_master.csv")).split(u'\n', Qt::SkipEmptyParts);
    // The count includes the header, so at least 36 data lines are required.
    ASSERT_GT(lines.size(), 36);
    EXPECT_EQ(lines.front(), QStringLiteral("state_code,state_name,alpha_code"));
    QHash<QString, QStringList> byName;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A quote mark would mean a quoted cell, which the plain comma split below cannot handle.
        EXPECT_FALSE(lines.at(i).contains(u'"'));
        const QStringList f = lines.at(i).split(u',');
        ASSERT_EQ(f.size(), 3) << lines.at(i).toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{2}$")).match(f[0]).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(f[2]).hasMatch());
        // Keyed by name, because one state may appear under two spellings with the same alpha
        // code; a repeated name would replace the earlier row.
        byName.insert(f[1], f);
    }
    // The whole row is compared without trimming, so stray spaces or a carriage return in it would
    // show.
    EXPECT_EQ(byName.value(QStringLiteral("Punjab")),
              (QStringList{QStringLiteral("03"), QStringLiteral("Punjab"), QStringLiteral("PB")}));
    // value(0) on a missing name gives an empty string, so an absent state is a failed comparison
    // rather than an index out of range.
    EXPECT_EQ(byName.value(QStringLiteral("Maharashtra")).value(0), QStringLiteral("27"));
    // Both spellings the PIN-code service may give.
    EXPECT_EQ(byName.value(QStringLiteral("Jammu & Kashmir")).value(2), QStringLiteral("JK"));
    EXPECT_EQ(byName.value(QStringLiteral("Jammu and Kashmir")).value(2), QStringLiteral("JK"));
    EXPECT_EQ(byName.value(QStringLiteral("Andaman & Nicobar Islands")).value(2),
              QStringLiteral("AN"));
}

}  // namespace
