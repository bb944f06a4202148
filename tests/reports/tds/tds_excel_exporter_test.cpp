/*
 * Checks the two CSV files of the TDS report, the quarterly statement and the account ledger,
 * against text written out in full. Two tests go from the seeded books through the report helper
 * and the exporter to the bytes on disk, one feeds hand-made sections straight to the row builder,
 * and one blocks the folder to see how failure is reported. The download folder and the master
 * data are process-wide, so the fixture sets them up before each test and resets them after it.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "fakes/tds_books.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "utils/files/csv_writer.h"
#include "utils/files/document_saver.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

const QString kExportCo = QStringLiteral("OVCOMP001");

class TdsExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed copy ends SetUp here; GoogleTest then skips the test body but still runs
        // TearDown, with db_ still null.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    q("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(q("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        DatabaseHelper::instance().selectCompany(kExportCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kExportCo);
        seedTdsQuarter(*books_);
        DocumentSaver::setDownloadsFolder(downloads_.filePath(q("Downloads")));
    }
    void TearDown() override {
        DocumentSaver::setDownloadsFolder(QString());
        db_.reset();
        TdsMasterService::resetForTests();
    }
    // Reads from the temporary Downloads/Orvanta folder, because the path the exporter returns
    // begins with Download/Orvanta and is a label, not a place on disk.
    QByteArray saved(const QString& name) {
        QFile f(downloads_.filePath(q("Downloads/Orvanta/") + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

    DbTestEnv env_;
    QTemporaryDir downloads_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

// Puts CRLF between the lines and none after the last, so a closing "" in the list stands for one
// more empty row.
QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    bool first = true;
    for (const char* l : lines) {
        if (!first) out += "\r\n";
        out += l;
        first = false;
    }
    return out;
}

// Alpha's 200 and 300 and Beta's 150 make 650 TDS, and 3 of interest in May lifts it to 653. The
// challan row puts April's 200 under its number and date and May's 150 + 3 = 153 under PENDING.
TEST_F(TdsExport, TheQuarterlyFileByteForByte) {
    const TdsQuarter q1{2025, 1};
    const auto sections = TdsReportHelper::build(*db_, kExportCo, q1);
    const std::optional<QString> path = QCoro::waitFor(
        TdsExcelExporter::exportAndSave(q("Shree Ganesh & Sons, Ludhiana"), q1, sections));
    ASSERT_EQ(path, q("Download/Orvanta/TDS-Q1-FY2025-26.csv"));
    const QByteArray expected = crlf({
        "\"SHREE GANESH & SONS, LUDHIANA\"",
        "TDS (JOB WORK) For The Period Of 01.04.2025 To 30.06.2025",
        "",
        "S No,NAME,PAN NO,APR-25,,MAY-25,,JUN-25,,TOTAL,",
        ",,,JOB WORK,TDS,JOB WORK,TDS,JOB WORK,TDS,JOB WORK,TDS",
        "1,BETA TRADERS,,0,0,,150,0,0,0,150",
        "2,M/S. ALPHA & SONS,ABCPA1234D,20000,200,0,0,30000,300,50000,500",
        "TOTAL,,,20000,200,0,150,30000,300,50000,650",
        "Interest/Penalty,,,0,0,0,3,0,0,0,3",
        "TOTAL,,,20000,200,0,153,30000,300,50000,653",
        "1,CHALLAN NO/DATE,,0510032/12345 07.05.2025,200,PENDING,153,,",
        "",
        "",
    });
    EXPECT_EQ(saved(q("TDS-Q1-FY2025-26.csv")), expected);
    EXPECT_EQ(TdsExcelExporter::quarterFileName({2025, 2}), q("TDS-Q2-FY2025-26.csv"));
    // The closing year keeps two digits, so 2099 wraps to 00.
    EXPECT_EQ(TdsExcelExporter::quarterFileName({2099, 4}), q("TDS-Q4-FY2099-00.csv"));
}

TEST_F(TdsExport, ASectionOfChallansOnlyAndNamesThatReadAsFormulas) {
    TdsReportSection s;
    s.ledgerName = q("TDS on Rent");
    s.interest = {0, 0, 30};
    // The first number is the month within the quarter, counted from 0. The n-th challans of the
    // months share a row: April's 9/8 and June's 1/7 are on row 1, June's second one on row 2. A
    // blank number prints PENDING, and a date that can't be read is printed as it came.
    s.challans = {{2, q("1"), q("7"), q("2025-07-07"), 1030},
                  {2, q(""), q(""), q(""), 50},
                  {0, q("9"), q("8"), q("not a date"), 10}};
    TdsReportSection p;
    p.ledgerName = q("TDS Job Work");
    TdsReportPartyRow row;
    row.partyName = q("=cmd|' /C calc'!A0");
    // The total is rounded from the exact sum, not from the rounded months: 1000.5 prints as 1001
    // and -0.4 as 0, yet 1000.1 gives 1000.
    row.amounts = {1000.5, -0.4, 0};
    row.tds = {10, 0, 0};
    p.parties = {row};
    const auto rows = TdsExcelExporter::buildRows(q("@Evil Co"), {2025, 1}, {s, p});
    const QByteArray text = CsvWriter::encode(rows);
    // Splitting on the line feed alone leaves the carriage return at the end of each expected
    // line.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], "'@EVIL CO\r");
    EXPECT_EQ(lines[1], "TDS (RENT) For The Period Of 01.04.2025 To 30.06.2025\r");
    EXPECT_EQ(lines[5], "TOTAL,,,0,0,0,0,0,0,0,0\r");
    EXPECT_EQ(lines[6], "Interest/Penalty,,,0,0,0,0,0,30,0,30\r");
    EXPECT_EQ(lines[7], "TOTAL,,,0,0,0,0,0,30,0,30\r");
    EXPECT_EQ(lines[8], "1,CHALLAN NO/DATE,,9/8 not a date,10,,,1/7 07.07.2025,1030\r");
    EXPECT_EQ(lines[9], "2,CHALLAN NO/DATE,,,,,,PENDING,50\r");
    // The party block: a formula-looking name is defused; whole rupees halve away from zero.
    EXPECT_EQ(lines[17], "1,'=CMD|' /C CALC'!A0,,1001,10,0,0,0,0,1000,10\r");
}

TEST_F(TdsExport, TheLedgerFileByteForByte) {
    const TdsGroupedLedger ledger = TdsReportHelper::groupedLedger(
        *db_, kExportCo, q("2025-04-01"), q("ACC_TDS_JOB_WORK"), q("2025-08-15"));
    const std::optional<QString> path = QCoro::waitFor(TdsExcelExporter::exportLedger(
        q("Shree Ganesh & Sons, Ludhiana"), q("2025-04-01"), ledger, q("TDS Job Work"),
        q("2025-08-15")));
    ASSERT_EQ(path, q("Download/Orvanta/TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv"));
    ASSERT_EQ(ledger.lines.size(), 4u);
    // The payee's wording comes from the ledger itself, so this test fixes only where it stands in
    // the row.
    const QByteArray payee = ledger.lines[1].particulars.toUtf8();
    // The balance runs 200 Cr, 0 after the payment, 150 Cr, then 450 Cr, which is also 650 credit
    // less 200 debit. The temporary behind constData() lives until the whole crlf call is done.
    const QByteArray expected = crlf({
        "\"SHREE GANESH & SONS, LUDHIANA\"",
        "Account : TDS Job Work",
        "From 01.04.2025 to 15.08.2025",
        "",
        "Date,Type,Vch/Bill No,Account,Debit,Credit,Balance",
        ",,,Opening Balance,,,0.00 Dr",
        "30.04.2025,Jrnl,TDS/APR-ALPHA,M/s. Alpha & Sons,,200.00,200.00 Cr",
        QByteArray("07.05.2025,Pymt,PV/1," + payee + ",200.00,,0.00 Dr").constData(),
        "31.05.2025,Jrnl,TDS/MAY-BETA,Beta Traders,,150.00,150.00 Cr",
        "30.06.2025,Jrnl,TDS/JUN-ALPHA,M/s. Alpha & Sons,,300.00,450.00 Cr",
        ",,,Total,200.00,650.00,",
        ",,,Closing Balance,,,450.00 Cr",
    });
    EXPECT_EQ(saved(q("TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv")), expected);

    // A run of other characters becomes one hyphen, and a closing one stays: " (" gives one, ")"
    // another, next to the hyphen before the date.
    EXPECT_EQ(TdsExcelExporter::ledgerFileName(q("TDS (Rent)"), q("2025-04-01"), q("2025-06-30")),
              q("TDS-Ledger-TDS-Rent--2025-04-01-to-2025-06-30.csv"));
    // The side is chosen after rounding to two decimals: -0.004 becomes zero, which reads Dr,
    // while -0.005 rounds to a credit of 0.01.
    EXPECT_EQ(TdsExcelExporter::balanceText(-0.004), q("0.00 Dr"));
    EXPECT_EQ(TdsExcelExporter::balanceText(-0.005), q("0.01 Cr"));
}

TEST_F(TdsExport, AFailedSaveComesBackAsNothing) {
    QFile blocker(downloads_.filePath(q("Downloads")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    const std::optional<QString> path = QCoro::waitFor(
        TdsExcelExporter::exportAndSave(q("Co"), {2025, 1}, {TdsReportSection{}}));
    EXPECT_EQ(path, std::nullopt);
}

}  // namespace
