// The readers of the master-data files on small texts that show their rules.
#include <gtest/gtest.h>

#include <functional>

#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/master_data/tax_master_engine.h"
#include "services/master_data/tds_master_service.h"
#include "services/master_import/master_importer.h"
#include "utils/data_error.h"
#include "utils/files/csv_reader.h"

using namespace orvanta;

namespace {

// Turns a UTF-8 literal into a QString, which keeps the sample texts below short.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Covers commas, doubled quotes and line breaks inside quoted cells, mixed line endings, and the
// line number attached to each record.
TEST(CsvReader, QuotesLineBreaksAndBlankLines) {
    const auto rows = CsvReader::parse(S("a,\"b,1\",\"say \"\"hi\"\"\"\r\n\nx,,\"two\nlines\"\n"));
    // The final line break ends the third record and does not start a fourth.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{S("a"), S("b,1"), S("say \"hi\"")}));
    EXPECT_EQ(rows[1], QStringList{QString()});  // a blank line is one empty cell
    EXPECT_EQ(rows[2], (QStringList{S("x"), QString(), S("two\nlines")}));
    EXPECT_TRUE(CsvReader::parse(QString()).empty());
    EXPECT_EQ(CsvReader::parse(S("a,b")).size(), 1u);  // no line break at the end

    const auto withLines = CsvReader::readRows(S("h\r\n\"a\r\nb\",c\n\nd\n"));
    ASSERT_EQ(withLines.size(), 4u);
    EXPECT_EQ(withLines[1].line, 2);
    EXPECT_EQ(withLines[2].line, 4);  // the quoted line break counts
    EXPECT_EQ(withLines[3].line, 5);
}

TEST(CsvReader, AQuoteThatIsNeverClosedIsAnError) {
    // It would otherwise swallow the rest of the file into one cell.
    try {
        CsvReader::parse(S("a,b\nx,\"open\ny,z\n"));
        FAIL() << "no error";
    } catch (const DataError& e) {
        // The position given is that of the opening quote, not the end of the text where the
        // reader notices the problem.
        EXPECT_EQ(e.message(),
                  S("line 2, column 2: the quote that opens this cell is never closed"));
    }
    EXPECT_THROW(CsvReader::parse(S("\"")), DataError);
    // Of the four quotes, the outer two delimit the cell and the inner two stand for one literal
    // quote.
    EXPECT_EQ(CsvReader::parse(S("\"\"\"\"\n")).front(), QStringList{S("\"")});
}

// The code is the part of the first cell before its first space, while the title keeps the whole
// cell. The ledger label is trimmed before it is mapped, and an unknown label leaves the ledger
// code empty without rejecting the row.
TEST(TdsMasterService, ParsesSectionsAndResolvesByTheLastRowOfACode) {
    const auto sections =
        TdsMasterService::parse(S("section,rate,notes,ledger\n"
                                  "1023 194C Contractor individual,0.01,x, TDS Job Work \n"
                                  "1024 194C Contractor others,0.02,x,TDS Job Work\n"
                                  "1024 194C Contractor others,0.03,x,TDS Job Work\n"
                                  "1009 194-I Rent,slab,x,TDS Rent\n"
                                  "1027,0.10,x,unknown label\n"
                                  "\n"
                                  " ,0.02,x,TDS Rent\n"));
    // Seven lines follow the header. The empty one and the one whose section cell is blank are
    // skipped; both rows of 1024 are kept, and the choice between them is left to resolve.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].code, S("1023"));
    EXPECT_EQ(sections[0].title, S("1023 194C Contractor individual"));
    EXPECT_DOUBLE_EQ(*sections[0].rate, 0.01);
    EXPECT_EQ(sections[0].ledgerCode, S("ACC_TDS_JOB_WORK"));
    EXPECT_FALSE(sections[3].rate.has_value());  // a word: no fixed rate
    EXPECT_EQ(sections[4].code, S("1027"));      // no space: the whole cell
    EXPECT_FALSE(sections[4].ledgerCode.has_value());

    // One call to resolve and its expected outcome. Setting either paid or worker is enough to
    // select the job-work sections, whatever the account is.
    struct Case {
        const char* account;
        bool paid;
        bool worker;
        std::optional<QString> pan;
        const char* code;
        double rate;
        bool higher;
    };
    // P or H as the fourth PAN character gives 1023, and F gives 1024. The PAN is trimmed and its
    // case ignored. The nine-character "ABCPE1234" counts as no PAN, so despite its P it ends at
    // 1024 with 0.2.
    const Case cases[] = {
        {"ACC_ANYTHING", false, true, S(" abcpe1234f "), "1023", 0.01, false},
        {"ACC_ANYTHING", true, false, S("ABCHE1234F"), "1023", 0.01, false},
        {"ACC_ANYTHING", true, false, S("ABCFE1234F"), "1024", 0.03, false},  // last row wins
        {"ACC_ANYTHING", false, true, S("ABCPE1234"), "1024", 0.2, true},
        {"ACC_OFFICE_RENT", false, true, std::nullopt, "1024", 0.2, true},  // flag wins
    };
    for (const Case& c : cases) {
        const auto r = TdsMasterService::resolve(S(c.account), c.paid, c.worker, c.pan, sections);
        // Fatal, because the result is dereferenced on the next lines.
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
    // A header with no rows is a valid, empty list rather than an error.
    EXPECT_TRUE(TdsMasterService::parse(S("section,rate,notes,ledger\n")).empty());
}

TEST(TdsMasterService, PercentagesAndTheAutomaticTdsVoucherNumber) {
    EXPECT_EQ(TdsMasterService::pct(0.1), S("10"));
    EXPECT_EQ(TdsMasterService::pct(0.2), S("20"));
    EXPECT_EQ(TdsMasterService::pct(0.0075), S("0.75"));
    EXPECT_EQ(TdsMasterService::pct(0), S("0"));
    // Leading titles such as Shri, M/s. and mohd. are passed over, and the next word is taken in
    // upper case without punctuation. "The Mr Smt" consists of such words alone, so its first word
    // is used; a name with no usable characters becomes PARTY.
    const struct {
        const char* name;
        const char* shortName;
    } parties[] = {
        {"Shri Delta Traders", "DELTA"},
        {"M/s. Omega & Sons", "OMEGA"},
        {"  mohd. Irfan  ", "IRFAN"},
        {"The Mr Smt", "THE"},
        {"A/B Works", "AB"},
        {"", "PARTY"},
        {"...", "PARTY"},
    };
    for (const auto& p : parties) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(TdsMasterService::partyShortName(S(p.name)), S(p.shortName));
    }
    // The spaces around the invoice number are trimmed before the parts are joined.
    EXPECT_EQ(TdsMasterService::autoTdsVoucherNo(S("Shri Delta Traders"), S(" INV-88 ")),
              S("TDS/DELTA/INV-88"));
}

TEST(TdsMasterService, AutomaticJournalNumbersUseThePartysShortName) {
    // "M/S" has nothing after the title, so the title itself is used, stripped to MS. In "The Mohd
    // Co" two words are passed over and CO remains.
    const std::pair<const char*, const char*> names[] = {
        {"M/s. Alpha & Sons", "ALPHA"},
        {"Shri Delta Traders", "DELTA"},
        {"A.B.C. Ltd", "ABC"},
        {"M/S", "MS"},
        {"...", "PARTY"},
        {"The Mohd Co", "CO"},
        {"   ", "PARTY"},
        {"mr. a/b kumar", "AB"},
    };
    for (const auto& [name, shortName] : names)
        EXPECT_EQ(TdsMasterService::partyShortName(S(name)), S(shortName)) << name;
    // Slashes are removed from the party name but kept in the invoice number, so a finished number
    // can have more than three parts and cannot simply be split back at the slashes.
    EXPECT_EQ(TdsMasterService::autoTdsVoucherNo(S("M/s. Alpha & Sons"), S("  12/A ")),
              S("TDS/ALPHA/12/A"));
    // An empty invoice number is not refused; the result just ends in the slash.
    EXPECT_EQ(TdsMasterService::autoTdsVoucherNo(S("M/s. Alpha & Sons"), S("")), S("TDS/ALPHA/"));
}

TEST(DepreciationRateService, SplitsQuotedFieldsAndSkipsShortLines) {
    // The comma at the end produces a final empty field, so the number of fields is one more than
    // the number of separators.
    EXPECT_EQ(DepreciationRateService::_parseCsvLine(S("a,\"b, c\",\"say \"\"x\"\"\",")),
              (QStringList{S("a"), S("b, c"), S("say \"x\""), QString()}));
    // The first line is skipped whatever it says, so this reader goes by column position: block,
    // name, category, rate, asset code, description. Moving a column in the file would therefore
    // change its meaning, unlike in the tax reader.
    const auto rates = DepreciationRateService::parse(
        S("anything at all\r\n"
          "PM15,x, Plant ,15,PM_GENERAL,\"Plant, machinery\",a,b,c\r\n"
          "\r\n"
          "PM40,x,Plant,40,PM_X,\"Two\r\nlines\",a,b,c\r\n"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].blockId, S("PM15"));
    EXPECT_EQ(rates[0].category, S("Plant"));
    EXPECT_DOUBLE_EQ(rates[0].ratePercent, 15);
    EXPECT_EQ(rates[0].description, S("Plant, machinery"));
    EXPECT_DOUBLE_EQ(rates[1].ratePercent, 40);
    EXPECT_EQ(rates[1].description, S("Two\r\nlines"));  // a quoted line break stays in its cell
}

// The header here starts with regime, then the year, and ends with an additional column; the
// values still reach the right fields because columns are found by name.
TEST(TaxMasterEngine, ReadsColumnsByHeaderAndRefusesMissingOnes) {
    const QString header =
        S("regime,Assessment_year,age_group,slab_min,slab_max,rate_percent,"
          "std_deduction_salary,rebate_87a_income_limit,rebate_87a_max_amt,"
          "marginal_relief_applicable,cess_percent,extra");
    // The middle row has text only in the extra column and is skipped. The marginal relief cell is
    // true for "1.0" and false for "2", so a non-zero number is not enough.
    const auto rows = TaxMasterEngine::parseSlabs(
        header + S("\nNew, 2026-27 ,All,0,400000,5,75000,1200000,60000,1.0,4,z\n"
                   ",,,,,,,,,,,skipped\n"
                   "Old,2026-27,Normal,0,-1,30,0,0,0,2,4,z\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].assessmentYear, S("2026-27"));
    EXPECT_DOUBLE_EQ(rows[0].slabMax, 400000);
    EXPECT_TRUE(rows[0].marginalReliefApplicable);
    EXPECT_DOUBLE_EQ(rows[1].slabMax, -1);  // no upper end
    EXPECT_DOUBLE_EQ(rows[1].ratePercent, 30);
    EXPECT_FALSE(rows[1].marginalReliefApplicable);

    // An empty text has no header, which is an error, whereas a header followed by blank lines is
    // accepted below as an empty table.
    EXPECT_THROW(TaxMasterEngine::parseSlabs(QString()), DataError);
    QString noCess = header;
    // Renames the column without changing the number of cells, so the missing name is the only
    // thing wrong with the row that follows.
    noCess.replace(S(",cess_percent"), S(",cess"));
    EXPECT_THROW(TaxMasterEngine::parseSlabs(noCess + S("\nNew,2026-27,All,0,1,0,0,0,0,0,4,z\n")),
                 DataError);
    EXPECT_TRUE(TaxMasterEngine::parseSlabs(header + S("\n\n")).empty());
    EXPECT_THROW(TaxMasterEngine::parseSlabs(header + S("\nNew,2026-27,All\n")), DataError);
}

TEST(EwayBillThresholds, QuotesToggleAndEachLimitStandsAlone) {
    // A quote mark only switches quoting on or off and is never kept, so ""1"" gives 1. CsvReader
    // differs: there a doubled quote inside a quoted cell stands for a literal quote.
    EXPECT_EQ(EwayBillThresholds::_parseCsvLine(S("\"07\",\"Delhi, NCT\",\"\"1\"\"")),
              (QStringList{S("07"), S("Delhi, NCT"), S("1")}));
    // An empty or absent limit leaves that state out of the one map only, as with 07, which has no
    // interstate entry. A later row for the same code replaces the limits it supplies: 27 goes
    // from 100000 to 90000 and gains 100000 from "1e5". A row without a code is ignored.
    const auto limits =
        EwayBillThresholds::parse(S("code,name,intra,inter\n"
                                    " 03 ,Punjab, 100000 ,50000\n"
                                    "07,Delhi,100000,\n"
                                    "27,Maharashtra,100000\n"
                                    "27,Maharashtra,90000,\"1e5\"\n"
                                    ",Nowhere,1,1\n"));
    EXPECT_EQ(limits.intraState,
              (QMap<QString, double>{{S("03"), 100000}, {S("07"), 100000}, {S("27"), 90000}}));
    EXPECT_EQ(limits.interState, (QMap<QString, double>{{S("03"), 50000}, {S("27"), 100000}}));
}

// File rows are merged into a fixed list of ten codes: a known code gets its name replaced where
// it stands, and a new one goes to the end. Codes are trimmed and upper-cased first, so kgs
// becomes KGS, a separate entry from KG. A blank code is skipped.
TEST(MasterImporter, UnitTableStartsWithTheBuiltInCodes) {
    const UnitTable table = MasterImporter::parseUnits(
        S("code,name\nkgs, KILOGRAMS \r\nPCS,PIECES\n\n ,blank\nBOX,BOX\n"));
    QStringList codes;
    for (const auto& e : table) codes << e.first;
    // The order is checked too, and the two index lookups below depend on it.
    EXPECT_EQ(codes, (QStringList{S("PCS"), S("KG"), S("GM"), S("LTR"), S("ML"), S("MTR"), S("BOX"),
                                  S("SET"), S("DOZ"), S("BAG"), S("KGS")}));
    EXPECT_EQ(table[0].second, S("PIECES"));  // replaced in place
    EXPECT_EQ(table[10].second, S("KILOGRAMS"));
}

TEST(ScreenSaverQuotes, KeepsUsableQuotesInOrder) {
    // A bare string, an empty quote, a missing quote and null are dropped, while the number 5 is
    // kept as the text "5". Other keys in an entry are ignored.
    EXPECT_EQ(ScreenSaverQuotes::parse(
                  S(R"({"screensaver_quotes": [{"quote": "One"}, "bare", {"quote": ""}, {"x": 1},
                       {"quote": 5}, {"quote": null}, {"quote": "Two", "by": "x"}]})")),
              (QStringList{S("One"), S("5"), S("Two")}));
    // An object where the array should be, or text that is not JSON, gives an empty list instead
    // of an exception.
    EXPECT_TRUE(ScreenSaverQuotes::parse(S("{\"screensaver_quotes\": {}}")).isEmpty());
    EXPECT_TRUE(ScreenSaverQuotes::parse(S("not json")).isEmpty());
}

TEST(ScreenSaverQuotes, ADeeplyNestedQuoteIsRefusedNotSerialised) {
    // 100,000 nested arrays as the quote: serialising it would overflow the stack.
    const QString deep = S(R"({"screensaver_quotes":[{"quote":)") + QString(100000, u'[') +
                         QString(100000, u']') + S("}]}");
    // The two entry points treat the same refusal differently: parse returns an empty list and
    // read throws DataError.
    EXPECT_TRUE(ScreenSaverQuotes::parse(deep).isEmpty());
    EXPECT_THROW(ScreenSaverQuotes::read(deep), DataError);
    // Sixty levels are still an ordinary quote.
    const QString nested =
        S(R"({"screensaver_quotes":[{"quote":)") + QString(60, u'[') + QString(60, u']') + S("}]}");
    // A quote that is itself an array is returned as its JSON text, brackets included.
    EXPECT_EQ(ScreenSaverQuotes::read(nested), QStringList{QString(60, u'[') + QString(60, u']')});
    // The quote alone has 5,242,880 characters and the surrounding JSON adds a few more; read
    // refuses this one for its size, not its depth.
    const QString huge =
        S(R"({"screensaver_quotes":[{"quote":")") + QString(5 * 1024 * 1024, u'x') + S("\"}]}");
    EXPECT_THROW(ScreenSaverQuotes::read(huge), DataError);
}

// Every reader names file, line and column of a row it cannot use, instead of reading it as 0,
// dropping it or shifting its columns.
TEST(MasterDataReaders, RefuseRowsTheyCannotUse) {
    using Reader = std::function<void(const QString&)>;
    // Each wrapper discards the reader's own result type, so readers returning different types fit
    // one table of cases.
    const Reader tax = [](const QString& t) { TaxMasterEngine::parseSlabs(t); };
    const Reader tds = [](const QString& t) { TdsMasterService::parse(t); };
    const Reader dep = [](const QString& t) { DepreciationRateService::parse(t); };
    const Reader eway = [](const QString& t) { EwayBillThresholds::parse(t); };
    const Reader units = [](const QString& t) { MasterImporter::parseUnits(t); };
    const Reader states = [](const QString& t) { StateAlphaCodeMapper::parse(t); };
    // The headers are well formed, so in each case the data row alone causes the error.
    const QString taxHeader =
        S("Assessment_year,regime,age_group,slab_min,slab_max,rate_percent,std_deduction_salary,"
          "rebate_87a_income_limit,rebate_87a_max_amt,marginal_relief_applicable,cess_percent\n");
    const QString depHeader =
        S("block_id,block_name,category,rate_percent,asset_code,"
          "description,appendix_entry,effective_from,notes\n");
    struct Case {
        // Points at one of the local readers above, which must outlive the table of cases.
        const Reader* reader;
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {&tax, taxHeader + S("2026-27,New,All,0,400000,5%,75000,1200000,60000,1,4\n"),
         "tax_master_2026.csv line 2, column 6 (rate_percent): \"5%\" is not a number from 0 to "
         "100"},
        {&tax, taxHeader + S("2026-27,New,All,0,inf,5,75000,1200000,60000,1,4\n"),
         "tax_master_2026.csv line 2, column 5 (slab_max): \"inf\" is not a finite number"},
        {&tax, taxHeader + S("\n2026-27,New,All,0,,5,75000,1200000,60000,1,4\n"),
         "tax_master_2026.csv line 3, column 5 (slab_max): \"\" is not a finite number"},
        {&tax, taxHeader + S("2026-27,New,All,0,400000,5,75000\n"),
         "tax_master_2026.csv line 2: 7 cells where the header has 11"},
        {&tds, S("section,rate,notes,ledger\n1009 Rent,10%,x,TDS Rent\n"),
         "final_sme_tds_master_2025.csv line 2, column 2 (rate): \"10%\" is not a number from 0 "
         "to 1"},
        {&tds, S("section,rate,notes,ledger\n1009 Rent,0.1,Rs 50,000 a month,TDS Rent\n"),
         "final_sme_tds_master_2025.csv line 2: 5 cells where a section has 4"},
        {&tds, S("section,rate,notes,ledger\n1009 Rent,0.1,\"Rs 50,000\n1010 X,0.1,y,TDS Rent\n"),
         "final_sme_tds_master_2025.csv line 2, column 3: the quote that opens this cell is never "
         "closed"},
        {&dep, depHeader + S("PM15,x,Plant,15,PM_GENERAL,Plant, machinery,a,b,c\n"),
         "income_tax_depreciation_rates_india.csv line 2: 10 cells where a rate row has 9"},
        {&dep, depHeader + S("PM15,x,Plant,fifteen,PM_GENERAL,Plant,a,b,c\n"),
         "income_tax_depreciation_rates_india.csv line 2, column 4 (rate_percent): \"fifteen\" is "
         "not a number from 0 to 100"},
        {&dep, depHeader + S("PM15,x,Plant,150,PM_GENERAL,Plant,a,b,c\n"),
         "income_tax_depreciation_rates_india.csv line 2, column 4 (rate_percent): \"150\" is not "
         "a number from 0 to 100"},
        {&eway, S("code,name,intra,inter\n07,Delhi,-1,50000\n"),
         "eway_bill_state_thresholds.csv line 2, column 3 (intra): \"-1\" is not a number of 0 or "
         "more"},
        {&eway, S("code,name,intra,inter\n07,Delhi,\"50,000\",50000\n"),
         "eway_bill_state_thresholds.csv line 2, column 3 (intra): \"50,000\" is not a number of "
         "0 or more"},
        {&eway, S("code,name,intra,inter\n07,Delhi,50,000,50000\n"),
         "eway_bill_state_thresholds.csv line 2: 5 cells where a state has 3 or 4"},
        {&eway, S("code,name,intra,inter\n07,Delhi\n"),
         "eway_bill_state_thresholds.csv line 2: 2 cells where a state has 3 or 4"},
        {&units, S("code,name\nNOS\n"), "unit_master.csv line 2: 1 cells where a unit has 2"},
        {&units, S("code,name\nBOX,BOX,extra\n"),
         "unit_master.csv line 2: 3 cells where a unit has 2"},
        {&states, S("code,name,alpha\n26,\"Dadra, Daman\",DD\n"),
         "state_master.csv line 2: 4 cells where the heading has 3"},
    };
    for (const Case& c : cases) {
        try {
            (*c.reader)(c.text);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const DataError& e) {
            // The full message is compared, so rewording an error in a reader means updating the
            // table as well.
            EXPECT_EQ(e.message(), S(c.message)) << c.text.toStdString();
        }
    }
}

}  // namespace
