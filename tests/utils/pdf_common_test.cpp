/*
 * Checks the helpers that put a bill or report on paper, first singly and then as a whole
 * print-or-save run. The early tests call pure helpers on tables of cases or small pictures, or
 * read back the boxes a canvas recorded and the rows a sheet built. The later ones share a fixture
 * that points downloads at a temp folder and replaces the print, file-dialog and launcher channels
 * with fakes, so a test sets the dialog's answer, runs the code and then inspects the recorded
 * calls and the files left behind. Which path a run takes depends on the output kind of its scope,
 * so the last tests cover overlapping runs and what happens to that kind across awaits.
 */
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotimer.h>
#include <qrencode.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "documents/pdf_common.h"
#include "documents/report_output.h"
#include "fakes/fake_channels.h"
#include "fakes/qstring_print.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "orvanta/messenger.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/task_error.h"

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

TEST(NumberInWords, IndianSystem) {
    // Lakh is 1,00,000 and crore 1,00,00,000. The crores count has a rule of its own: up to 1,999
    // it is read in hundreds, so 12340000000 is 1234 crore and gives "Twelve Hundred Thirty Four
    // Crore". From 2,000 it is spelt like any other number, and the sign is put in front as
    // "Minus".
    const std::pair<qint64, const char*> cases[] = {
        {0, "Zero"},
        {-5, "Minus Five"},
        {19, "Nineteen"},
        {20, "Twenty"},
        {21, "Twenty One"},
        {110, "One Hundred Ten"},
        {1000, "One Thousand"},
        {105000, "One Lakh Five Thousand"},
        {1000000, "Ten Lakh"},
        {100000000, "Ten Crore"},
        {12345678, "One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight"},
        {999999999,
         "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine"},
        {10000000000, "Ten Hundred Crore"},
        {12340000000, "Twelve Hundred Thirty Four Crore"},
        {19999999999,
         "Nineteen Hundred Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand "
         "Nine Hundred Ninety Nine"},
        // Past 1,999 crore the crores count is spelt whole.
        {20000000000, "Two Thousand Crore"},
        {1000000000000, "One Lakh Crore"},
        {-20000000001, "Minus Two Thousand Crore One"},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(PdfCommon::numberToWords(n), s(words)) << n;
}

TEST(NumberInWords, RupeesOfTheRoundedAmount) {
    // The amount is first rounded to the whole rupee, halves away from zero, and only then spelt:
    // 0.5 gives One, 1500.50 gives 1501 and -1234.5 gives -1235. Rounding can carry into a new
    // unit, as 999999999.99 becomes One Hundred Crore. No paise are ever named.
    const std::pair<double, const char*> cases[] = {
        {0, "Zero"},
        {0.01, "Zero"},
        {0.5, "One"},
        {15, "Fifteen"},
        {101, "One Hundred One"},
        {100000, "One Lakh"},
        {1234567.89, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Eight"},
        {999999999.99, "One Hundred Crore"},
        {1234.5, "One Thousand Two Hundred Thirty Five"},
        {1500.50, "One Thousand Five Hundred One"},
        {-1234.5, "Minus One Thousand Two Hundred Thirty Five"},
    };
    for (const auto& [amount, words] : cases)
        EXPECT_EQ(PdfCommon::rupeesInWords(amount), s("Rupees ") + s(words) + s(" Only")) << amount;
    // NaN has no wording, so it must raise instead of printing some text on a bill.
    EXPECT_THROW(PdfCommon::rupeesInWords(std::nan("")), DataError);
}

TEST(PdfCommonHelpers, PageFormatOfPaperSize) {
    // The paper size is matched after trimming and without regard to case. Whatever is not A5, the
    // empty text and Letter included, falls back to A4.
    const std::pair<const char*, QPageSize::PageSizeId> cases[] = {{" a5 ", QPageSize::A5},
                                                                   {"A5", QPageSize::A5},
                                                                   {"A4", QPageSize::A4},
                                                                   {"Letter", QPageSize::A4},
                                                                   {"", QPageSize::A4}};
    for (const auto& [text, id] : cases)
        EXPECT_EQ(PdfCommon::resolvePageFormat(s(text)).pageSize.id(), id) << text;
}

TEST(PdfCommonHelpers, LogoIsNothingUnlessAnImage) {
    QTemporaryDir dir;
    QFile junk(dir.filePath(s("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and is called .png, so only its content can make the loader refuse it.
    junk.write("not an image");
    junk.close();
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(s("logo.png"))));
    EXPECT_FALSE(PdfCommon::loadLogo(QString()));
    EXPECT_FALSE(PdfCommon::loadLogo(dir.filePath(s("missing.png"))));
    EXPECT_FALSE(PdfCommon::loadLogo(junk.fileName()));
    ASSERT_TRUE(PdfCommon::loadLogo(dir.filePath(s("logo.png"))));
    EXPECT_EQ(PdfCommon::loadLogo(dir.filePath(s("logo.png")))->size(), QSize(4, 4));
}

TEST(PdfCommonHelpers, LogoForTheBoxIsReducedToPrintSizeAndFollowsTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(s("logo.png"));
    QImage big(600, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(path));
    const QSizeF box(55, 55);  // 230 dots at 300 dpi
    const auto first = PdfCommon::logoForBox(path, box);
    ASSERT_TRUE(first);
    // 55 points at 300 dots to 72 points is 229.17, taken up to 230 dots, and the 2:1 picture then
    // gets 115 rows. The shape still reports the file's own 600 by 300, not the reduced size.
    EXPECT_EQ(first->image.size(), QSize(230, 115));
    EXPECT_EQ(first->shape, QSize(600, 300));
    EXPECT_EQ(first->image.pixelColor(100, 50), QColor(Qt::red));

    // Another picture under the same name is printed, not the one kept.
    big.fill(Qt::blue);
    // The new picture has the same path and the same pixel size as the first, so its colour is the
    // only thing that shows whether a kept copy was used.
    ASSERT_TRUE(big.save(path));
    const auto second = PdfCommon::logoForBox(path, box);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->image.pixelColor(100, 50), QColor(Qt::blue));

    // A small picture is never enlarged; what is not a picture is no logo.
    QImage small(40, 40, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(path));
    // The box has room for 230 dots, yet the 40 by 40 picture keeps its own pixels.
    EXPECT_EQ(PdfCommon::logoForBox(path, box)->image.size(), QSize(40, 40));
    // This overwrites the very path that gave a good logo a moment ago, so a kept picture must not
    // stand in for a file that no longer decodes.
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    EXPECT_FALSE(PdfCommon::logoForBox(path, box));
    EXPECT_FALSE(PdfCommon::logoForBox(dir.filePath(s("missing.png")), box));
}

// Every module on the paper as the code has it: a wrong module costs the reader part of its
// error correction, and a phone camera on a creased bill has little to spare.
TEST(PdfCanvasDrawing, QrCodePrintsEveryModuleOfTheCode) {
    // The two payloads differ in length, and the position of the boxes is mostly fractional, so
    // module edges do not fall neatly on the 300 dpi pixel grid.
    const std::vector<QByteArray> payloads = {
        "upi://pay?pa=shreeganesh@okbank&pn=Shree%20Ganesh%20%26%20Sons%20(P)%20Ltd.&am=2006.00"
        "&cu=INR",
        "upi://pay?pa=ab.cd-ef@ybl&pn=A%20B&am=1.00&cu=INR"};
    // Where a bill's footer puts the code, and elsewhere on the page.
    const std::vector<QRectF> boxes = {{288.12, 711.12, 60, 60},
                                       {72, 72, 72, 72},
                                       {150.3, 300.7, 60, 60},
                                       {400.45, 500.2, 90, 90}};
    PdfCanvas canvas(QPageSize(QPageSize::A4));
    // The second payload is drawn 100 points to the right of the first. The widest case starts at
    // 400.45, so its copy ends at 590.45 and still fits A4's 595 points.
    for (const QRectF& box : boxes)
        for (size_t i = 0; i < payloads.size(); ++i)
            ASSERT_TRUE(canvas.qrCode(box.translated(i * 100.0, 0), payloads[i]));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(s("qr.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(canvas.finish());
    // The file has to be closed before the converter starts, or buffered bytes might be missing
    // from what it reads.
    f.close();
    QProcess p;
    // pdftoppm, from Poppler, must be on the path. With -singlefile it adds no page number to the
    // output name, which is why the picture is found as qr.pgm.
    p.start(s("pdftoppm"),
            {s("-gray"), s("-r"), s("300"), s("-singlefile"), pdf, dir.filePath(s("qr"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QImage page(dir.filePath(s("qr.pgm")));
    // A finished process may still have failed; without a readable picture the pixel lookups below
    // would mean nothing.
    ASSERT_FALSE(page.isNull());

    // PDF coordinates are in points, 72 to the inch, and the picture has 300 pixels to the inch,
    // so a point is about 4.17 pixels.
    const double dots = 300.0 / 72;
    // The canvas records the payload and the rectangle of each code, so the expected modules are
    // worked out from what was drawn and not from the lists above.
    for (const LaidOutBox& drawn : canvas.boxes()) {
        const QByteArray payload = drawn.text.toUtf8();
        // Version 0 lets the library take the smallest symbol that holds the payload. The result
        // belongs to the caller and is freed after the comparison.
        QRcode* code = QRcode_encodeString8bit(payload.constData(), 0, QR_ECLEVEL_L);
        ASSERT_NE(code, nullptr);
        const int n = code->width;
        // The recorded rectangle is divided by the module count alone, so it must cover the symbol
        // itself with no quiet margin inside it.
        const double module = drawn.rect.width() / n;
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // The library keeps one byte per module, row by row, and the lowest bit is the
                // colour: 1 is dark. The other bits describe the module's role and must be masked
                // off.
                const bool dark = code->data[y * n + x] & 1;
                // Each module is sampled at its centre, the point farthest from blurred edges.
                // With 37 modules in a 72 point box at x 72, a module is 1.95 points, the first
                // centre lies at 72.97 and the pixel column is 304.
                const int gray =
                    qGray(page.pixel(int((drawn.rect.x() + (x + 0.5) * module) * dots),
                                     int((drawn.rect.y() + (y + 0.5) * module) * dots)));
                wrong += dark != (gray < 128);
            }
        QRcode_free(code);
        EXPECT_EQ(wrong, 0) << payload.constData() << " at " << drawn.rect.x() << ","
                            << drawn.rect.y();
    }
}

TEST(PdfCommonHelpers, PartyBlockLinesAndTick) {
    PdfCommon::PartyDetails bare{s("Billed to"), s("Sharma"), s("12 Mall Road\nLudhiana")};
    // Empty e-mail, mobile, state and GSTIN leave no line at all. The address stays one entry with
    // its line break inside.
    EXPECT_EQ(PdfCommon::partyDetailsLines(bare),
              (QStringList{s("Billed to :"), s("Sharma"), s("12 Mall Road\nLudhiana")}));
    PdfCommon::PartyDetails full = bare;
    full.email = s("a@b.in");
    full.mobile = s("+919876543210");
    full.state = s("Punjab");
    full.gstin = s("03ABCDE1234F1Z5");
    EXPECT_EQ(
        PdfCommon::partyDetailsLines(full).mid(3),
        (QStringList{s("Party E-Mail ID :  a@b.in"), s("Party Mobile No :  +91-+919876543210"),
                     s("State :  Punjab"), s("GSTIN/UIN :  03ABCDE1234F1Z5")}));

    // The tick box (a frame and two strokes) only with both flags.
    for (const auto& [show, checked] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        // Each pair of flags gets a fresh canvas, since the boxes of an earlier block would add to
        // the count.
        PdfCanvas canvas(QPageSize(QPageSize::A4));
        PdfCommon::PartyDetails p = bare;
        p.showSameCheckbox = show;
        p.isSameChecked = checked;
        PdfCommon::partyDetailsBlock(canvas, 30, 30, 200, p);
        int drawn = 0;
        // The block's other output is text, so counting whatever is not text finds the frame and
        // the two strokes: 3 when ticked, 0 otherwise.
        for (const LaidOutBox& b : canvas.boxes()) drawn += b.kind != LaidOutBox::Kind::text;
        EXPECT_EQ(drawn, show && checked ? 3 : 0) << show << checked;
    }
}

TEST(ReportSheetRows, LetterheadAndCells) {
    // An address or GSTIN of spaces only gives no row. The name, the title and the extra line
    // remain, and an empty row closes the letterhead.
    ReportSheet bare(s("Shree Ganesh"), s("  "), s(" "), s("Trial Balance"),
                     {s("1-4-2025 to 31-3-2026")});
    EXPECT_EQ(bare.rows,
              (std::vector<QStringList>{
                  {s("Shree Ganesh")}, {s("Trial Balance")}, {s("1-4-2025 to 31-3-2026")}, {}}));
    EXPECT_EQ(bare.boldRows, (std::set<int>{0, 1}));
    ReportSheet sheet(s("Shree Ganesh"), s("12 Mall Road\nLudhiana"), s("03AAACO1234A1Z5"),
                      s("Ledger"));
    // Name, address, GSTIN, title and the closing empty row make 5. The address takes one row
    // despite its line break, which puts the GSTIN at index 2.
    EXPECT_EQ(sheet.rows.size(), 5u);
    EXPECT_EQ(sheet.rows[2], QStringList{s("GSTIN : 03AAACO1234A1Z5")});
    // Each cell type has its own text: whole numbers stay bare, reals get two decimals, monostate
    // is an empty cell, and NaN and a very large real are written as such instead of with
    // decimals.
    sheet.add({qint64(3), s("Cash"), 1234.5, -12.0, std::monostate{}, std::nan(""), 1e21});
    EXPECT_EQ(sheet.rows.back(), (QStringList{s("3"), s("Cash"), s("1234.50"), s("-12.00"),
                                              QString(), s("NaN"), s("1e+21")}));
    while (sheet.rows.size() < 9) sheet.add({s("x")});
    // The padding leaves 9 rows, indexes 0 to 8, so the total lands at index 9, and that index
    // must enter the bold set.
    sheet.add({s("Total")}, true);
    EXPECT_TRUE(sheet.boldRows.count(9));
}

// A sheet's figure is the one the bill stores and the report prints: rounded on the decimal as
// written, and without a minus once it rounds to no paisa.
TEST(ReportSheetRows, RealsRoundAsTheBillsDo) {
    ReportSheet sheet(s("Shree Ganesh"), QString(), QString(), s("Ledger"));
    // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67 where the decimal gives 2.68; 1.005 is the same kind of case. Halves move away from
    // zero, hence -0.005 becomes -0.01 while -0.004 loses its sign.
    sheet.add({2.675, -0.004, -0.005, 1.005, 1234567.891, -std::numeric_limits<double>::infinity()});
    EXPECT_EQ(sheet.rows.back(), (QStringList{s("2.68"), s("0.00"), s("-0.01"), s("1.01"),
                                              s("1234567.89"), s("-inf")}));
}

// Print-or-save through fake print, file-dialog and launcher channels, downloads in a temp folder.
class PrintAndSave : public ::testing::Test {
  protected:
    // The fakes read the fixture's answers when they are called, not when they are set up, so a
    // test may change them between two runs.
    void SetUp() override {
        DocumentSaver::setDownloadsFolder(downloads_.path());
        channels_.fake("print",
                       [this](const std::string&, const Json&) { return Json(printAnswer_); });
        channels_.fake("launcher", [](const std::string&, const Json&) { return Json(true); });
        channels_.fake("file_dialog", [this](const std::string&, const Json&) {
            // A cancelled save dialog answers with JSON null, not with an empty string.
            return chosen_.isEmpty() ? Json() : Json(chosen_.toStdString());
        });
    }
    // The folder is set through a static call and outlives the fixture, so it is put back before
    // the temp folder is deleted.
    void TearDown() override { DocumentSaver::setDownloadsFolder(QString()); }

    QString kept(const QString& name) const { return downloads_.filePath(s("Orvanta/") + name); }
    // The copy is kept unawaited: give it a moment to land.
    bool waitForKept(const QString& name) const {
        // Allows 200 waits of 10 ms, about 2 seconds. Waiting on a timer coroutine keeps the event
        // loop turning, which lets the unawaited write go on.
        for (int i = 0; i < 200 && !QFile::exists(kept(name)); ++i)
            QCoro::waitFor(QCoro::sleepFor(10ms));
        return QFile::exists(kept(name));
    }
    std::vector<test::RecordedCall> callsTo(const char* plugin) const {
        std::vector<test::RecordedCall> out;
        for (const auto& c : channels_.calls())
            if (c.plugin == plugin) out.push_back(c);
        return out;
    }
    // The closure keeps only the pointer, so the text must outlive the render; string literals do.
    static PdfCommon::Render bytes(const char* text) {
        return [text] { return QByteArray(text); };
    }
    static ReportSheet sheet() {
        ReportSheet r(s("Shree Ganesh"), QString(), QString(), s("Ledger"));
        r.add({qint64(3), s("Cash"), 1234.5}, true);
        return r;
    }
    // The body captures this call's own parameters by reference, and they end with the call, so
    // the run has to invoke the body before it hands back its task.
    QCoro::Task<> inRun(ReportOutput kind, QString name, PdfCommon::SheetBuilder b) {
        return ReportOutputScope::run(kind, [&](ReportOutputScope::Carry) {
            return PdfCommon::printAndSave(name, PdfCommon::resolvePageFormat(s("A4")),
                                           bytes("%PDF-doc"), b);
        });
    }

    QTemporaryDir downloads_;
    test::FakeChannels channels_;
    bool printAnswer_ = false;  // the dialog was cancelled
    QString chosen_;            // the save dialog's answer; empty: cancelled
};

TEST_F(PrintAndSave, CancelledPrintStillKeepsTheCopy) {
    // No scope is open here, so the print path is taken. The fake answers false, which counts as a
    // cancelled dialog and raises nothing.
    QCoro::waitFor(PdfCommon::printAndSave(
        s("Sale-0012.pdf"), PdfCommon::resolvePageFormat(s("A4")), bytes("%PDF-bill")));
    const auto print = callsTo("print");
    ASSERT_EQ(print.size(), 1u);
    EXPECT_EQ(print[0].method, "printPdfWithDialog");
    EXPECT_EQ(print[0].args["name"], "Sale-0012.pdf");
    // The channel's arguments are JSON, which cannot hold raw bytes, so the document travels as
    // base64.
    EXPECT_EQ(print[0].args["bytes"], QByteArray("%PDF-bill").toBase64().toStdString());
    EXPECT_NEAR(print[0].args["format"]["widthMm"].get<double>(), 210, 0.01);
    EXPECT_NEAR(print[0].args["format"]["heightMm"].get<double>(), 297, 0.01);
    ASSERT_TRUE(waitForKept(s("Sale-0012.pdf")));
    QFile copy(kept(s("Sale-0012.pdf")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-bill"));
}

TEST_F(PrintAndSave, NoPrinterKeepsTheCopyThenRaises) {
    // Replaces the fixture's print fake with one that replies with a channel error instead of a
    // value.
    channels_.messenger().setMethodHandler(
        "orvanta/print", [](const std::string&, const std::string&, engine::ReplyFn reply) {
            reply(engine::ChannelReply::failure("no-printer", "No printer is installed."));
        });
    const auto error = QCoro::waitFor(test::errorOf(PdfCommon::printAndSave(
        s("Payment-7.pdf"), PdfCommon::resolvePageFormat(s("A5")), bytes("%PDF-a"))));
    ASSERT_TRUE(error);
    // The channel's error code must survive into the text of the raised error.
    EXPECT_TRUE(error->contains(s("no-printer"))) << error->toStdString();
    EXPECT_TRUE(waitForKept(s("Payment-7.pdf")));
}

TEST_F(PrintAndSave, ExcelWithoutSheetPrints) {
    // The builder is empty, so there is no sheet to write, and the run prints although its kind is
    // excel.
    QCoro::waitFor(inRun(ReportOutput::excel, s("T-1.pdf"), {}));
    EXPECT_EQ(callsTo("print").size(), 1u);
    EXPECT_TRUE(callsTo("file_dialog").empty());
    EXPECT_TRUE(waitForKept(s("T-1.pdf")));
}

TEST_F(PrintAndSave, ExcelWritesTheSheetUnderTheXlsxName) {
    // The choice has no extension; the checks below expect .xlsx to be added both to the file
    // written and to the path handed to the launcher.
    chosen_ = downloads_.filePath(s("Ledger"));
    bool rendered = false;
    QCoro::waitFor(ReportOutputScope::run(ReportOutput::excel, [&](ReportOutputScope::Carry) {
        return PdfCommon::printAndSave(
            s("T-1.pdf"), PdfCommon::resolvePageFormat(s("A4")),
            [&] {
                rendered = true;
                return QByteArray();
            },
            &sheet);
    }));
    // When a sheet is available the PDF must not be rendered at all, since its bytes would go
    // unused.
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(callsTo("print").empty());
    const auto dialog = callsTo("file_dialog");
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_EQ(dialog[0].args["proposedName"], "T-1.xlsx");
    EXPECT_EQ(dialog[0].args["filters"][0]["name"], "Excel");
    EXPECT_EQ(dialog[0].args["filters"][0]["extensions"][0], "xlsx");
    ASSERT_TRUE(QFile::exists(chosen_ + s(".xlsx")));
    EXPECT_EQ(callsTo("launcher").at(0).args["path"], QString(chosen_ + s(".xlsx")).toStdString());

    // In an xlsx file a number sits directly in the sheet's XML, while the text cells here go to
    // the shared strings part, so both parts are read to tell the two apart.
    const QString xml = test::xlsxMember(chosen_ + s(".xlsx"), s("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(s("<v>1234.5</v>"))) << xml.toStdString();  // a number cell
    // 3 and Cash stay text
    const QString shared = test::xlsxMember(chosen_ + s(".xlsx"), s("xl/sharedStrings.xml"));
    EXPECT_TRUE(shared.contains(s("<t>3</t>")) && shared.contains(s("<t>Cash</t>")))
        << shared.toStdString();
    // The amount must not also turn up as text, or a spreadsheet could not add it up.
    EXPECT_FALSE(shared.contains(s("1234")));
    EXPECT_TRUE(test::xlsxMember(chosen_ + s(".xlsx"), s("xl/workbook.xml"))
                    .contains(s("name=\"Report\"")));

    chosen_ = downloads_.filePath(s("Kept.PDF"));
    QCoro::waitFor(inRun(ReportOutput::excel, s("T.PDF"), &sheet));
    // Only the lower-case ending is exchanged: T-1.pdf was proposed as T-1.xlsx, but T.PDF is
    // offered unchanged. This is the second dialog in the same call log, hence index 1.
    EXPECT_EQ(callsTo("file_dialog").at(1).args["proposedName"], "T.PDF");
}

TEST_F(PrintAndSave, PdfSavesUnderTheChosenNameOrNothing) {
    QCoro::waitFor(inRun(ReportOutput::pdf, s("Ledger-1.pdf"), &sheet));  // cancelled
    EXPECT_TRUE(callsTo("print").empty());
    EXPECT_TRUE(callsTo("launcher").empty());
    // A cancelled save leaves nothing behind, not even the Orvanta folder that the print path uses
    // for its copies.
    EXPECT_EQ(QDir(downloads_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());

    // A .pdf ending counts in either case and is kept as typed. Another extension is treated as
    // part of the name, so Ledger.xlsx becomes Ledger.xlsx.pdf.
    const std::pair<const char*, const char*> names[] = {
        {"Ledger", "Ledger.pdf"}, {"Ledger.PDF", "Ledger.PDF"}, {"Ledger.xlsx", "Ledger.xlsx.pdf"}};
    for (const auto& [typed, written] : names) {
        chosen_ = downloads_.filePath(s(typed));
        QCoro::waitFor(inRun(ReportOutput::pdf, s("Ledger-1.pdf"), &sheet));
        QFile file(downloads_.filePath(s(written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written;
        EXPECT_EQ(file.readAll(), QByteArray("%PDF-doc"));
    }
    EXPECT_TRUE(callsTo("print").empty());
}

TEST_F(PrintAndSave, UnwritableChoiceRaises) {
    // The parent folder does not exist and is not created for the user, so the save must raise,
    // and nothing may be opened afterwards.
    chosen_ = downloads_.filePath(s("no-such-folder/Ledger.pdf"));
    EXPECT_TRUE(QCoro::waitFor(test::errorOf(inRun(ReportOutput::pdf, s("L.pdf"), {}))));
    EXPECT_TRUE(callsTo("launcher").empty());
}

TEST_F(PrintAndSave, OverlappingRunsKeepTheirOwnKind) {
    // The first save dialog stays open until the second run has started.
    std::vector<engine::ReplyFn> pending;
    std::vector<std::string> proposed;
    channels_.messenger().setMethodHandler(
        "orvanta/file_dialog",
        [&](const std::string&, const std::string& args, engine::ReplyFn reply) {
            // Holding the reply back keeps the run suspended at its dialog until the test answers.
            pending.push_back(std::move(reply));
            proposed.push_back(Json::parse(args)["proposedName"].get<std::string>());
        });
    QCoro::Task<> first = inRun(ReportOutput::pdf, s("R-1.pdf"), &sheet);
    QCoro::Task<> second = inRun(ReportOutput::excel, s("R-2.pdf"), &sheet);
    // QCoro tasks start at once and run to their first suspension, so both dialogs are already
    // open here though neither task has been awaited.
    ASSERT_EQ(pending.size(), 2u);
    // Both dialogs are answered as cancelled, which lets the runs end without writing a file.
    for (auto& reply : pending) reply(engine::ChannelReply::success("null"));
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    EXPECT_EQ(proposed, (std::vector<std::string>{"R-1.pdf", "R-2.xlsx"}));
    EXPECT_TRUE(callsTo("print").empty());

    // Outside every run: print.
    EXPECT_EQ(ReportOutputScope::current(), ReportOutput::print);
}

using Seen = std::vector<std::pair<QString, ReportOutput>>;

// A plain function with parameters by value: they are copied into the coroutine's frame and so
// outlast the lambda that made the call.
QCoro::Task<> recordKinds(ReportOutputScope::Carry run, Seen* seen, QString name,
                          std::chrono::milliseconds pause) {
    seen->emplace_back(name + s(" start"), ReportOutputScope::current());
    // An await passed through carry resumes with the run's own kind; the bare await after it does
    // not, and the caller's print shows instead.
    co_await run.carry(QCoro::sleepFor(pause));
    seen->emplace_back(name + s(" carried"), ReportOutputScope::current());
    co_await QCoro::sleepFor(1ms);
    seen->emplace_back(name + s(" bare"), ReportOutputScope::current());
}

TEST(ReportOutputScopeCarry, KindFollowsCarriedAwaitsOnly) {
    Seen seen;
    const auto body = [&seen](QString name, std::chrono::milliseconds pause) {
        return [&seen, name, pause](ReportOutputScope::Carry run) {
            return recordKinds(run, &seen, name, pause);
        };
    };
    // The pauses differ so that b resumes while a is still asleep. If the kind were one shared
    // value, b's would leak into a's carried reading.
    QCoro::Task<> a = ReportOutputScope::run(ReportOutput::pdf, body(s("a"), 40ms));
    QCoro::Task<> b = ReportOutputScope::run(ReportOutput::excel, body(s("b"), 5ms));
    // Both runs are suspended at this point, and neither may leave its kind set for the code that
    // started it.
    EXPECT_EQ(ReportOutputScope::current(), ReportOutput::print);
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    // The runs interleave, so the entries are looked up by name and their order is not checked.
    std::map<QString, ReportOutput> byName(seen.begin(), seen.end());
    EXPECT_EQ(byName[s("a start")], ReportOutput::pdf);
    EXPECT_EQ(byName[s("a carried")], ReportOutput::pdf);
    EXPECT_EQ(byName[s("a bare")], ReportOutput::print);
    EXPECT_EQ(byName[s("b start")], ReportOutput::excel);
    EXPECT_EQ(byName[s("b carried")], ReportOutput::excel);
    EXPECT_EQ(byName[s("b bare")], ReportOutput::print);
    EXPECT_EQ(reportOutputText(ReportOutput::excel), s("ReportOutput.excel"));
}

}  // namespace
