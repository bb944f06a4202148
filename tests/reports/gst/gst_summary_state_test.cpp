// The GSTR-1 and GSTR-9 summary states without widgets, on the books of the return engines'
// tests: what the tables and cards show, the CSV files byte for byte (and as a spreadsheet reads
// them), the portal files against their golden copies, the refusals and failures, and the two
// actions running side by side.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <qcoro/qcorotask.h>

#include <map>

#include "fakes/report_books.h"
#include "reports/gst/gst_return_company.h"
#include "reports/gst/gstr1_excel_exporter.h"
#include "reports/gst/gstr1_summary_state.h"
#include "reports/gst/gstr9_summary_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/csv_writer.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

const QString kSumCo = QStringLiteral("OVCOMP001");
const QString kMarchFrom = QStringLiteral("2025-03-01");
const QString kMarchTo = QStringLiteral("2025-03-31");

// A saver that holds each file until the test lets it go (looking every 5 ms), then saves it
// for real.
class HeldSaver {
  public:
    // The saver built here keeps a pointer to this object, so a HeldSaver must outlive the saves
    // it holds. The tests declare it before the state for that reason.
    HeldSaver() = default;
    GstFileSave saver() {
        return [this](QByteArray bytes, QString name) -> QCoro::Task<std::optional<QString>> {
            // Files are let go by name, and a name is never taken off the list, so a later save
            // under the same name passes at once. The wait is a timer, not a blocking sleep: the
            // event loop goes on turning, and a second action can run while this one is held.
            while (!released_.contains(name)) {
                QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(5));
                co_await std::move(pause);
            }
            QCoro::Task<std::optional<QString>> saving =
                DocumentSaver::saveBytes(std::move(bytes), std::move(name));
            co_return co_await std::move(saving);
        };
    }
    void release(const QString& name) {
        released_ << name;
    }

  private:
    QStringList released_;
};

class GstSummaryStates : public ::testing::Test {
  protected:
    // The books and the profile are written before a test builds a state, because load() reads
    // them. db_ stays at hand so that a test can spoil or mend single rows afterwards. Saved files
    // go to a temporary folder that belongs to this one test, so each test starts without earlier
    // files.
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kSumCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<GstBooks>(*db_);
        writeGstReturnBooks(*books_);
        writeGstReturnProfile(kSumCo);
        DocumentSaver::setDownloadsFolder(downloads_.path());
    }
    // The downloads folder is a static setting that would outlast the fixture, while the temporary
    // folder it points to is deleted with it.
    void TearDown() override {
        DocumentSaver::setDownloadsFolder(QString());
        db_.reset();
    }
    // Runs load() to its end in a local event loop, so the state handed back has either its
    // summary or its load error and is no longer loading.
    std::unique_ptr<Gstr1SummaryScreenState> gstr1(const QString& from = kMarchFrom,
                                                   const QString& to = kMarchTo) {
        auto state =
            std::make_unique<Gstr1SummaryScreenState>(processReportSources(), kSumCo, from, to);
        QCoro::waitFor(state->load());
        return state;
    }
    // The year label is an argument of its own beside the two dates. A test that changes the
    // period has to pass a matching label as well, since the default stays 2024-25.
    std::unique_ptr<Gstr9SummaryScreenState> gstr9(const QString& from = u("2024-04-01"),
                                                   const QString& to = u("2025-03-31"),
                                                   const QString& label = u("2024-25")) {
        auto state = std::make_unique<Gstr9SummaryScreenState>(processReportSources(), kSumCo, from,
                                                               to, label);
        QCoro::waitFor(state->load());
        return state;
    }
    // Asks the saver for its target folder instead of using downloads_ directly: the two are not
    // the same folder. The target does not exist until something has been saved, even though
    // downloads_ does.
    QString saved(const QString& name) const {
        return QDir(DocumentSaver::targetFolder()).filePath(name);
    }
    // A missing file fails the test here and gives empty bytes. This has to be an EXPECT, because
    // the ASSERT macros return without a value and do not compile in a function that returns one.
    QByteArray read(const QString& name) const {
        QFile f(saved(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    // The golden files are read from the source tree, so ORVANTA_SOURCE_DIR must be set to its
    // root when the tests run.
    static QByteArray golden(const char* name) {
        QFile f(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + u("/tests/fixtures/gst/") +
                QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Runs a program to its end; its standard output, with the exit code checked.
    static QString run(const QString& program, const QStringList& arguments,
                       const QString& workDir = QString()) {
        QProcess p;
        if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
        p.start(program, arguments);
        // Waits up to 240,000 ms, four minutes. The wait also gives false when the program cannot
        // be started, so a machine without it fails here.
        EXPECT_TRUE(p.waitForFinished(240000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    DbTestEnv env_;
    QTemporaryDir downloads_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<GstBooks> books_;
};

// The head of the March file, five lines with the blank one, which is why the section rows start
// at index 5 below. The name is quoted because it holds a comma; the GSTIN and period lines need
// no quotes.
const char* const kMarchCsv =
    "\"Shree Ganesh & Sons, Ludhiana\"\r\n"
    "GSTIN: 03ABCDE1234F1Z5\r\n"
    "GSTR-1: 01-03-2025 to 31-03-2025\r\n"
    "\r\n"
    "Section Name,No. of Records,Total Invoice Amt.,Total Taxable Amt,Total Tax Liability,"
    "Total CGST Amt.,Total SGST Amt.,Total IGST Amt.\r\n";

}  // namespace

TEST_F(GstSummaryStates, TheGstr1StateShowsTheReturnsTablesLetterheadAndTax) {
    auto s = gstr1();
    EXPECT_FALSE(s->loading());
    ASSERT_TRUE(s->summary().has_value());
    const auto& rows = s->summary()->rows;
    ASSERT_EQ(rows.size(), 29u);
    // Amounts are grouped the Indian way, the last three digits and then pairs, so 157500 becomes
    // 1,57,500.00. Cell 2 is the first amount, after the label and the count.
    EXPECT_EQ(Gstr1SummaryScreenState::cells(rows[2])[2], u("1,57,500.00"));
    EXPECT_EQ(Gstr1SummaryScreenState::cells(rows[15])[2], u("-1,180.00"));
    EXPECT_EQ(Gstr1SummaryScreenState::cells(rows[19])[2], u("1,59,393.00"));
    // The card runs CGST, SGST, IGST and then their sum: 26 + 26 + 7,641 = 7,693.
    EXPECT_EQ(s->cardAmounts(), QStringList({u("26.00"), u("26.00"), u("7,641.00"), u("7,693.00")}));
    EXPECT_EQ(s->companyName(), u("Shree Ganesh & Sons, Ludhiana"));
    EXPECT_EQ(s->addressLine(), u("12 Mall Rd, Civil Lines, Punjab-141001"));
    EXPECT_EQ(s->gstinLine(), u("GSTIN : 03ABCDE1234F1Z5"));
    EXPECT_EQ(s->periodLine(), u("From 01-03-2025 to 31-03-2025"));
    EXPECT_FALSE(s->loadError().has_value());
    EXPECT_FALSE(s->notice().has_value());

    // A range without bills: every row there, counts 0, every amount and the card a dash.
    auto empty = gstr1(u("2025-05-01"), u("2025-05-31"));
    ASSERT_EQ(empty->summary()->rows.size(), 29u);
    for (const GstSectionRow& r : empty->summary()->rows) {
        const QStringList cells = Gstr1SummaryScreenState::cells(r);
        EXPECT_EQ(cells[1], u("0")) << r.label.toStdString();
        // Cell 0 is the label and cell 1 the count, so the amounts start at 2. A count of nothing
        // is shown as 0, while an amount of nothing is a dash.
        for (int c = 2; c < cells.size(); ++c) EXPECT_EQ(cells[c], u("-")) << r.label.toStdString();
    }
    EXPECT_EQ(empty->cardAmounts(), QStringList({u("-"), u("-"), u("-"), u("-")}));
}

TEST_F(GstSummaryStates, AmountsThatRoundToNoPaisaShowADash) {
    struct Case {
        double amount;
        const char* shown;
    };
    // The dash is decided after rounding to paise. 0.004 rounds to nothing and shows a dash,
    // without a stray minus sign for -0.004, while 0.005 rounds away from zero to 0.01 and -0.005
    // to -0.01. Above the thousands the digits go in pairs, as in 1,23,45,678.50.
    for (const Case& c : {Case{0.0, "-"}, Case{-0.0, "-"}, Case{0.004, "-"}, Case{-0.004, "-"},
                          Case{1e-12, "-"}, Case{0.005, "0.01"}, Case{-0.005, "-0.01"},
                          Case{-1180, "-1,180.00"}, Case{12345678.5, "1,23,45,678.50"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(GstSummaryState::_fmt(c.amount), u(c.shown));
    }
}

TEST_F(GstSummaryStates, TheAddressLineJoinsWhatTheProfileHolds) {
    struct Case {
        const char* street;
        const char* area;
        const char* state;
        const char* pin;
        const char* line;
    };
    // Street and area are left out when blank, and the last part is the state, a hyphen and the
    // PIN, each trimmed. With a blank state the hyphen stays, so the third case joins "12 Mall Rd"
    // and "-141001". With neither state nor PIN that last part goes as well, and a profile of
    // blanks gives an empty line.
    const Case cases[] = {
        {"12 Mall Rd", "Civil Lines", "Punjab", "141001", "12 Mall Rd, Civil Lines, Punjab-141001"},
        {"", "", "", "141001", "-141001"},
        {"12 Mall Rd", "", "  ", " 141001 ", "12 Mall Rd, -141001"},
        {" ", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PreferenceStore& prefs = PreferenceStore::instance();
        // All four keys are written in each pass, so no part of the previous address can show up
        // in the next one.
        prefs.setString(kSumCo + u("_street"), u(c.street));
        prefs.setString(kSumCo + u("_area"), u(c.area));
        prefs.setString(kSumCo + u("_state"), u(c.state));
        prefs.setString(kSumCo + u("_pincode"), u(c.pin));
        EXPECT_EQ(GstSummaryState::readLetterhead(PreferenceStore::instance(), kSumCo).addressLine,
                  u(c.line));
    }
}

TEST_F(GstSummaryStates, TheGstr1CsvIsWrittenByteForByteAndReadsBackAsItsCells) {
    // The file has no address line, so the expected head is the same with the street missing from
    // the profile.
    PreferenceStore::instance().remove(kSumCo + u("_street"));
    auto s = gstr1();
    QCoro::waitFor(s->exportToExcel());
    EXPECT_EQ(s->notice(), u("Excel saved ✔️"));
    EXPECT_FALSE(s->exporting());
    const QString name = u("GSTR1-Summary-01-03-2025-to-31-03-2025.csv");
    const QByteArray bytes = read(name);
    EXPECT_TRUE(bytes.startsWith(kMarchCsv)) << bytes.left(400).toStdString();
    // The file starts directly with its text, without the UTF-8 byte order mark, and ends without
    // a line break. The split below therefore gives no empty last piece.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\nTotal Tax Liability,,,,7693.00,26.00,26.00,7641.00"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Five lines of head, 29 section rows, then a blank line and the total: 36 in all.
    ASSERT_EQ(lines.size(), 5 + 29 + 2);
    // The split is at the line feed, so the carriage return stays on each piece. The last line has
    // no line end and is left out of the check.
    for (const QByteArray& line : lines.mid(0, lines.size() - 1)) EXPECT_TRUE(line.endsWith('\r'));
    // The file writes plain amounts with two decimals, without grouping and with 0.00 where the
    // screen has a dash. Labels with a comma or leading spaces are quoted. In the first row the
    // three taxes make up the liability, 71 + 71 + 141 = 283, and with the taxable 2,200 they give
    // the invoice total of 2,483.
    for (const char* row :
         {"4A - B2B Regular,2,2483.00,2200.00,283.00,71.00,71.00,141.00\r",
          "\"    EXPWP\",0,0.00,0.00,0.00,0.00,0.00,0.00\r",
          "\"11A(1),11A(2) - Tax Liability (Advances Received)\",0,0.00,0.00,0.00,0.00,0.00,0.00\r",
          "9B - Credit/Debit Notes (Registered) - CDNR,1,-1180.00,-1000.00,-180.00,-90.00,-90.00,"
          "0.00\r",
          "\"    B2B Supplies\",1,1303.00,1200.00,103.00,-19.00,-19.00,141.00\r"})
        EXPECT_TRUE(lines.contains(QByteArray(row))) << row;

    // Python's csv module reads the same cells back.
    const QString cells = run(
        u("python3"),
        {u("-c"), u("import csv,sys\n"
                    "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                    "print(len(rows)); print(rows[0][0]); print(rows[5]); print(rows[-1])"),
         saved(name)});
    // The reader gives an empty list for a blank line, so the two blank lines count and the total
    // is again 36. The quotes around the name are gone, which shows that its comma did not split
    // the cell.
    EXPECT_EQ(cells, u("36\nShree Ganesh & Sons, Ludhiana\n"
                       "['4A - B2B Regular', '2', '2483.00', '2200.00', '283.00', '71.00', "
                       "'71.00', '141.00']\n"
                       "['Total Tax Liability', '', '', '', '7693.00', '26.00', '26.00', "
                       "'7641.00']\n"));

    // A spreadsheet takes the name as one text cell and the amounts as numbers: Calc converts
    // the file to tab-separated text, quoting the texts and writing the numbers in its own form.
    QTemporaryDir office;
    // The office program gets a profile folder of its own, so it neither reads the user's settings
    // nor runs into a copy already open. In the filter options 44, 34 and 9 are the character
    // codes of the comma, the double quote and the tab: the file is read with commas and written
    // with tabs.
    run(u("soffice"),
        {u("-env:UserInstallation=file://") + office.filePath(u("profile")), u("--headless"),
         u("--infilter=CSV:44,34,76,1"), u("--convert-to"), u("txt:Text - txt - csv (StarCalc):9,34,76,1"),
         u("--outdir"), office.path(), saved(name)});
    QFile converted(office.filePath(u("GSTR1-Summary-01-03-2025-to-31-03-2025.txt")));
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const QStringList sheet = QString::fromUtf8(converted.readAll()).split(u("\n"));
    // At least 36, not exactly, since the converted text may end with a line break and so give one
    // more piece. The check also keeps index 35 in range.
    ASSERT_GE(sheet.size(), 36);
    EXPECT_EQ(sheet[0].trimmed(), u("\"Shree Ganesh & Sons, Ludhiana\""));
    // The label comes back in quotes as text, while 2483.00 comes back as a bare 2483, which shows
    // that Calc took it for a number.
    EXPECT_EQ(sheet[5].trimmed(), u("\"4A - B2B Regular\"\t2\t2483\t2200\t283\t71\t71\t141"));
    // Four tabs stand between the label and 7693, one for each comma in the CSV line, so the total
    // sits under the tax liability column.
    EXPECT_EQ(sheet[35].trimmed(), u("\"Total Tax Liability\"\t\t\t\t7693\t26\t26\t7641"));
}

TEST_F(GstSummaryStates, AnEmptyRangeWritesZerosAndANameThatLooksLikeAFormulaStaysText) {
    PreferenceStore::instance().setString(kSumCo + u("_name"), u("=HYPERLINK(\"x\")"));
    auto s = gstr1(u("2025-05-01"), u("2025-05-31"));
    QCoro::waitFor(s->exportToExcel());
    const QList<QByteArray> lines = read(u("GSTR1-Summary-01-05-2025-to-31-05-2025.csv")).split('\n');
    ASSERT_EQ(lines.size(), 36);
    // A name that starts with an equals sign gets an apostrophe in front, so a spreadsheet shows
    // it instead of working it out. The inner quotes are doubled and the whole field is quoted, as
    // CSV requires.
    EXPECT_EQ(lines[0], QByteArray("\"'=HYPERLINK(\"\"x\"\")\"\r"));
    EXPECT_EQ(lines[5], QByteArray("4A - B2B Regular,0,0.00,0.00,0.00,0.00,0.00,0.00\r"));
    EXPECT_EQ(lines[35], QByteArray("Total Tax Liability,,,,0.00,0.00,0.00,0.00"));
}

TEST_F(GstSummaryStates, AGstinOfBlanksShowsButRefusesTheJsonWhileTheCsvIsSaved) {
    struct Case {
        std::optional<const char*> gstin;
        const char* shown;
        const char* csvLine;
    };
    // Three blanks count as a GSTIN for display, so they follow the label on the screen and in the
    // file. With the key missing, the screen line is empty while the file still has its label.
    // Both CSV lines are quoted because they end in a space. The JSON is refused in both cases.
    for (const Case& c : {Case{"   ", "GSTIN :    ", "\"GSTIN:    \"\r"},
                          Case{std::nullopt, "", "\"GSTIN: \"\r"}}) {
        SCOPED_TRACE(c.csvLine);
        if (c.gstin)
            PreferenceStore::instance().setString(kSumCo + u("_gstin"), u(*c.gstin));
        else
            PreferenceStore::instance().remove(kSumCo + u("_gstin"));
        // The state is built after the preference is changed, so its letterhead shows this case's
        // GSTIN.
        auto s = gstr1();
        // The second case's CSV replaces the first's, as the user allows.
        s->setReplaceQuestion([](QString) -> QCoro::Task<bool> { co_return true; });
        EXPECT_EQ(s->gstinLine(), u(c.shown));
        QCoro::waitFor(s->generateJson());
        EXPECT_EQ(s->notice(), u("Company GSTIN not set — cannot generate JSON"));
        EXPECT_FALSE(s->generating());
        QCoro::waitFor(s->exportToExcel());
        EXPECT_EQ(s->notice(), u("Excel saved ✔️"));
        EXPECT_EQ(read(u("GSTR1-Summary-01-03-2025-to-31-03-2025.csv")).split('\n')[1],
                  QByteArray(c.csvLine));
        // The CSV files are in the folder by now, so the filter looks for JSON files alone: the
        // refusal must come before anything is written.
        EXPECT_EQ(QDir(DocumentSaver::targetFolder()).entryList({u("*.json")}), QStringList());
    }
}

TEST_F(GstSummaryStates, ThePortalFilesEqualTheirGoldenCopiesAndTheGstr1OneIsRecorded) {
    Clock::setFixed(QDateTime(QDate(2025, 4, 9), QTime(16, 30)));
    // Takes a copy of all stored preferences. Comparing whole maps also catches a key that was
    // changed or added by mistake, which a check of the two expected keys would miss.
    const auto everything = [] {
        std::map<QString, QVariant> values;
        for (const QString& key : PreferenceStore::instance().keys())
            values[key] = PreferenceStore::instance().get(key);
        return values;
    };
    // Copied before the first state exists, then changed by hand in just the two entries that the
    // GSTR-1 file should leave behind.
    std::map<QString, QVariant> expected = everything();
    auto one = gstr1();
    QCoro::waitFor(one->generateJson());
    EXPECT_EQ(one->notice(), u("JSON saved ✔️"));
    EXPECT_EQ(read(u("03ABCDE1234F1Z5_GSTR1_032025.json")), golden("gstr1_march_2025.json"));
    // The company's dashboard learns of the file: the day it was saved and its month.
    expected[kSumCo + u("_last_gstr1_json_date")] = u("2025-04-09");
    // The month is that of the return, March, and not that of the save, which the fixed clock puts
    // in April.
    expected[kSumCo + u("_last_gstr1_json_month")] = u("032025");
    EXPECT_TRUE(everything() == expected);
    auto nine = gstr9();
    QCoro::waitFor(nine->generateJson());
    EXPECT_EQ(nine->notice(), u("JSON saved ✔️"));
    // The annual file is named after the month in which its period ends: April 2024 to March 2025
    // gives 032025.
    EXPECT_EQ(read(u("03ABCDE1234F1Z5_GSTR9_032025.json")), golden("gstr9_fy_2024_25.json"));
    EXPECT_TRUE(everything() == expected) << "GSTR-9 records nothing";
    // The fixture's TearDown does not touch the clock, so the test frees it itself. The checks
    // above are EXPECTs, which go on after a failure, so this line is still reached.
    Clock::reset();
}

TEST_F(GstSummaryStates, AFileOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo) {
    PreferenceStore& prefs = PreferenceStore::instance();
    const QString dateKey = kSumCo + u("_last_gstr1_json_date");
    struct Action {
        const char* name;
        bool annual;
        bool json;
        const char* file;
        const char* savedNotice;
    } actions[] = {
        {"GSTR-1 JSON", false, true, "03ABCDE1234F1Z5_GSTR1_032025.json", "JSON saved ✔️"},
        {"GSTR-1 CSV", false, false, "GSTR1-Summary-01-03-2025-to-31-03-2025.csv",
         "Excel saved ✔️"},
        {"GSTR-9 JSON", true, true, "03ABCDE1234F1Z5_GSTR9_032025.json", "JSON saved ✔️"},
        {"GSTR-9 CSV", true, false, "GSTR9-Summary-FY2024-25.csv", "Excel saved ✔️"},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        // An earlier pass may have recorded a date. It is removed so that the checks below tell
        // what this action did.
        prefs.remove(dateKey);
        // The target folder is otherwise made by the first save, and the earlier file has to be
        // put there before one happens.
        ASSERT_TRUE(QDir().mkpath(DocumentSaver::targetFolder()));
        {
            // The inner block closes the file at its end, so its text is on disk before an action
            // looks for it.
            QFile old(saved(u(a.file)));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the earlier file");
        }
        std::unique_ptr<GstSummaryState> s;
        if (a.annual)
            s = gstr9();
        else
            s = gstr1();
        // The two actions are called on the concrete states, so the base pointer is cast to both
        // types and the one that fits is used. The same state goes through all three attempts,
        // which also shows that a declined save does not block the next.
        const auto act = [&] {
            auto* one = dynamic_cast<Gstr1SummaryScreenState*>(s.get());
            auto* nine = dynamic_cast<Gstr9SummaryScreenState*>(s.get());
            QCoro::waitFor(one ? (a.json ? one->generateJson() : one->exportToExcel())
                               : (a.json ? nine->generateJson() : nine->exportToExcel()));
        };
        // No question at hand: the old file stays, unasked.
        act();
        EXPECT_EQ(read(u(a.file)), QByteArray("the earlier file"));
        EXPECT_EQ(s->notice(), u("The file already there was kept."));

        QStringList asked;
        bool replace = false;
        // The lambda refers to replace and asked themselves. Setting replace to true further down
        // changes the answer without installing a new question.
        s->setReplaceQuestion([&](QString name) -> QCoro::Task<bool> {
            asked << name;
            co_return replace;
        });
        act();  // Escape
        // The question is asked once and gets the bare file name, without its folder.
        EXPECT_EQ(asked, QStringList{u(a.file)});
        EXPECT_EQ(read(u(a.file)), QByteArray("the earlier file"));
        EXPECT_EQ(s->notice(), u("The file already there was kept."));
        EXPECT_FALSE(s->generating() || s->exporting());
        EXPECT_FALSE(prefs.contains(dateKey)) << "nothing saved, nothing recorded";

        replace = true;
        act();
        // Two in total: one for the declined attempt and one for this. The attempt made before the
        // question was installed left no entry.
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(s->notice(), u(a.savedNotice));
        EXPECT_NE(read(u(a.file)), QByteArray("the earlier file"));
        // Of the four actions, the GSTR-1 JSON alone records a date.
        EXPECT_EQ(prefs.contains(dateKey), !a.annual && a.json);
    }
    // A name not yet there is saved without a question.
    QDir(DocumentSaver::targetFolder()).removeRecursively();
    // The whole target folder has just been removed, so this save has to make it again. The
    // question fails the test if it is asked at all.
    auto s = gstr1();
    s->setReplaceQuestion([](QString name) -> QCoro::Task<bool> {
        ADD_FAILURE() << "asked about " << name.toStdString();
        co_return false;
    });
    QCoro::waitFor(s->generateJson());
    EXPECT_EQ(s->notice(), u("JSON saved ✔️"));
}

TEST_F(GstSummaryStates, ASaveThatFailsAndABuildThatRefusesAreToldApart) {
    // The downloads folder is a file: nothing can be saved.
    QFile blocker(downloads_.filePath(u("blocked")));
    // An empty file takes the place of the downloads folder. No folder can be made beneath a file,
    // so saves fail whatever rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DocumentSaver::setDownloadsFolder(blocker.fileName());
    auto s = gstr1();
    QCoro::waitFor(s->generateJson());
    EXPECT_EQ(s->notice(), u("Error saving JSON"));
    QCoro::waitFor(s->exportToExcel());
    EXPECT_EQ(s->notice(), u("Error saving Excel"));
    auto nine = gstr9();
    QCoro::waitFor(nine->exportToExcel());
    EXPECT_EQ(nine->notice(), u("Error saving Excel"));
    EXPECT_FALSE(s->generating() || s->exporting() || nine->exporting());

    // An HSN code the portal refuses stops the build before anything is saved.
    DocumentSaver::setDownloadsFolder(downloads_.path());
    // The row is changed after s has loaded, and the JSON still trips over it: generateJson()
    // reads the books again and does not build from the loaded summary.
    db_->execute(u("UPDATE invoice_item_entries SET hsn_cd = '10011' WHERE invoice_id = "
                   "(SELECT id FROM invoice_master WHERE invoice_no = 'OV/Sales/1003')"));
    QCoro::waitFor(s->generateJson());
    ASSERT_TRUE(s->notice().has_value());
    // A refused build has a notice of its own, with the reason and the code in quotes, whereas a
    // failed save says just that saving failed.
    EXPECT_TRUE(s->notice()->startsWith(u("Error generating JSON: "))) << s->notice()->toStdString();
    EXPECT_TRUE(s->notice()->contains(u("\"10011\""))) << s->notice()->toStdString();
    EXPECT_FALSE(s->generating());
    // The folder was pointed back to a usable place, so a missing target folder shows that the
    // build stopped before the saver was reached.
    EXPECT_FALSE(QDir(DocumentSaver::targetFolder()).exists());
}

TEST_F(GstSummaryStates, AFailedLoadEndsLoadingAndTheJsonReadsTheBooksAfresh) {
    // SQLite keeps text that is no number even in a numeric column, so the update succeeds and the
    // trouble first shows when a return reads the amount.
    db_->execute(u("UPDATE invoice_master SET taxable_amount = 'abc' WHERE invoice_no = "
                   "'OV/Sales/1003'"));
    for (bool annual : {false, true}) {
        SCOPED_TRACE(annual ? "GSTR-9" : "GSTR-1");
        std::unique_ptr<GstSummaryState> s;
        if (annual)
            s = gstr9();
        else
            s = gstr1();
        EXPECT_FALSE(s->loading());
        ASSERT_TRUE(s->loadError().has_value());
        // The load error is also put up as the notice, and it names the invoice that has to be
        // mended.
        EXPECT_EQ(s->notice(), s->loadError());
        EXPECT_TRUE(s->loadError()->contains(u("OV/Sales/1003"))) << s->loadError()->toStdString();
        // The letterhead comes from the preferences and not from the books, so it is filled in
        // although the load failed.
        EXPECT_EQ(s->companyName(), u("Shree Ganesh & Sons, Ludhiana"));
        EXPECT_EQ(s->addressLine(), u("12 Mall Rd, Civil Lines, Punjab-141001"));
        if (annual) {
            auto* nine = static_cast<Gstr9SummaryScreenState*>(s.get());
            EXPECT_FALSE(nine->result().has_value());
            // Without a result there are no card amounts at all, unlike a period without bills,
            // which has a summary and shows dashes.
            EXPECT_EQ(nine->cardAmounts(), QStringList());
            QCoro::waitFor(nine->exportToExcel());
        } else {
            auto* one = static_cast<Gstr1SummaryScreenState*>(s.get());
            EXPECT_FALSE(one->summary().has_value());
            QCoro::waitFor(one->exportToExcel());
        }
        // No summary, no export: the notice is still the load's.
        EXPECT_EQ(s->notice(), s->loadError());
        EXPECT_FALSE(s->exporting());
        EXPECT_EQ(QDir(DocumentSaver::targetFolder()).entryList(QDir::Files), QStringList());
    }

    // The books mended, Generate JSON of the screen that failed to load saves the file.
    auto one = std::make_unique<Gstr1SummaryScreenState>(processReportSources(), kSumCo, kMarchFrom,
                                                         kMarchTo);
    // Loaded while the amount is still spoilt, so this state holds no summary when the row is
    // mended below.
    QCoro::waitFor(one->load());
    db_->execute(u("UPDATE invoice_master SET taxable_amount = 1000 WHERE invoice_no = "
                   "'OV/Sales/1003'"));
    QCoro::waitFor(one->generateJson());
    EXPECT_EQ(one->notice(), u("JSON saved ✔️"));
    // The mended amount gives the golden file again, so nothing of the failed load has found its
    // way into the JSON.
    EXPECT_EQ(read(u("03ABCDE1234F1Z5_GSTR1_032025.json")), golden("gstr1_march_2025.json"));
}

TEST_F(GstSummaryStates, TheJsonAndTheCsvRunTogetherEachBusyUntilItsOwnEnds) {
    // Lives outside the loop, so it outlasts both states and their tasks. Releases from the first
    // pass do not let the second one through, because the annual files have other names.
    HeldSaver held;
    for (bool annual : {false, true}) {
        SCOPED_TRACE(annual ? "GSTR-9" : "GSTR-1");
        std::unique_ptr<GstSummaryState> s;
        if (annual)
            s = gstr9();
        else
            s = gstr1();
        s->setSaver(held.saver());
        const QString json = annual ? u("03ABCDE1234F1Z5_GSTR9_032025.json")
                                    : u("03ABCDE1234F1Z5_GSTR1_032025.json");
        const QString csv = annual ? u("GSTR9-Summary-FY2024-25.csv")
                                   : u("GSTR1-Summary-01-03-2025-to-31-03-2025.csv");
        auto* one = dynamic_cast<Gstr1SummaryScreenState*>(s.get());
        auto* nine = dynamic_cast<Gstr9SummaryScreenState*>(s.get());
        // A QCoro task starts running when it is called and goes on to its first real wait, here
        // the held saver. Both busy flags can therefore be checked below before anything is
        // awaited.
        QCoro::Task<> making = one ? one->generateJson() : nine->generateJson();
        QCoro::Task<> exporting = one ? one->exportToExcel() : nine->exportToExcel();
        EXPECT_TRUE(s->generating());
        EXPECT_TRUE(s->exporting());
        // A second press while its own action runs starts nothing.
        QCoro::Task<> again = one ? one->exportToExcel() : nine->exportToExcel();
        // The second call came back finished, without waiting for the held file: the exporting
        // flag turned it away.
        EXPECT_TRUE(again.isReady());

        // The CSV is let go first although the JSON was started first. With one flag for both
        // actions, the end of the export would also clear generating().
        held.release(csv);
        QCoro::waitFor(std::move(exporting));
        EXPECT_FALSE(s->exporting());
        EXPECT_TRUE(s->generating());
        EXPECT_EQ(s->notice(), u("Excel saved ✔️"));
        held.release(json);
        QCoro::waitFor(std::move(making));
        EXPECT_FALSE(s->generating());
        // Both actions write to the same notice, so it shows the one that ended last.
        EXPECT_EQ(s->notice(), u("JSON saved ✔️"));
        EXPECT_TRUE(QFile::exists(saved(json)) && QFile::exists(saved(csv)));
    }
}

TEST_F(GstSummaryStates, AnActionEndingAfterTheScreenClosedIsDropped) {
    HeldSaver held;
    auto s = gstr1();
    s->setSaver(held.saver());
    // Both tasks are held by the test and not by the state, so they can outlive it. Each is
    // stopped at the saver when the state goes.
    QCoro::Task<> making = s->generateJson();
    QCoro::Task<> exporting = s->exportToExcel();
    // The state is destroyed before either name is released, so both actions are sure to resume
    // without it. From then on they must not touch its flags or its notice.
    s.reset();
    held.release(u("GSTR1-Summary-01-03-2025-to-31-03-2025.csv"));
    held.release(u("03ABCDE1234F1Z5_GSTR1_032025.json"));
    QCoro::waitFor(std::move(exporting));
    QCoro::waitFor(std::move(making));
    // The files are saved; nothing is told to the closed screen.
    EXPECT_TRUE(QFile::exists(saved(u("03ABCDE1234F1Z5_GSTR1_032025.json"))));
}

TEST_F(GstSummaryStates, TheGstr9StateAndItsCsv) {
    auto s = gstr9();
    ASSERT_TRUE(s->result().has_value());
    ASSERT_EQ(s->result()->rows.size(), 27u);
    EXPECT_EQ(s->yearLine(), u("FY 2024-25"));
    EXPECT_EQ(s->cardAmounts(), QStringList({u("26.00"), u("26.00"), u("7,641.00"), u("7,693.00")}));
    // A heading row: its label only.
    const auto heading = [](const GstSectionRow& r) {
        // Bold alone does not make a heading, so the four amounts must be nothing as well. They
        // are compared in whole paise, which keeps a tiny remainder in a double from counting as
        // an amount.
        return r.bold && money::toPaise(r.taxableValue) == 0 && money::toPaise(r.cgst) == 0 &&
               money::toPaise(r.sgst) == 0 && money::toPaise(r.igst) == 0;
    };
    int headings = 0;
    for (const GstSectionRow& r : s->result()->rows) {
        if (!heading(r)) continue;
        ++headings;
        EXPECT_EQ(Gstr9SummaryScreenState::cells(r),
                  QStringList({r.label, u("-"), u("-"), u("-"), u("-")}));
    }
    // Without this, a result with no headings would pass the loop above unchecked.
    EXPECT_GE(headings, 3);
    QCoro::waitFor(s->exportToExcel());
    EXPECT_EQ(s->notice(), u("Excel saved ✔️"));
    const QByteArray bytes = read(u("GSTR9-Summary-FY2024-25.csv"));
    EXPECT_TRUE(bytes.startsWith("\"Shree Ganesh & Sons, Ludhiana\"\r\nGSTIN: 03ABCDE1234F1Z5\r\n"
                                 "GSTR-9 (Annual Return): FY 2024-25\r\n\r\n"
                                 "Section Name,Taxable Value,Central Tax,State/UT Tax,"
                                 "Integrated Tax\r\n"))
        << bytes.left(300).toStdString();
    // This file has five columns and none for the total tax. The total line leaves the taxable
    // value empty and gives the three taxes; their sum of 7,693 appears on the card alone.
    EXPECT_TRUE(bytes.endsWith("\r\n\r\nTotal Tax Liability,,26.00,26.00,7641.00"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Five lines of head, 27 rows, the blank line and the total: 34.
    ASSERT_EQ(lines.size(), 5 + 27 + 2);
    for (const char* row : {"\"    4A - Supplies to Unregistered (B2C)\",151000.00,90.00,90.00,7500.00\r",
                            "4N - Supplies & Advances (H+M),151700.00,26.00,26.00,7641.00\r",
                            "\"    6A - Total ITC as per GSTR-3B\",2800.00,72.00,72.00,100.00\r"})
        EXPECT_TRUE(lines.contains(QByteArray(row))) << row;
    // Heading rows carry their label and zeros.
    for (const GstSectionRow& r : s->result()->rows) {
        if (!heading(r)) continue;
        // The label goes through the same CSV quoting as in the file, since an indented heading
        // would be quoted. The dashes of the screen are zeros here.
        const QByteArray line = (CsvWriter::field(r.label) + u(",0.00,0.00,0.00,0.00\r")).toUtf8();
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    }
}
