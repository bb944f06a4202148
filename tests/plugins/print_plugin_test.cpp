// The printing plug-in against a private CUPS server (tests/plugins/with-cupsd) whose one queue
// writes each job into a file, and against no printer at all.
#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPdf/QPdfDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>

#include <cmath>

#include "plugin_fixture.h"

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
    ASSERT_TRUE(images.waitForFinished(30000));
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

class PrintPluginTest : public test::PluginFixture {
  protected:
    void SetUp() override {
        ASSERT_FALSE(outputFile().isEmpty()) << "run through tests/plugins/with-cupsd";
        QFile::remove(outputFile());
        test::PluginFixture::SetUp();
    }
};

TEST_F(PrintPluginTest, ListsTheInstalledQueueAsTheDefault) {
    const ChannelResult list = call("print", "listPrinters");
    ASSERT_TRUE(list.ok) << list.errorMessage.toStdString();
    ASSERT_EQ(list.value.size(), 1u);
    EXPECT_EQ(list.value[0].at("name"), "orvanta_test");
    EXPECT_EQ(list.value[0].at("isDefault"), true);
    EXPECT_EQ(call("print", "defaultPrinter").value, "orvanta_test");
}

TEST_F(PrintPluginTest, PrintsAPdfStraightToTheNamedPrinterAtItsTrueSize) {
    const ChannelResult r = call("print", "directPrintPdf", printArgs("orvanta_test"));
    ASSERT_TRUE(r.ok) << r.errorMessage.toStdString();
    EXPECT_EQ(r.value, true);
    const QByteArray printed = waitForPrintedFile();
    ASSERT_FALSE(printed.isEmpty()) << "nothing reached " << outputFile().toStdString();
    expectBoxInPlace(printed);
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
        const ChannelResult r = call("print", "directPrintPdf", c.args);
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
    const ChannelResult cancelled = call("print", "printPdf", args);
    ASSERT_TRUE(cancelled.ok) << cancelled.errorMessage.toStdString();
    EXPECT_EQ(cancelled.value, false);
    EXPECT_EQ(jobName, QStringLiteral("Orvanta How to Use.pdf"));
    EXPECT_NEAR(paper.width(), 210, 0.5);
    EXPECT_NEAR(paper.height(), 297, 0.5);

    args["name"] = "Cheque";
    answerDialog(true, &jobName, &paper);
    const ChannelResult printed = call("print", "printPdf", args);
    ASSERT_TRUE(printed.ok) << printed.errorMessage.toStdString();
    EXPECT_EQ(printed.value, true);
    const QByteArray file = waitForPrintedFile();
    ASSERT_FALSE(file.isEmpty());
    expectBoxInPlace(file);
}

// Run with CUPS_SERVER naming a server that is not there.
using PrintWithoutPrinters = test::PluginFixture;

TEST_F(PrintWithoutPrinters, ListsNoneAndAnswersNoPrinterInsteadOfPrinting) {
    const ChannelResult list = call("print", "listPrinters");
    ASSERT_TRUE(list.ok);
    EXPECT_TRUE(list.value.empty());
    EXPECT_TRUE(call("print", "defaultPrinter").value.is_null());
    for (const char* method : {"printPdf", "directPrintPdf"}) {
        const ChannelResult r = call("print", method, printArgs("orvanta_test"));
        EXPECT_FALSE(r.ok) << method;
        EXPECT_EQ(r.errorCode, QStringLiteral("no-printer")) << method;
        EXPECT_FALSE(r.errorMessage.isEmpty());
    }
}

}  // namespace
