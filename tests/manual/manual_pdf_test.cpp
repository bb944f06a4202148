// The manual as a PDF, read back with the PDF tools a user's viewer relies on: qpdf for the
// structure, bookmarks and information, poppler for the destinations and the text of each page.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <map>

#include "manual/manual_content.h"
#include "manual/manual_pdf.h"
#include "utils/data_error.h"
#include "utils/clock.h"
#include "utils/json.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_navigation.h"

using namespace orvanta;

namespace {

// The PDF tools and the manual's titles are compared as QStrings, so literals pass through here as
// UTF-8.
QString pdfText(const char* s) {
    return QString::fromUtf8(s);
}

// Only the exit code and standard output are kept. The code starts at -1, a value no expected exit
// code uses.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool to its end, blocking for at most 60 seconds. A tool that crashes gives -1 instead of
// its exit code, so a crash cannot be taken for the 0 the checks look for.
ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

class ManualPdfTest : public ::testing::Test {
  protected:
    // Both manuals are built once for the whole suite, since the tests only read them. The bytes
    // stay in memory for searches, and the same bytes go to files because the tools need a path.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir();
        // The build takes place at a fixed time, so that the creation date can be compared
        // exactly: 13 October 2026, 09:30 UTC must come out as D:20261013093000Z.
        Clock::setFixed(QDateTime(QDate(2026, 10, 13), QTime(9, 30), QTimeZone::utc()));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(QColor(200, 30, 30));
        QByteArray png;
        {
            // The inner block ends the buffer's life before the PNG bytes it writes into are
            // handed to the build.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            logo.save(&buffer, "PNG");
        }
        withLogo_ =
            new QByteArray(ManualPdf::buildNow(png, DeploymentSettings::instance().maker).bytes);
        withoutLogo_ = new QByteArray(
            ManualPdf::buildNow(std::nullopt, DeploymentSettings::instance().maker).bytes);
        // The clock is released as soon as both builds are done, so the fixed time does not reach
        // tests of other suites.
        Clock::reset();
        write(pdfText("manual.pdf"), *withLogo_);
        write(pdfText("plain.pdf"), *withoutLogo_);
        // With ORVANTA_SHOTS set, a copy of the manual is left in that folder to be looked at
        // after the temporary folder is gone. The old copy goes first because QFile::copy does not
        // overwrite.
        const QString shots = qEnvironmentVariable("ORVANTA_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QFile::remove(shots + pdfText("/manual.pdf"));
            QFile::copy(path(), shots + pdfText("/manual.pdf"));
        }
    }
    // Deleting the QTemporaryDir also removes the folder with both PDFs from disk.
    static void TearDownTestSuite() {
        delete withLogo_;
        delete withoutLogo_;
        delete dir_;
    }
    // An ASSERT needs a function returning void and leaves only that function, so a failed open is
    // reported but does not stop the caller. The file is closed, and so flushed, on return, before
    // a tool reads it.
    static void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_->filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString path(const QString& name = pdfText("manual.pdf")) { return dir_->filePath(name); }

    // The page's text; ligatures ("fi" drawn as one glyph) read as their letters.
    static QString pageText(int page) {
        // The same number for -f and -l limits the output to one page, and "-" sends it to
        // standard output. With -layout, words printed side by side stay on one line, which the
        // contents and header checks depend on.
        return QString::fromUtf8(
                   runTool(pdfText("pdftotext"), {pdfText("-f"), QString::number(page), pdfText("-l"),
                                            QString::number(page), pdfText("-layout"), path(), pdfText("-")})
                       .out)
            .normalized(QString::NormalizationForm_KC);
    }
    // A line such as "Pages:   40" gives 40; without such a line the result is -1, which fails the
    // page checks.
    static int pageCount(const QString& file) {
        const QString info = QString::fromUtf8(runTool(pdfText("pdfinfo"), {file}).out);
        const auto m = QRegularExpression(pdfText("Pages:\\s+(\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Destination name -> page, from pdfinfo.
    static std::map<QString, int> destinations(const QString& file) {
        std::map<QString, int> out;
        const QString text = QString::fromUtf8(runTool(pdfText("pdfinfo"), {pdfText("-dests"), file}).out);
        // A line like `7 [ XYZ 50 700 null ] "m_support"` gives the page 7 and the name m_support.
        // Header lines do not fit the pattern and are skipped.
        static const QRegularExpression line(pdfText("^\\s*(\\d+)\\s+\\[.*\\]\\s+\"([^\"]+)\"\\s*$"),
                                             QRegularExpression::MultilineOption);
        auto it = line.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // A name listed more than once keeps the page of its last line.
            out[m.captured(2)] = m.captured(1).toInt();
        }
        return out;
    }
    static Json qpdfJson() {
        const ToolRun run = runTool(pdfText("qpdf"), {pdfText("--json"), path()});
        return Json::parse(run.out.toStdString());
    }

    static QTemporaryDir* dir_;
    static QByteArray* withLogo_;
    static QByteArray* withoutLogo_;
};

QTemporaryDir* ManualPdfTest::dir_ = nullptr;
QByteArray* ManualPdfTest::withLogo_ = nullptr;
QByteArray* ManualPdfTest::withoutLogo_ = nullptr;

// "Profit & Loss" shows the rule: letters become small, the three characters between the words
// become a single underscore, and "m_" goes in front. A closing bracket counts too, which is why
// the Excel title ends in an underscore.
TEST(ManualPdfAnchorTest, RunsOfOtherCharactersBecomeOneUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"Profit & Loss", "m_profit_loss"},
        {"Import Data (Excel)", "m_import_data_excel_"},
        {"How to read this manual", "m_how_to_read_this_manual"},
        {"GST and TDS", "m_gst_and_tds"},
        {"e-Way Bill", "m_e_way_bill"},
    };
    for (const auto& [title, anchor] : cases) EXPECT_EQ(ManualPdf::anchor(pdfText(title)), pdfText(anchor));
}

TEST_F(ManualPdfTest, PassesQpdfsCheckAndCarriesItsInformation) {
    // qpdf exits with 0 only when the check finds neither errors nor warnings.
    EXPECT_EQ(runTool(pdfText("qpdf"), {pdfText("--check"), path()}).exitCode, 0);
    EXPECT_EQ(runTool(pdfText("qpdf"), {pdfText("--check"), path(pdfText("plain.pdf"))}).exitCode, 0);
    // With -rawdates the date is printed as it is stored, not turned into local time.
    const QString info = QString::fromUtf8(runTool(pdfText("pdfinfo"), {pdfText("-rawdates"), path()}).out);
    // The name must start a line and the value runs to that line's end. A missing field gives a
    // null string, so the comparisons below fail instead of matching something else.
    auto field = [&](const char* name) {
        const auto m =
            QRegularExpression(pdfText("^%1:\\s+(.*)$").arg(pdfText(name)), QRegularExpression::MultilineOption)
                .match(info);
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    };
    EXPECT_EQ(field("Title"), pdfText("Orvanta for Desktop - How to Use"));
    EXPECT_EQ(field("Author"), pdfText("Tavinor"));
    EXPECT_EQ(field("CreationDate"), pdfText("D:20261013093000Z"));
    EXPECT_TRUE(field("Producer").startsWith(pdfText("Qt 6"))) << field("Producer").toStdString();
    EXPECT_TRUE(field("Producer").contains(pdfText("qpdf 11")));
    // This searches the file's raw bytes, so it also depends on the document catalog not being
    // packed into a compressed object stream.
    EXPECT_TRUE(withLogo_->contains("/PageMode /UseOutlines"));
}

TEST_F(ManualPdfTest, BookmarksAreTheGuideTheChaptersWithTheirTopicsTheKeysAndSupport) {
    const Json json = qpdfJson();
    const Json& outlines = json.at("outlines");
    QStringList top;
    for (const Json& o : outlines) top << QString::fromStdString(o.at("title").get<std::string>());
    QStringList expected{pdfText("How to read this manual")};
    for (const ManualChapter& c : ManualContent::chapters()) expected << c.title;
    expected << pdfText("All Shortcut Keys") << pdfText("Support");
    EXPECT_EQ(top, expected);
    // Twelve is the guide, nine chapters, the keys and Support. The check is an ASSERT because the
    // loop below indexes into the outlines by chapter number.
    ASSERT_EQ(outlines.size(), 12u);
    const auto& chapters = ManualContent::chapters();
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        QStringList kids;
        // Entry 0 is the guide, so chapter i sits at i + 1.
        for (const Json& k : outlines.at(size_t(i + 1)).at("kids"))
            kids << QString::fromStdString(k.at("title").get<std::string>());
        QStringList topics;
        for (const ManualTopic& t : chapters[i].topics) topics << t.title;
        EXPECT_EQ(kids, topics) << chapters[i].title.toStdString();
    }
    EXPECT_TRUE(outlines.at(0).at("kids").empty());
}

// Each heading's destination lies on the page where its heading is printed, and the contents
// line of that title prints the same number.
TEST_F(ManualPdfTest, DestinationsLieOnTheirHeadingsPagesAndTheContentsPrintThem) {
    const std::map<QString, int> dests = destinations(path());
    const int pages = pageCount(path());
    ASSERT_GT(pages, 10);
    QStringList titles{pdfText("How to read this manual")};
    for (const ManualChapter& c : ManualContent::chapters()) {
        titles << c.title;
        for (const ManualTopic& t : c.topics) titles << t.title;
    }
    titles << pdfText("All Shortcut Keys");
    // The 59 titles are the guide, nine chapters, 48 topics and the shortcut keys. Support is left
    // out here and gets its own check further down.
    ASSERT_EQ(titles.size(), 59);
    QString contents;
    // The contents take up pages 2 and 3, right after the cover; a longer contents list would need
    // a wider range here.
    for (int p = 2; p <= 3; ++p) contents += pageText(p);
    for (const QString& title : titles) {
        const auto d = dests.find(ManualPdf::anchor(title));
        ASSERT_NE(d, dests.end()) << title.toStdString();
        EXPECT_TRUE(pageText(d->second).contains(title)) << title.toStdString();
        // "Title ........ 7" in the contents: the title, then the number at the line's end.
        const QRegularExpression line(QRegularExpression::escape(title) + pdfText("\\s+(\\d+)\\s*$"),
                                      QRegularExpression::MultilineOption);
        // The title is escaped because some hold pattern characters, such as the brackets in
        // "Import Data (Excel)". Between title and number the pattern accepts white space only.
        const auto m = line.match(contents);
        ASSERT_TRUE(m.hasMatch()) << title.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), d->second) << title.toStdString();
    }
    EXPECT_TRUE(dests.count(pdfText("m_support")));
    // Chapters start their pages: the band is the first body text under the header.
    for (const ManualChapter& c : ManualContent::chapters()) {
        const QStringList lines =
            pageText(dests.at(ManualPdf::anchor(c.title))).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(pdfText("Orvanta for Desktop")));
        EXPECT_EQ(lines[1].trimmed(), c.title);
    }
}

TEST_F(ManualPdfTest, ContentsLinesLinkToTheirTitlesAnchors) {
    // One link annotation per contents line, each naming its title's destination.
    const QString raw = QString::fromLatin1(
        runTool(pdfText("qpdf"), {pdfText("--qdf"), pdfText("--object-streams=disable"), path(), pdfText("-")}).out);
    // The --qdf output without object streams is plain text, so annotations can be matched
    // directly. The pattern needs /Rect to follow /Dest straight away.
    static const QRegularExpression link(pdfText("/Dest \\((m_[a-z0-9_]+)\\)\\s*/Rect"));
    static const QRegularExpression anyLink(pdfText("/Subtype /Link"));
    QStringList targets;
    auto it = link.globalMatch(raw);
    while (it.hasNext()) targets << it.next().captured(1);
    // Counting links of every kind shows up one that points elsewhere than to an "m_" name, which
    // the first pattern would miss.
    EXPECT_EQ(raw.count(anyLink), 59);
    QStringList anchors{ManualPdf::anchor(pdfText("How to read this manual"))};
    for (const ManualChapter& c : ManualContent::chapters()) {
        anchors << ManualPdf::anchor(c.title);
        for (const ManualTopic& t : c.topics) anchors << ManualPdf::anchor(t.title);
    }
    anchors << ManualPdf::anchor(pdfText("All Shortcut Keys"));
    // Sorting takes the order out of the comparison, yet a missing, extra or doubled link still
    // makes the lists differ.
    targets.sort();
    anchors.sort();
    EXPECT_EQ(targets, anchors);
}

TEST_F(ManualPdfTest, FootersCountTheCoverWhichHasNone) {
    const int pages = pageCount(path());
    EXPECT_FALSE(pageText(1).contains(pdfText("Page ")));
    EXPECT_TRUE(pageText(2).contains(pdfText("Page 2 of %1").arg(pages)));
    // QString::arg replaces both %1 marks at once, so a manual of 40 pages must end with "Page 40
    // of 40".
    EXPECT_TRUE(pageText(pages).contains(pdfText("Page %1 of %1").arg(pages)));
    EXPECT_TRUE(pageText(1).contains(pdfText("How to Use")));
    EXPECT_TRUE(pageText(1).contains(pdfText("Developed by Tavinor")));
}

TEST_F(ManualPdfTest, TwoBuildsNumberAlikeAndNoLogoLeavesTheTileOut) {
    // Comparing the whole maps covers names and page numbers, so leaving the logo out may not move
    // any heading to another page.
    EXPECT_EQ(destinations(path()), destinations(path(pdfText("plain.pdf"))));
    auto imagesOnCover = [](const QString& file) {
        const QString list = QString::fromUtf8(
            runTool(pdfText("pdfimages"), {pdfText("-list"), pdfText("-f"), pdfText("1"), pdfText("-l"), pdfText("1"), file}).out);
        return list.split(u'\n', Qt::SkipEmptyParts).size() - 2;  // two header lines
    };
    EXPECT_EQ(imagesOnCover(path()), 1);
    EXPECT_EQ(imagesOnCover(path(pdfText("plain.pdf"))), 0);
}

TEST(PdfNavigationTest, RefusesWhatTheDocumentLacks) {
    PdfCanvas canvas{QPageSize(QPageSize::A4)};
    canvas.text(QRectF(50, 50, 200, 0), pdfText("One page"), PdfTextStyle{});
    const QByteArray onePage = canvas.finish();
    // This navigation is valid for the one-page document. Each variant below is a copy with a
    // single thing broken, so the error can only come from that change.
    PdfNavigation fine;
    fine.destinations.append({pdfText("a"), 1, 10});
    fine.outline.append({pdfText("Top"), pdfText("a"), 0});
    EXPECT_TRUE(fine.applyTo(onePage).contains("/Outlines"));
    PdfNavigation noPage = fine;
    // The document has page 1 only.
    noPage.destinations[0].page = 2;
    PdfNavigation orphan = fine;
    // A first entry at level 1 has no level 0 entry above it to belong to.
    orphan.outline[0].level = 1;
    PdfNavigation unknown = fine;
    // The link names "b", while "a" is the only destination.
    unknown.links.append({1, QRectF(0, 0, 10, 10), pdfText("b")});
    for (const PdfNavigation* nav : {&noPage, &orphan, &unknown})
        EXPECT_THROW(nav->applyTo(onePage), DataError);
    // The navigation is the one accepted above, so here it is the bytes that are refused.
    EXPECT_THROW(fine.applyTo(QByteArray("not a pdf")), DataError);
}

}  // namespace
