// The printing plug-in against a private CUPS server (tests/plugins/with-cupsd) whose one queue
// writes each job into a file, and against no printer at all.
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtGui/QPageLayout>

#include <functional>
#include <optional>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "documents/cheque_pdf.h"
#include "documents/payment_advice_pdf.h"
#include "documents/pdf_common.h"
#include "plugin_fixture.h"
#include "utils/files/document_saver.h"

using namespace orvanta;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A one-page A4 PDF with a black box 50 x 20 mm whose top-left corner is 30 mm from the left
// and 40 mm from the top, as a cheque format would place a field.
QByteArray boxPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(
            QRectF(30 * kPointsPerMm, 40 * kPointsPerMm, 50 * kPointsPerMm, 20 * kPointsPerMm),
            Qt::black);
    }
    return bytes;
}

Json printArgs(const char* printer) {
    return {{"printer", printer}, {"name", "Cheque"}, {"bytes", boxPdf().toBase64().toStdString()}};
}

// A one-page PDF of `pointSize` with two black boxes of 20 x 10 mm: one 10 mm in from the top
// left corner, one 10 mm in from the bottom right corner, so that a page printed on a turned or
// smaller sheet loses one of them.
QByteArray cornerBoxesPdf(const QSizeF& pointSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(
            QPageSize(pointSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        const QSizeF box(20 * kPointsPerMm, 10 * kPointsPerMm);
        const double inset = 10 * kPointsPerMm;
        painter.fillRect(QRectF(QPointF(inset, inset), box), Qt::black);
        painter.fillRect(QRectF(QPointF(pointSize.width() - inset - box.width(),
                                        pointSize.height() - inset - box.height()),
                                box),
                         Qt::black);
    }
    return bytes;
}

QString outputFile() {
    return qEnvironmentVariable("ORVANTA_TEST_PRINT_OUTPUT");
}

// The queue writes its file once the scheduler has run the job: wait for a whole PDF there.
QByteArray waitForPrintedFile() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        QFile f(outputFile());
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            if (data.startsWith("%PDF") && data.trimmed().endsWith("%%EOF")) return data;
        }
        QThread::msleep(100);
    }
    return {};
}

// What was printed: one page of the PDF's size with the box where the PDF put it.
void expectBoxInPlace(const QByteArray& printed) {
    QFile copy(outputFile() + QStringLiteral(".pdf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(printed);
    copy.close();
    QPdfDocument document;
    ASSERT_EQ(document.load(copy.fileName()), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 1);
    EXPECT_EQ(document.metaData(QPdfDocument::MetaDataField::Title).toString(),
              QStringLiteral("Cheque"));
    const QSizeF points = document.pagePointSize(0);
    EXPECT_NEAR(points.width(), 595.3, 1.0);
    EXPECT_NEAR(points.height(), 841.9, 1.0);

    // At 1 pixel per millimetre: inside the box black, a millimetre outside each edge white.
    const QImage page = document.render(0, QSize(210, 297));
    auto grey = [&page](int xMm, int yMm) { return qGray(page.pixel(xMm, yMm)); };
    auto paper = [&page](int xMm, int yMm) {
        const QRgb p = page.pixel(xMm, yMm);
        return qAlpha(p) == 0 || qGray(p) > 200;
    };
    EXPECT_LT(grey(55, 50), 60);
    EXPECT_LT(grey(31, 41), 60);
    EXPECT_LT(grey(78, 58), 60);
    EXPECT_TRUE(paper(28, 50));
    EXPECT_TRUE(paper(82, 50));
    EXPECT_TRUE(paper(55, 38));
    EXPECT_TRUE(paper(55, 62));

    // The page was drawn at the printer's resolution (300 dpi in its description).
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), copy.fileName()});
    ASSERT_TRUE(images.waitForFinished(120000));
    const QList<QByteArray> lines = images.readAllStandardOutput().split('\n');
    int rows = 0;
    for (const QByteArray& line : lines.mid(2)) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() < 14) continue;
        // Columns: page, number, type, width, height, ..., x-ppi, y-ppi.
        EXPECT_EQ(cols[3].toInt(), std::lround(points.width() * 300 / 72)) << line.constData();
        EXPECT_EQ(cols[12].toInt(), 300) << line.constData();
        EXPECT_EQ(cols[13].toInt(), 300) << line.constData();
        rows += cols[4].toInt();
    }
    // The bands of the page together cover it from top to bottom.
    EXPECT_EQ(rows, std::lround(points.height() * 300 / 72));
}

// The page of a PDF file as pdftoppm draws it at 100 dpi.
QImage pdftoppmImage(const QString& pdfPath) {
    const QString stem = pdfPath + QStringLiteral(".page");
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                QStringLiteral("-singlefile"), pdfPath, stem});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png"));
}

// Saves the source page and the printed page side by side, on grey, under
// <build>/screenshots for a reviewer to look at.
void saveSideBySide(const QString& sourcePdf, const QString& printedPdf, const QString& name) {
    const QImage source = pdftoppmImage(sourcePdf);
    const QImage printed = pdftoppmImage(printedPdf);
    ASSERT_FALSE(source.isNull());
    ASSERT_FALSE(printed.isNull());
    const int gap = 40;
    QImage both(source.width() + printed.width() + 3 * gap,
                std::max(source.height(), printed.height()) + 2 * gap, QImage::Format_RGB32);
    both.fill(QColor(128, 128, 128));
    {
        QPainter painter(&both);
        painter.drawImage(gap, gap, source);
        painter.drawImage(2 * gap + source.width(), gap, printed);
        painter.setPen(Qt::white);
        painter.drawText(gap, gap - 12, QStringLiteral("source page"));
        painter.drawText(2 * gap + source.width(), gap - 12, QStringLiteral("printed page"));
    }
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(both.save(QDir(dir).filePath(name)));
}

class PrintPluginTest : public test::PluginFixture {
  protected:
    void SetUp() override {
        ASSERT_FALSE(outputFile().isEmpty()) << "run through tests/plugins/with-cupsd";
        QFile::remove(outputFile());
        test::PluginFixture::SetUp();
    }
};

TEST_F(PrintPluginTest, ListsTheInstalledQueueAsTheDefault) {
    const ChannelResult list = call("print", "printers");
    ASSERT_TRUE(list.ok) << list.errorMessage.toStdString();
    ASSERT_EQ(list.value.size(), 1u);
    EXPECT_EQ(list.value[0].at("name"), "orvanta_test");
    EXPECT_EQ(list.value[0].at("default"), true);
    EXPECT_EQ(call("print", "defaultPrinter").value, "orvanta_test");
}

TEST_F(PrintPluginTest, PrintsAPdfStraightToTheNamedPrinterAtItsTrueSize) {
    const ChannelResult r = call("print", "printPdfToPrinter", printArgs("orvanta_test"));
    ASSERT_TRUE(r.ok) << r.errorMessage.toStdString();
    EXPECT_EQ(r.value, true);
    const QByteArray printed = waitForPrintedFile();
    ASSERT_FALSE(printed.isEmpty()) << "nothing reached " << outputFile().toStdString();
    expectBoxInPlace(printed);
}

// Each page comes out on a sheet of its own width and height, whatever its orientation, with
// both corner boxes where the page put them.
TEST_F(PrintPluginTest, PrintsEachPageAtItsOwnWidthAndHeight) {
    struct Case {
        const char* name;
        QSizeF points;
    } cases[] = {
        {"A4 portrait", QSizeF(595.28, 841.89)},
        {"A4 landscape", QSizeF(841.89, 595.28)},
        {"203 x 95 mm", QSizeF(203 * kPointsPerMm, 95 * kPointsPerMm)},
        {"8 x 3.5 in", QSizeF(8 * 72, 3.5 * 72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outputFile());
        const Json args = {{"printer", "orvanta_test"},
                           {"name", c.name},
                           {"bytes", cornerBoxesPdf(c.points).toBase64().toStdString()}};
        const ChannelResult r = call("print", "printPdfToPrinter", args);
        ASSERT_TRUE(r.ok) << r.errorMessage.toStdString();
        const QByteArray printed = waitForPrintedFile();
        ASSERT_FALSE(printed.isEmpty());
        QFile copy(outputFile() + QStringLiteral(".pdf"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(printed);
        copy.close();
        QPdfDocument document;
        ASSERT_EQ(document.load(copy.fileName()), QPdfDocument::Error::None);
        ASSERT_EQ(document.pageCount(), 1);
        const QSizeF points = document.pagePointSize(0);
        EXPECT_NEAR(points.width(), c.points.width(), 1.0);
        EXPECT_NEAR(points.height(), c.points.height(), 1.0);

        // At 2 pixels per millimetre: each box black at its middle, white just outside it.
        const double wMm = c.points.width() / kPointsPerMm;
        const double hMm = c.points.height() / kPointsPerMm;
        const QImage page =
            document.render(0, QSize(int(std::lround(wMm * 2)), int(std::lround(hMm * 2))));
        auto at = [&page](double xMm, double yMm) {
            const QRgb p = page.pixel(int(xMm * 2), int(yMm * 2));
            return qAlpha(p) == 0 ? 255 : qGray(p);
        };
        EXPECT_LT(at(20, 15), 60);
        EXPECT_LT(at(wMm - 20, hMm - 15), 60);
        EXPECT_GT(at(8, 15), 200);
        EXPECT_GT(at(20, 8), 200);
        EXPECT_GT(at(wMm - 8, hMm - 15), 200);
        EXPECT_GT(at(wMm - 20, hMm - 8), 200);
        EXPECT_GT(at(wMm / 2, hMm / 2), 200);

        if (std::string_view(c.name) == "203 x 95 mm") {
            QFile source(outputFile() + QStringLiteral(".source.pdf"));
            ASSERT_TRUE(source.open(QIODevice::WriteOnly));
            source.write(cornerBoxesPdf(c.points));
            source.close();
            saveSideBySide(source.fileName(), copy.fileName(),
                           QStringLiteral("print_203x95mm_source_and_printed.png"));
        }
    }
}

// The printed page of a cheque at 10 pixels per millimetre: where its ink lies, in mm.
struct Ink {
    QImage page;
    bool dark(int x, int y) const {
        const QRgb p = page.pixel(x, y);
        return qAlpha(p) > 0 && qGray(p) < 160;
    }
    QRectF bounds() const {
        int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (dark(x, y)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return x1 < 0 ? QRectF()
                      : QRectF(x0 / 10.0, y0 / 10.0, (x1 + 1 - x0) / 10.0, (y1 + 1 - y0) / 10.0);
    }
};

Ink printedCheque(const ChequeFormat& format, bool testPrint) {
    ChequePrintData data{QStringLiteral("Ramesh Traders"), QDate(2025, 4, 5), 1234567.89, true,
                         QStringLiteral("Orvanta Traders")};
    EXPECT_TRUE(QCoro::waitFor(ChequePdf::print(format, data, testPrint)));
    const QByteArray printed = waitForPrintedFile();
    EXPECT_FALSE(printed.isEmpty());
    QFile copy(outputFile() + QStringLiteral(".cheque.pdf"));
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(printed);
    copy.close();
    QPdfDocument document;
    EXPECT_EQ(document.load(copy.fileName()), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 1);
    EXPECT_NEAR(document.pagePointSize(0).width(), 595.3, 1.0);
    EXPECT_NEAR(document.pagePointSize(0).height(), 841.9, 1.0);
    const QString png =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
            .filePath(QStringLiteral("screenshots/cheque_printed_%1.png")
                          .arg(testPrint ? QStringLiteral("test") : QStringLiteral("real")));
    QDir().mkpath(QFileInfo(png).absolutePath());
    Ink ink{document.render(0, QSize(2100, 2970))};
    ink.page.save(png);
    return ink;
}

// A cheque on its named queue: no dialog, one A4 page, each item's ink inside its box.
TEST_F(PrintPluginTest, ChequePrintsOnTheNamedQueueWithEachItemInItsBox) {
    ChequeFormat format = ChequePresets::formatFor(QStringLiteral("Kotak Mahindra Bank"));
    format.printer = QStringLiteral("orvanta_test");
    format.topMargin = 10;
    format.leftMargin = 5;
    const Ink ink = printedCheque(format, false);
    std::vector<QRectF> boxes;
    for (const auto& [id, f] : format.fields)
        boxes.emplace_back(format.leftMargin + f.left - 0.3, format.topMargin + f.top - 0.3,
                           f.width + 0.6, f.height + 0.6);
    std::vector<int> inked(boxes.size(), 0);
    int outside = 0;
    for (int y = 0; y < ink.page.height(); ++y)
        for (int x = 0; x < ink.page.width(); ++x) {
            if (!ink.dark(x, y)) continue;
            const QPointF mm((x + 0.5) / 10.0, (y + 0.5) / 10.0);
            bool in = false;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].contains(mm)) in = true, ++inked[i];
            if (!in) ++outside;
        }
    EXPECT_EQ(outside, 0);
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(inked[i], 0) << "no ink in item " << i;
}

// Landscape at margins 20 and 10: the turned leaf's outline and the date where the turn puts them.
TEST_F(PrintPluginTest, LandscapeTestPrintLandsTurnedAtTheMargins) {
    ChequeFormat format = ChequePresets::formatFor(QStringLiteral("Indian Bank"));
    format.printer = QStringLiteral("orvanta_test");
    format.landscape = true;
    format.topMargin = 20;
    format.leftMargin = 10;
    const Ink ink = printedCheque(format, true);
    const QRectF all = ink.bounds();
    EXPECT_NEAR(all.left(), 10, 0.3);
    EXPECT_NEAR(all.top(), 20, 0.3);
    EXPECT_NEAR(all.right(), 103, 0.3);
    EXPECT_NEAR(all.bottom(), 224, 0.3);
    // The date's digits lie within x 93.6-99.5 and y 162.5-214.7 mm (its box, turned).
    int digits = 0;
    for (int y = 1630; y < 2143; ++y)
        for (int x = 939; x < 992; ++x) digits += ink.dark(x, y) ? 1 : 0;
    EXPECT_GT(digits, 200);
}

TEST_F(PrintPluginTest, AnswersErrorsForAnUnknownPrinterOrABadDocument) {
    struct Case {
        const char* name;
        Json args;
        const char* code;
    } cases[] = {
        {"unknown printer", printArgs("no_such_printer"), "no-printer"},
        {"not a PDF",
         {{"printer", "orvanta_test"},
          {"bytes", QByteArray("plain text").toBase64().toStdString()}},
         "bad-document"},
        {"not base64", {{"printer", "orvanta_test"}, {"bytes", "%%%"}}, "bad-arguments"},
    };
    for (const auto& c : cases) {
        const ChannelResult r = call("print", "printPdfToPrinter", c.args);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.errorCode.toStdString(), c.code) << c.name;
    }
}

// Answers the print dialog once it is open, after checking what it was given.
void answerDialog(bool accept, QString* jobName, QSizeF* paperMm) {
    QTimer::singleShot(50, [=]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            *jobName = dialog->printer()->docName();
            *paperMm = dialog->printer()->pageLayout().pageSize().size(QPageSize::Millimeter);
            accept ? dialog->accept() : dialog->reject();
            return;
        }
        answerDialog(accept, jobName, paperMm);
    });
}

TEST_F(PrintPluginTest, PrintDialogOffersTheJobNameAndPaperAndPrintsWhenAccepted) {
    Json args = {{"name", "Orvanta How to Use.pdf"},
                 {"bytes", boxPdf().toBase64().toStdString()},
                 {"format", {{"widthMm", 210}, {"heightMm", 297}}}};
    QString jobName;
    QSizeF paper;
    answerDialog(false, &jobName, &paper);
    const ChannelResult cancelled = call("print", "printPdfWithDialog", args);
    ASSERT_TRUE(cancelled.ok) << cancelled.errorMessage.toStdString();
    EXPECT_EQ(cancelled.value, false);
    EXPECT_EQ(jobName, QStringLiteral("Orvanta How to Use.pdf"));
    EXPECT_NEAR(paper.width(), 210, 0.5);
    EXPECT_NEAR(paper.height(), 297, 0.5);

    args["name"] = "Cheque";
    answerDialog(true, &jobName, &paper);
    const ChannelResult printed = call("print", "printPdfWithDialog", args);
    ASSERT_TRUE(printed.ok) << printed.errorMessage.toStdString();
    EXPECT_EQ(printed.value, true);
    const QByteArray file = waitForPrintedFile();
    ASSERT_FALSE(file.isEmpty());
    expectBoxInPlace(file);
}

// A sheet wider than high (an A4 landscape schedule) reaches the dialog as A4 turned.
TEST_F(PrintPluginTest, PrintDialogTurnsAWideSheetToLandscape) {
    const Json args = {{"name", "FixedAssets-2025-26.pdf"},
                       {"bytes", boxPdf().toBase64().toStdString()},
                       {"format", {{"widthMm", 297}, {"heightMm", 210}}}};
    std::optional<QPageLayout> layout;
    std::function<void()> answer = [&layout, &answer]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            layout = dialog->printer()->pageLayout();
            dialog->reject();
            return;
        }
        QTimer::singleShot(50, answer);
    };
    QTimer::singleShot(50, answer);
    const ChannelResult r = call("print", "printPdfWithDialog", args);
    ASSERT_TRUE(r.ok) << r.errorMessage.toStdString();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout->pageSize().id(), QPageSize::A4);
}

// A payment advice of sixty bills through the print dialog onto the queue: every page of the
// document comes out, A4, the last one closing with the signature at the foot of its frame.
TEST_F(PrintPluginTest, AnAdviceOfSixtyBillsPrintsEveryPage) {
    QTemporaryDir downloads;
    DocumentSaver::setDownloadsFolder(downloads.path());
    PaymentAdviceInput in;
    in.companyName = QStringLiteral("Orvanta Traders");
    in.date = QStringLiteral("20/4/2025");
    in.adviceNo = QStringLiteral("PAY/000123");
    in.amount = 60 * 250.0;
    in.instrumentType = QStringLiteral("CHQ");
    in.instrumentNo = QStringLiteral("000123");
    in.paperSize = QStringLiteral("A4");
    in.partyName = QStringLiteral("Ramesh Traders");
    for (int i = 1; i <= 60; ++i)
        in.billRows.push_back({{QStringLiteral("ref_no"), QStringLiteral("BILL-%1").arg(i)},
                               {QStringLiteral("ref_date"), QStringLiteral("1/4/2025")},
                               {QStringLiteral("amount"), 250.0},
                               {QStringLiteral("dr_cr"), QStringLiteral("Cr")}});
    const RenderedDocument advice = PaymentAdvicePdf::render(in);
    const int pages = advice.pages;
    ASSERT_GT(pages, 1);

    QString jobName;
    QSizeF paper;
    answerDialog(true, &jobName, &paper);
    // The advice's own print step, given the rendered document.
    QCoro::waitFor(PdfCommon::printAndSave(PaymentAdvicePdf::fileName(in.adviceNo),
                                           PdfCommon::resolvePageFormat(in.paperSize),
                                           [bytes = advice.bytes] { return bytes; }));
    EXPECT_EQ(jobName, QStringLiteral("Payment-000123.pdf"));
    EXPECT_NEAR(paper.width(), 210, 0.5);
    EXPECT_TRUE(QFile::exists(downloads.filePath(QStringLiteral("Orvanta/Payment-000123.pdf"))));
    DocumentSaver::setDownloadsFolder(QString());

    const QByteArray printed = waitForPrintedFile();
    ASSERT_FALSE(printed.isEmpty()) << "nothing reached " << outputFile().toStdString();
    QFile copy(outputFile() + QStringLiteral(".advice.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(printed);
    copy.close();
    QPdfDocument document;
    ASSERT_EQ(document.load(copy.fileName()), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), pages);
    for (int p = 0; p < pages; ++p) {
        EXPECT_NEAR(document.pagePointSize(p).width(), 595.3, 1.0) << p;
        EXPECT_NEAR(document.pagePointSize(p).height(), 841.9, 1.0) << p;
    }
    // At 1 pixel per millimetre: the signature's ink in the last page's lowest 40 mm inside the
    // frame (which sits 8.5 mm in), and none below the frame.
    const QImage last = document.render(pages - 1, QSize(210, 297));
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    document.render(pages - 1, QSize(630, 891))
        .save(QDir(dir).filePath(QStringLiteral("advice_60_bills_printed_last_page.png")));
    const auto inkBetween = [&last](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 12; x < 198; ++x) {
                const QRgb p = last.pixel(x, y);
                dark += qAlpha(p) > 0 && qGray(p) < 160 ? 1 : 0;
            }
        return dark;
    };
    EXPECT_GT(inkBetween(297 - 48, 297 - 10), 0);
    EXPECT_EQ(inkBetween(297 - 7, 297), 0);
}

// A payment advice through the real print dialog, answered after the print step has waited:
// printed on the queue when accepted, and kept in the downloads folder either way, whole.
TEST_F(PrintPluginTest, PaymentAdvicePrintsOnTheQueueAndIsKeptWhetherPrintedOrCancelled) {
    QTemporaryDir downloads;
    DocumentSaver::setDownloadsFolder(downloads.path());
    PaymentAdviceInput in;
    in.companyName = QStringLiteral("Shree Ganesh & Sons");
    in.date = QStringLiteral("16/12/2025");
    in.adviceNo = QStringLiteral("PAY/000123");
    in.amount = 6000;
    in.instrumentType = QStringLiteral("NEFT");
    in.paperSize = QStringLiteral("A4");
    in.partyName = QStringLiteral("Sharma Stores");
    in.billRows = {{{QStringLiteral("ref_no"), QStringLiteral("S/9")},
                    {QStringLiteral("ref_date"), QStringLiteral("1/12/2025")},
                    {QStringLiteral("amount"), 6000.0},
                    {QStringLiteral("dr_cr"), QStringLiteral("Cr")}}};
    const QString kept = downloads.filePath(QStringLiteral("Orvanta/Payment-000123.pdf"));
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "printed" : "cancelled");
        QFile::remove(kept);
        QString jobName;
        QSizeF paper;
        answerDialog(accept, &jobName, &paper);
        QCoro::waitFor(PaymentAdvicePdf::generateAndPrint(in));
        EXPECT_EQ(jobName, QStringLiteral("Payment-000123.pdf"));
        EXPECT_NEAR(paper.height(), 297, 0.5);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return QFile::exists(kept); }, 10000));
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        EXPECT_TRUE(data.startsWith("%PDF") && data.trimmed().endsWith("%%EOF"));
    }
    const QByteArray printed = waitForPrintedFile();
    EXPECT_TRUE(printed.startsWith("%PDF"));
    DocumentSaver::setDownloadsFolder(QString());
}

// Run with CUPS_SERVER naming a server that is not there.
using PrintWithoutPrinters = test::PluginFixture;

TEST_F(PrintWithoutPrinters, ListsNoneAndAnswersNoPrinterInsteadOfPrinting) {
    const ChannelResult list = call("print", "printers");
    ASSERT_TRUE(list.ok);
    EXPECT_TRUE(list.value.empty());
    EXPECT_TRUE(call("print", "defaultPrinter").value.is_null());
    for (const char* method : {"printPdfWithDialog", "printPdfToPrinter"}) {
        const ChannelResult r = call("print", method, printArgs("orvanta_test"));
        EXPECT_FALSE(r.ok) << method;
        EXPECT_EQ(r.errorCode, QStringLiteral("no-printer")) << method;
        EXPECT_FALSE(r.errorMessage.isEmpty());
    }
}

}  // namespace
