// The readers of the master-data files on small texts that show their rules.
#include <gtest/gtest.h>

#include "services/data_error.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/tds_master_service.h"
#include "services/master_import/master_importer.h"
#include "utils/csv_reader.h"

using namespace orvanta;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TEST(CsvReader, QuotesLineBreaksAndBlankLines) {
    const auto rows = CsvReader::parse(S("a,\"b,1\",\"say \"\"hi\"\"\"\r\n\nx,,\"two\nlines\"\n"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{S("a"), S("b,1"), S("say \"hi\"")}));
    EXPECT_EQ(rows[1], QStringList{QString()});  // a blank line is one empty cell
    EXPECT_EQ(rows[2], (QStringList{S("x"), QString(), S("two\nlines")}));
    EXPECT_TRUE(CsvReader::parse(QString()).empty());
    EXPECT_EQ(CsvReader::parse(S("a,b")).size(), 1u);  // no line break at the end
}

TEST(TdsMasterService, ParsesSectionsAndResolvesByTheLastRowOfACode) {
    const auto sections =
        TdsMasterService::parse(S("section,rate,notes,ledger\n"
                                  "1023 194C Contractor individual,0.01,x, TDS Job Work \n"
                                  "1024 194C Contractor others,0.02,x,TDS Job Work\n"
                                  "1024 194C Contractor others,0.03,x,TDS Job Work\n"
                                  "1009 194-I Rent,10%,x,TDS Rent\n"
                                  "1027,0.10,x,unknown label\n"
                                  "1026 short,0.02,x\n"
                                  " ,0.02,x,TDS Rent\n"));
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].code, S("1023"));
    EXPECT_EQ(sections[0].title, S("1023 194C Contractor individual"));
    EXPECT_DOUBLE_EQ(*sections[0].rate, 0.01);
    EXPECT_EQ(sections[0].ledgerCode, S("ACC_TDS_JOB_WORK"));
    EXPECT_FALSE(sections[3].rate.has_value());  // "10%" is not a fraction
    EXPECT_EQ(sections[4].code, S("1027"));      // no space: the whole cell
    EXPECT_FALSE(sections[4].ledgerCode.has_value());

    struct Case {
        const char* account;
        bool paid;
        bool worker;
        std::optional<QString> pan;
        const char* code;
        double rate;
        bool higher;
    };
    const Case cases[] = {
        {"ACC_ANYTHING", false, true, S(" abcpe1234f "), "1023", 0.01, false},
        {"ACC_ANYTHING", true, false, S("ABCHE1234F"), "1023", 0.01, false},
        {"ACC_ANYTHING", true, false, S("ABCFE1234F"), "1024", 0.03, false},  // last row wins
        {"ACC_ANYTHING", false, true, S("ABCPE1234"), "1024", 0.2, true},
        {"ACC_OFFICE_RENT", false, true, std::nullopt, "1024", 0.2, true},  // flag wins
    };
    for (const Case& c : cases) {
        const auto r = TdsMasterService::resolve(S(c.account), c.paid, c.worker, c.pan, sections);
        ASSERT_TRUE(r) << c.account;
        EXPECT_EQ(r->section.code, S(c.code));
        EXPECT_DOUBLE_EQ(r->rate, c.rate);
        EXPECT_EQ(r->higherRate, c.higher);
    }
    // A section without a rate, an account of no section, a code missing from the list: none.
    EXPECT_FALSE(
        TdsMasterService::resolve(S("ACC_OFFICE_RENT"), false, false, S("ABCDE1234F"), sections));
    EXPECT_FALSE(
        TdsMasterService::resolve(S("ACC_SALES"), false, false, S("ABCDE1234F"), sections));
    EXPECT_FALSE(TdsMasterService::resolve(S("ACC_TECHNICAL_FEES"), false, false, S("ABCDE1234F"),
                                           sections));
    EXPECT_TRUE(TdsMasterService::parse(S("section,rate,notes,ledger\n")).empty());
}

TEST(DepreciationRateService, SplitsQuotedFieldsAndSkipsShortLines) {
    EXPECT_EQ(DepreciationRateService::_parseCsvLine(S("a,\"b, c\",\"say \"\"x\"\"\",")),
              (QStringList{S("a"), S("b, c"), S("say \"x\""), QString()}));
    const auto rates = DepreciationRateService::parse(
        S("anything at all\r\n"
          "PM15,x, Plant ,15,PM_GENERAL,\"Plant, machinery\",a,b,c\r\n"
          "\r\n"
          "PM40,x,Plant,forty,PM_X,Odd rate,a,b,c,extra\r\n"
          "BLD5,x,Building,5,BLD_R,Eight fields,a,b\r\n"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].blockId, S("PM15"));
    EXPECT_EQ(rates[0].category, S("Plant"));
    EXPECT_DOUBLE_EQ(rates[0].ratePercent, 15);
    EXPECT_EQ(rates[0].description, S("Plant, machinery"));
    EXPECT_DOUBLE_EQ(rates[1].ratePercent, 0);
}

TEST(TaxMasterEngine, ReadsColumnsByHeaderAndRefusesMissingOnes) {
    const QString header =
        S("regime,Assessment_year,age_group,slab_min,slab_max,rate_percent,"
          "std_deduction_salary,rebate_87a_income_limit,rebate_87a_max_amt,"
          "marginal_relief_applicable,cess_percent,extra");
    const auto rows = TaxMasterEngine::parseSlabs(
        header + S("\nNew, 2026-27 ,All,0,,5,75000,1200000,60000,1.0,4,z\n"
                   ",skipped\n"
                   "Old,2026-27,Normal,0,-1,x,0,0,0,2,4,z\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].assessmentYear, S("2026-27"));
    EXPECT_DOUBLE_EQ(rows[0].slabMax, 0);  // empty reads 0, not an open band
    EXPECT_TRUE(rows[0].marginalReliefApplicable);
    EXPECT_DOUBLE_EQ(rows[1].ratePercent, 0);
    EXPECT_FALSE(rows[1].marginalReliefApplicable);

    EXPECT_THROW(TaxMasterEngine::parseSlabs(QString()), DataError);
    QString noCess = header;
    noCess.replace(S(",cess_percent"), S(",cess"));
    EXPECT_THROW(TaxMasterEngine::parseSlabs(noCess + S("\nNew,2026-27,All,0,1,0,0,0,0,0,4,z\n")),
                 DataError);
    EXPECT_THROW(TaxMasterEngine::parseSlabs(header + S("\nNew,2026-27,All\n")), DataError);
}

TEST(EwayBillThresholds, QuotesToggleAndEachLimitStandsAlone) {
    EXPECT_EQ(EwayBillThresholds::_parseCsvLine(S("\"07\",\"Delhi, NCT\",\"\"1\"\"")),
              (QStringList{S("07"), S("Delhi, NCT"), S("1")}));
    const auto limits =
        EwayBillThresholds::parse(S("code,name,intra,inter\n"
                                    " 03 ,Punjab, 100000 ,50000\n"
                                    "07,Delhi,lakh,50000\n"
                                    "27,Maharashtra,100000\n"
                                    "27,Maharashtra,90000\n"
                                    "09,Uttar Pradesh\n"
                                    ",Nowhere,1,1\n"));
    EXPECT_EQ(limits.intraState, (QMap<QString, double>{{S("03"), 100000}, {S("27"), 90000}}));
    EXPECT_EQ(limits.interState, (QMap<QString, double>{{S("03"), 50000}, {S("07"), 50000}}));
}

TEST(MasterImporter, UnitTableStartsWithTheBuiltInCodes) {
    const UnitTable table = MasterImporter::parseUnits(
        S("code,name\nkgs, KILOGRAMS \nPCS,PIECES\nNOS\n ,blank\nBOX,BOX,extra\n"));
    QStringList codes;
    for (const auto& e : table) codes << e.first;
    EXPECT_EQ(codes, (QStringList{S("PCS"), S("KG"), S("GM"), S("LTR"), S("ML"), S("MTR"), S("BOX"),
                                  S("SET"), S("DOZ"), S("BAG"), S("KGS")}));
    EXPECT_EQ(table[0].second, S("PIECES"));  // replaced in place
    EXPECT_EQ(table[10].second, S("KILOGRAMS"));
}

TEST(ScreenSaverQuotes, KeepsUsableQuotesInOrder) {
    EXPECT_EQ(ScreenSaverQuotes::parse(
                  S(R"({"screensaver_quotes": [{"quote": "One"}, "bare", {"quote": ""}, {"x": 1},
                       {"quote": 5}, {"quote": null}, {"quote": "Two", "by": "x"}]})")),
              (QStringList{S("One"), S("5"), S("Two")}));
    EXPECT_TRUE(ScreenSaverQuotes::parse(S("{\"screensaver_quotes\": {}}")).isEmpty());
    EXPECT_TRUE(ScreenSaverQuotes::parse(S("not json")).isEmpty());
}

}  // namespace
