// The cheque page: figures and words, the split over two lines, items refused before printing
// when they would be cut, each text where its box is on the built PDF, and the print road.
#include <gtest/gtest.h>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "fakes/fake_channels.h"
#include "fakes/qstring_print.h"
#include "screens/app_test_fixture.h"
#include "utils/data_error.h"
#include "documents/cheque_pdf.h"
#include "fakes/utf8_text.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The page is laid out in PDF points; dividing a coordinate by this gives millimetres, the unit
// the formats use.
constexpr double kMm = ChequePdf::kPointsPerMm;

// Awaits a print task and gives the message of a DataError, or nullopt when the task ends
// normally. The bool result is dropped, and other exceptions pass through to the caller. The task
// is taken by value, so the coroutine frame owns it while it waits.
QCoro::Task<std::optional<QString>> errorOfBool(QCoro::Task<bool> task) {
    try {
        co_await task;
    } catch (const DataError& e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

TEST(ChequeAmounts, FiguresAndWords) {
    const struct {
        double amount;
        const char* figures;
        const char* words;
    } cases[] = {
        {0, "0.00", "Zero Only"},
        {1, "1.00", "One Only"},
        {15, "15.00", "Fifteen Only"},
        {100, "100.00", "One Hundred Only"},
        {101, "101.00", "One Hundred One Only"},
        {100.999, "101.00", "One Hundred One Only"},
        {0.5, "0.50", "Zero and Paise Fifty Only"},
        {999, "999.00", "Nine Hundred Ninety Nine Only"},
        {1000, "1,000.00", "One Thousand Only"},
        {100000, "1,00,000.00", "One Lakh Only"},
        {117490, "1,17,490.00", "One Lakh Seventeen Thousand Four Hundred Ninety Only"},
        {10000000, "1,00,00,000.00", "One Crore Only"},
        {1234567.89, "12,34,567.89",
         "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven and Paise Eighty Nine Only"},
        {999999999.99, "99,99,99,999.99",
         "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine and "
         "Paise Ninety Nine Only"},
    };
    // Figures and words come from two functions but must name the same sum, so each row goes
    // through both: 100.999 has to round up to 101 in each, not read 101.00 beside "One Hundred".
    // Digits are grouped the Indian way, the last three and then pairs.
    for (const auto& c : cases) {
        EXPECT_EQ(ChequePdf::formatAmount(c.amount), s(c.figures)) << c.amount;
        EXPECT_EQ(ChequePdf::amountInWords(c.amount), s(c.words)) << c.amount;
    }
}

class ChequePage : public AppTestFixture {
  protected:
    // Only width and font size vary between callers, since the split over the two words lines is
    // measured from them.
    static ChequeField field(double width, double fontSize) {
        return ChequeField{true, 0, 0, width, 6, fontSize, true, s("L")};
    }
    static ChequePrintData cheque(double amount = 117490) {
        return ChequePrintData{s("Ramesh Traders"), QDate(2025, 4, 5), amount, true,
                               s("Orvanta Traders")};
    }
    // The margins are added to every field position on the page. The tests below count on 5 mm
    // from the left and 10 mm from the top, so changing them here shifts the expected coordinates
    // there.
    static ChequeFormat defaultFormat() {
        ChequeFormat f = ChequePresets::formatFor(s("Indian Bank"));
        f.topMargin = 10;
        f.leftMargin = 5;
        return f;
    }
    // Gives the message when build() throws a DataError and nullopt when the page can be made. The
    // built document itself is thrown away.
    static std::optional<QString> refusal(const ChequeFormat& f, const ChequePrintData& d) {
        try {
            ChequePdf::build(f, d);
        } catch (const DataError& e) {
            return e.message();
        }
        return std::nullopt;
    }
    // pdftotext's words with their boxes in millimetres.
    struct Word {
        QString text;
        QRectF mm;
    };
    // Writes the PDF to disk, has qpdf check its structure, then reads each word and its box from
    // the HTML that pdftotext prints. Both tools must be on the path.
    std::vector<Word> words(const QByteArray& pdf) {
        const QString path = dir_.filePath(s("cheque.pdf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        // Closing flushes the buffered bytes; qpdf is another process and would otherwise find a
        // short file.
        f.close();
        QProcess check;
        check.start(s("qpdf"), {s("--check"), path});
        EXPECT_TRUE(check.waitForFinished(120000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        QProcess p;
        p.start(s("pdftotext"), {s("-bbox"), path, s("-")});
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // The pattern itself contains a bracket followed by a quote, which would end a plain raw
        // string, hence the "re" delimiter.
        static const QRegularExpression re(s(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        std::vector<Word> out;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // The boxes run from the top left corner of the page with y growing downwards, so they
            // compare directly with field positions once they are in millimetres.
            const double x0 = m.captured(1).toDouble() / kMm, y0 = m.captured(2).toDouble() / kMm;
            const double x1 = m.captured(3).toDouble() / kMm, y1 = m.captured(4).toDouble() / kMm;
            out.push_back({m.captured(5), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
        return out;
    }
    QTemporaryDir dir_;
};

TEST_F(ChequePage, WordsSplitByCapacityAndRealWidth) {
    const ChequeField line1 = ChequePresets::fieldsFor({}).at(ChequeFieldId::words1);
    const QString sample = ChequePdf::amountInWords(117490);
    EXPECT_EQ(sample.size(), 52);
    const auto whole = ChequePdf::splitWords(sample, line1);
    EXPECT_EQ(whole.first, sample);
    EXPECT_EQ(whole.second, QString());

    const auto crore = ChequePdf::splitWords(ChequePdf::amountInWords(999999999.99), line1);
    // The break falls between words and its blank is dropped. This part has 55 characters; taking
    // the next word too would make 60.
    EXPECT_EQ(crore.first, s("Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand"));
    EXPECT_EQ(crore.second, s("Nine Hundred Ninety Nine and Paise Ninety Nine Only"));

    // 5 mm at 30 pt holds the minimum of 8 characters by count (its real width is less).
    const auto narrow = ChequePdf::splitWords(s("One Two Three"), field(5, 30));
    EXPECT_EQ(narrow.first, QString());
    EXPECT_EQ(narrow.second, s("One Two Three"));
    const auto wide = ChequePdf::splitWords(s("One Two Three"), field(60, 30));
    // "One Two" is 7 characters and fits; with "Three" it would be 13.
    EXPECT_EQ(wide.first, s("One Two"));  // capacity 10
    EXPECT_EQ(wide.second, s("Three"));
    // Capitals run wider than the estimate: the box's real width ends the line.
    const QString caps = s("WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW");
    const auto real = ChequePdf::splitWords(caps, line1);
    EXPECT_LT(real.first.size(), 56);
    EXPECT_LE(ChequePdf::textWidthMm(real.first, line1), line1.width);
    // Joining with one blank gives the text back only if there was a real break with words on both
    // sides; an empty half would leave a stray blank at one end. The text has just 49 characters,
    // fewer than the sample that fitted whole, so it is the width that splits it.
    EXPECT_EQ(real.first + s(" ") + real.second, caps);
}

TEST_F(ChequePage, ItemsThatWouldBeCutAreRefused) {
    const ChequePrintData big = cheque(999999999.99);
    ChequeFormat def = defaultFormat();
    // The widest amount used here still fits this layout, so the refusals below come from the
    // other layout or the narrowed payee box, not from the cheque.
    EXPECT_FALSE(refusal(def, big)) << refusal(def, big)->toStdString();
    const double figures =
        ChequePdf::textWidthMm(s("**99,99,99,999.99**"), def.fields.at(ChequeFieldId::amount));
    // The asterisks around the figures count towards the measured width.
    EXPECT_NEAR(figures, 37.2, 0.3);
    const auto hdfc = refusal(ChequePresets::formatFor(s("HDFC Bank")), big);
    ASSERT_TRUE(hdfc);
    EXPECT_TRUE(hdfc->contains(s("\"Amount in Figures\""))) << hdfc->toStdString();

    // A reference into def, so each change below reaches the next refusal() call.
    ChequeField& payee = def.fields.at(ChequeFieldId::payee);
    // The box is made 10 mm narrower than the name needs, which puts the payee and nothing else
    // over its limit.
    payee.width = ChequePdf::textWidthMm(s("Ramesh Traders"), payee) - 10;
    const auto cut = refusal(def, big);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->contains(s("\"Payee Name\"")));
    payee.visible = false;  // a hidden item is not measured
    EXPECT_FALSE(refusal(def, big));
}

TEST_F(ChequePage, EachTextLiesInItsBoxOnThePage) {
    // The large amount fills both words lines, so each of them is checked on the page.
    const RenderedDocument doc = ChequePdf::build(defaultFormat(), cheque(999999999.99));
    const std::vector<Word> all = words(doc.bytes);
    // The date's eight digits, each centred in a 6.525 mm cell from x 147.5 mm.
    std::vector<Word> digits;
    // The date row ends at 10 + 3.5 + 5.9 = 19.4 mm. The digits stand apart in their cells, so
    // pdftotext reports each one as a word of its own.
    for (const Word& w : all)
        if (w.mm.top() < 10 + 3.5 + 5.9 && w.text.size() == 1) digits.push_back(w);
    ASSERT_EQ(digits.size(), 8u);
    const QString expected = s("05042025");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(digits[i].text, expected.mid(i, 1));
        // The cell is the date box's 52.2 mm divided by 8, and 147.5 is the left margin 5 plus the
        // box's 142.5. The first digit is centred at about 150.76 mm, the last at about 196.44 mm.
        EXPECT_NEAR(digits[i].mm.center().x(), 147.5 + 6.525 * (i + 0.5), 0.3) << i;
        EXPECT_GE(digits[i].mm.top(), 13.5 - 0.3);
        EXPECT_LE(digits[i].mm.bottom(), 13.5 + 5.9 + 0.3);
    }
    // Every other word inside the box of its line (payee, both words lines, the amount).
    const ChequeFields f = ChequePresets::fieldsFor({});
    for (const Word& w : all) {
        // Words of the date row were checked above; the same 19.4 mm bound skips them here.
        if (w.mm.top() < 19.4) continue;
        bool inside = false;
        for (ChequeFieldId id : {ChequeFieldId::payee, ChequeFieldId::words1, ChequeFieldId::words2,
                                 ChequeFieldId::amount, ChequeFieldId::acPayee}) {
            const ChequeField& b = f.at(id);
            // The field's box is moved by the margins and widened by 0.3 mm on each side as
            // tolerance. A word passes when one of the boxes holds it entirely.
            const QRectF box(5 + b.left - 0.3, 10 + b.top - 0.3, b.width + 0.6, b.height + 0.6);
            inside = inside || box.contains(w.mm);
        }
        EXPECT_TRUE(inside) << w.text.toStdString() << " at " << w.mm.x() << ", " << w.mm.y();
    }
    // Compares with whole words as pdftotext splits them, so the text asked for must contain no
    // blank.
    const auto has = [&](const char* text) {
        return std::any_of(all.begin(), all.end(),
                           [&](const Word& w) { return w.text == s(text); });
    };
    EXPECT_TRUE(has("**99,99,99,999.99**"));
    EXPECT_TRUE(has("Thousand"));  // last word of line 1
    EXPECT_TRUE(has("Only"));
    EXPECT_FALSE(has("Orvanta"));  // the firm line is hidden in the default layout
}

TEST_F(ChequePage, CrossingAndFirmLineLeftOutWithTheirBoxes) {
    ChequeFormat f = defaultFormat();
    // This layout hides the firm line; it has to be switched on before leaving it out can be told
    // from hiding it.
    f.fields.at(ChequeFieldId::forFirm).visible = true;
    const auto frames = [](const RenderedDocument& d) {
        return std::count_if(d.boxes.begin(), d.boxes.end(),
                             [](const LaidOutBox& b) { return b.kind == LaidOutBox::Kind::frame; });
    };
    const auto texts = [](const RenderedDocument& d) {
        QStringList out;
        for (const LaidOutBox& b : d.boxes)
            if (b.kind == LaidOutBox::Kind::text) out << b.text;
        return out;
    };
    const RenderedDocument full = ChequePdf::build(f, cheque(), true);
    // Seven items and the outline. The last argument of build() asks for the frames.
    EXPECT_EQ(frames(full), 7 + 1);  // every item's box and the cheque's outline
    EXPECT_TRUE(texts(full).contains(s("A/c Payee")));
    EXPECT_TRUE(texts(full).contains(s("For Orvanta Traders")));

    ChequePrintData bare = cheque();
    bare.acPayee = false;
    bare.firmName.clear();
    const RenderedDocument none = ChequePdf::build(f, bare, true);
    // The crossing and the firm line each take their frame with them, leaving five items and the
    // outline.
    EXPECT_EQ(frames(none), 5 + 1);
    EXPECT_FALSE(texts(none).contains(s("A/c Payee")));
    // Searching for "For " with its blank also catches a prefix printed without a firm name.
    EXPECT_FALSE(texts(none).join(s("|")).contains(s("For ")));
    EXPECT_EQ(frames(ChequePdf::build(f, cheque(), false)), 0);  // boxes only in a test print
}

TEST_F(ChequePage, LandscapeTurnsTheLeafOntoTheMargins) {
    ChequeFormat f = ChequePresets::formatFor(s("Indian Bank"));
    f.landscape = true;
    f.topMargin = 20;
    f.leftMargin = 10;
    const RenderedDocument doc = ChequePdf::build(f, cheque(), true);
    // Uniting the frames gives the outline, as long as each item's box lies on the cheque; an
    // empty rectangle adds nothing to the union.
    QRectF outline;
    for (const LaidOutBox& b : doc.boxes)
        if (b.kind == LaidOutBox::Kind::frame) outline = outline.united(b.rect);
    EXPECT_NEAR(outline.left() / kMm, 10, 0.01);
    EXPECT_NEAR(outline.top() / kMm, 20, 0.01);
    // Width and height change places, while the margins still count from the page's own left and
    // top edges.
    EXPECT_NEAR(outline.width() / kMm, 93, 0.01);
    EXPECT_NEAR(outline.height() / kMm, 204, 0.01);
    // The date box (142.5, 3.5, 52.2 x 5.9) lands at x 10 + 93 - 3.5 - 5.9, y 20 + 142.5.
    const QRectF date = doc.boxes.front().rect;  // the first box drawn is the date's
    // A quarter turn clockwise takes x, y to 93 - y, x before the margins are added. Thus left is
    // 93.6, right 93.6 + 5.9 = 99.5, top 162.5 and bottom 162.5 + 52.2 = 214.7.
    EXPECT_NEAR(date.left() / kMm, 93.6, 0.01);
    EXPECT_NEAR(date.right() / kMm, 99.5, 0.01);
    EXPECT_NEAR(date.top() / kMm, 162.5, 0.01);
    EXPECT_NEAR(date.bottom() / kMm, 214.7, 0.01);
}

class ChequePrinting : public ChequePage {
  protected:
    void SetUp() override {
        ChequePage::SetUp();
        // The handler reads dialogAnswer_ at the time of the call, so a test can change the answer
        // between two prints.
        fakes_.fake("print", [this](const std::string& method, const Json&) -> Json {
            if (method == "printers")
                return Json::array({Json{{"name", "Office"}}, Json{{"name", "orvanta_test"}}});
            return dialogAnswer_;
        });
    }
    // Returns copies of the recorded calls, so a result stays as it was while later prints add
    // more.
    std::vector<RecordedCall> printCalls() const {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : fakes_.calls())
            if (c.plugin == "print") out.push_back(c);
        return out;
    }
    Json dialogAnswer_ = true;
};

TEST_F(ChequePrinting, NamedPrinterOrTheDialog) {
    ChequeFormat f = defaultFormat();
    f.printer = s("orvanta_test");
    EXPECT_TRUE(QCoro::waitFor(ChequePdf::print(f, cheque())));
    auto calls = printCalls();
    // The job is the second call to the plug-in, so its arguments are read at index 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "printPdfToPrinter");
    EXPECT_EQ(calls[1].args["printer"], "orvanta_test");
    EXPECT_EQ(calls[1].args["name"], "Cheque");

    // No name, a printer that is not installed, and one that differs from "Office" only in case:
    // each has to end in the dialog.
    for (const char* printer : {"", "orvanta_gone", "office"}) {
        f.printer = s(printer);
        dialogAnswer_ = false;  // cancelled
        // Calls add up over the rounds; the count taken before shows that the last one belongs to
        // this print.
        const size_t before = printCalls().size();
        EXPECT_FALSE(QCoro::waitFor(ChequePdf::print(f, cheque())));
        calls = printCalls();
        ASSERT_GT(calls.size(), before);
        const RecordedCall& last = calls.back();
        EXPECT_EQ(last.method, "printPdfWithDialog") << printer;
        EXPECT_EQ(last.args["name"], "Cheque");
        // The dialog is given the A4 sheet, not the size of the cheque.
        EXPECT_EQ(last.args["format"]["widthMm"], 210.0);
        EXPECT_EQ(last.args["format"]["heightMm"], 297.0);
    }
}

TEST_F(ChequePrinting, ARefusedItemSendsNothing) {
    // The page is built before the plug-in is used, so a refusal leaves no call at all, not even a
    // question for the printers.
    const auto error = QCoro::waitFor(errorOfBool(
        ChequePdf::print(ChequePresets::formatFor(s("HDFC Bank")), cheque(999999999.99), true)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(s("Amount in Figures")));
    EXPECT_TRUE(printCalls().empty());
}

}  // namespace
