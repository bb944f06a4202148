/*
 * Renders sample vouchers and payment advices to PDF and checks them from two sides.
 * RenderedDocument lists the boxes the layout placed, so titles, rows and positions are read from
 * there with has, count and box; Tool writes the same bytes to a temporary file and asks
 * command-line programs what the PDF holds. Most tests start from bill() or advice() and change
 * only the fields they are about. The printing tests go further, down to a faked print channel and
 * a temporary downloads folder, which is shared state and is set back at their end.
 */
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <functional>
#include <set>

#include "documents/invoice_pdf_generator.h"
#include "documents/payment_advice_pdf.h"
#include "documents/pdf_common.h"
#include "fakes/fake_channels.h"
#include "fakes/utf8_text.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "utils/task_error.h"

using namespace orvanta;

namespace {

// The tax amounts are passed in, not worked out from the rate, so a caller must give figures that
// agree: 6 x 100 at 18 % is 108, hence 54 and 54, or 108 as IGST. The unit is NOS for every line,
// and a discount is set afterwards on the returned model.
InvoiceItemModel item(const char* name, const char* hsn, double qty, double rate, double gst,
                      double cgst, double sgst, double igst = 0) {
    InvoiceItemModel m;
    m.itemName = s(name);
    m.hsnCd = s(hsn);
    m.uqcCode = s("NOS");
    m.quantity = qty;
    m.rate = rate;
    m.gstRate = gst;
    m.cgstAmount = cgst;
    m.sgstAmount = sgst;
    m.igstAmount = igst;
    return m;
}

// A trader's sale within the state: 6 x 100 at 18 % (HSN 1001), 4 x 100 at 5 % (HSN 2002),
// freight 100.
VoucherPdfInput bill() {
    // voucherTypeCode keeps its default, which prints as a sale. The name has an ampersand and
    // brackets, the address a blank line and loose spaces, and the UPI id spaces around it; the
    // expected texts below depend on how these are trimmed and escaped.
    VoucherPdfInput in;
    in.companyName = s("Shree Ganesh & Sons (P) Ltd.");
    in.companyAddress = s("  12 Mall Road \n\nModel Town, Ludhiana, Punjab-141001");
    in.companyGstin = s("03AAACS1234A1Z5");
    in.companyPhone = s("9876543210");
    in.companyEmail = s("bills@ganesh.in");
    in.companyUpiId = s(" shreeganesh@okbank ");
    in.bankDetails = {{s("bank_name"), s("Punjab Bank")},
                      {s("branch"), s("Mall Road")},
                      {s("account_no"), s("001234")},
                      {s("ifsc"), s("PUNB0001234")}};
    in.termsAndConditions = {s("Goods once sold will not be taken back."),
                             s("Subject to Ludhiana")};
    in.voucherNo = s("OV/Sales/0012");
    in.voucherDate = s("20/4/2025");
    in.invoiceType = s("TRADER");
    in.items = {item("Wheat", "1001", 6, 100, 18, 54, 54), item("Rice", "2002", 4, 100, 5, 10, 10)};
    in.extraCharges = {{s("Freight"), 100.0}};
    in.partyName = s("Sharma Stores");
    in.partyAddress = s("5 Clock Tower\nLudhiana");
    in.partyState = s("Punjab");
    in.partyGstin = s("03ABCDE1234F1Z5");
    // Lines of 600 and 400 and freight of 100 make 1100. The tax totals include the freight's tax,
    // each HSN group rounded up to a whole rupee: 60 for 1001 and 11 for 2002 give 71, twice, and
    // 1100 + 142 is 1242.
    in.subTotal = 1100;
    in.cgstTotal = 71;
    in.sgstTotal = 71;
    in.grandTotal = 1242;
    return in;
}

// The same goods sold to another state: the party's GSTIN starts with 07 instead of 03, and the
// whole tax moves to IGST. It is rounded up once per group instead of twice, 119 + 22 = 141, so
// the bill comes to 1241, a rupee below bill().
VoucherPdfInput interStateBill() {
    VoucherPdfInput in = bill();
    in.partyGstin = s("07ABCDE1234F1Z5");
    in.items = {item("Wheat", "1001", 6, 100, 18, 0, 0, 108),
                item("Rice", "2002", 4, 100, 5, 0, 0, 20)};
    in.cgstTotal = in.sgstTotal = 0;
    in.igstTotal = 141;
    in.grandTotal = 1241;
    return in;
}

// Texts in the order the layout listed them, each box whole; has() compares against these, so a
// search for part of a box's text finds nothing.
std::vector<QString> texts(const RenderedDocument& doc) {
    std::vector<QString> out;
    for (const LaidOutBox& b : doc.boxes)
        if (b.kind == LaidOutBox::Kind::text) out.push_back(b.text);
    return out;
}
bool has(const RenderedDocument& doc, const QString& text) {
    const auto t = texts(doc);
    return std::find(t.begin(), t.end(), text) != t.end();
}
// With an empty text every box of the kind counts, which is how the QR codes and frames are
// counted; otherwise the text must match in full.
int count(const RenderedDocument& doc, LaidOutBox::Kind kind, const QString& text = QString()) {
    return int(std::count_if(doc.boxes.begin(), doc.boxes.end(), [&](const LaidOutBox& b) {
        return b.kind == kind && (text.isEmpty() || b.text == text);
    }));
}
// Answers the first match in layout order and does not look at the kind, so it suits texts that
// appear once, or whose first place is the one wanted.
std::optional<LaidOutBox> box(const RenderedDocument& doc, const QString& text) {
    for (const LaidOutBox& b : doc.boxes)
        if (b.text == text) return b;
    return std::nullopt;
}

// The texts, rules and boxes that reach outside `frame` on their page, but for those that
// `outsideAllowed` names (the page numbers under a bill's frame).
std::vector<LaidOutBox> outsideFrame(
    const RenderedDocument& doc, const QRectF& frame,
    const std::function<bool(const QString&)>& outsideAllowed = {}) {
    std::vector<LaidOutBox> out;
    const QRectF room = frame.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const LaidOutBox& b : doc.boxes) {
        if (b.kind == LaidOutBox::Kind::text && outsideAllowed && outsideAllowed(b.text)) continue;
        const QRectF r = b.rect.normalized();  // a rule is a box of no height or width
        // The edges are compared one by one since QRectF::contains answers false for a rectangle
        // without width or height, which would report every rule.
        if (r.left() < room.left() || r.right() > room.right() || r.top() < room.top() ||
            r.bottom() > room.bottom())
            out.push_back(b);
    }
    return out;
}

// Leaves the paper in the build tree for a reviewer to look at.
void keepForReview(const char* name, const QByteArray& bytes) {
    // Without this variable nothing is written, and a file that cannot be opened is passed over,
    // so no test result depends on the copies.
    const QString root = qEnvironmentVariable("ORVANTA_BUILD_DIR");
    if (root.isEmpty()) return;
    QDir().mkpath(root + s("/printed"));
    QFile f(root + s("/printed/") + s(name) + s(".pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Runs a checking tool on the PDF; answers its standard output and its exit code.
struct Tool {
    // pdf is built from dir, so dir must stay declared first: members are initialised in the order
    // of declaration. The directory is removed with the Tool, and with it the PDF and any page
    // image made beside it.
    QTemporaryDir dir;
    QString pdf;
    explicit Tool(const QByteArray& bytes) : pdf(dir.filePath(s("doc.pdf"))) {
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::pair<QString, int> run(const QString& program, QStringList args) const {
        // A program that cannot start or takes over two minutes fails the test under its name, but
        // run() still returns whatever output and exit code there is.
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode()};
    }
    // -layout keeps cells that stand side by side on one line of text, which the row checks need;
    // the final dash sends the text to standard output, where run() reads it.
    QString text() const { return run(s("pdftotext"), {s("-layout"), pdf, s("-")}).first; }
};

// Follows one ordinary bill from the layout to the finished paper: file name, PDF structure, page
// size, texts, tax rows and the QR code as a scanner reads it. The file name takes the type label
// and the last part of the number, so OV/Sales/0012 gives Sale-0012.pdf.
TEST(VoucherPdf, SaleWithinTheState) {
    const VoucherPdfInput in = bill();
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    keepForReview("sale", doc.bytes);
    EXPECT_EQ(VoucherPdfLayout::fileName(in), s("Sale-0012.pdf"));
    const Tool tool(doc.bytes);
    EXPECT_EQ(tool.run(s("qpdf"), {s("--check"), tool.pdf}).second, 0);
    EXPECT_TRUE(tool.run(s("pdfinfo"), {tool.pdf}).first.contains(s("595 x 842 pts (A4)")));
    const QString text = tool.text();
    for (const char* expected :
         {"TAX INVOICE", "Original Copy", "SHREE GANESH & SONS (P) LTD.", "GSTIN: 03AAACS1234A1Z5",
          "Freight:", "Rs. 100.00", "Sub Total:", "Rs. 1100.00", "CGST Total:", "SGST Total:",
          "Rs. 71.00", "Rs. 1242", "Rupees One Thousand Two Hundred Forty Two Only",
          "Bank Details: Punjab Bank, Mall Road", "Payment QR Code", "Authorised Signatory"})
        EXPECT_TRUE(text.contains(s(expected))) << expected;
    EXPECT_FALSE(text.contains(s("IGST")));
    EXPECT_FALSE(text.contains(s("Round Off")));
    EXPECT_TRUE(has(doc, s("For SHREE GANESH & SONS (P) LTD.")));
    // %4 stands twice because CGST and SGST are equal here, and arg() fills both places. For 1001
    // the freight share is 60, so 660 is taxable; the share's tax is 5.40, and 54 + 5.40 is
    // rounded up to 60, with 120 for both.
    const QString hsnRow = s("%1\\s+%2\\s+%3\\s+%4\\s+%4\\s+%5");
    EXPECT_TRUE(text.contains(QRegularExpression(
        hsnRow.arg(s("1001"), s("18%"), s("660\\.00"), s("60\\.00"), s("120\\.00")))));
    EXPECT_TRUE(text.contains(QRegularExpression(
        hsnRow.arg(s("2002"), s("5%"), s("440\\.00"), s("11\\.00"), s("22\\.00")))));
    EXPECT_EQ(text.count(s("TAX INVOICE")), 1);

    // The QR code on the paper pays exactly the bill.
    const QString png = tool.dir.filePath(s("page"));
    // With -singlefile the program adds .png to the given name and no page number, which is why
    // the next call reads png + .png.
    tool.run(s("pdftoppm"), {s("-png"), s("-r"), s("300"), s("-singlefile"), tool.pdf, png});
    const auto [decoded, rc] = tool.run(s("zbarimg"), {s("--raw"), s("-q"), png + s(".png")});
    EXPECT_EQ(rc, 0);
    // The name is percent-encoded, %26 for its ampersand, since a bare one would end the pn field;
    // the amount carries two decimals although the paper shows Rs. 1242.
    EXPECT_EQ(decoded.trimmed(), s("upi://"
                                   "pay?pa=shreeganesh@okbank&pn=Shree%20Ganesh%20%26%20Sons%20(P)%"
                                   "20Ltd.&am=1242.00&cu=INR"));
}

TEST(VoucherPdf, InterStateAndJobWork) {
    RenderedDocument doc = VoucherPdfLayout::render(interStateBill());
    keepForReview("sale-inter-state", doc.bytes);
    EXPECT_TRUE(has(doc, s("IGST Total:")));
    EXPECT_TRUE(has(doc, s("Rs. 141.00")));
    EXPECT_TRUE(has(doc, s("Rs. 1241")));
    EXPECT_TRUE(has(doc, s("IGST Amt")));
    EXPECT_FALSE(has(doc, s("CGST Total:")));
    // The freight splits as before, 60 and 40, but each group has one tax: 108 + 10.80 is 118.80,
    // up to 119, and 20 + 2 stays 22. The 22 shows that a whole rupee is not pushed up.
    const auto groups = VoucherPdfLayout::taxGroups(interStateBill());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::tuple(groups[0].taxable, groups[0].igst, groups[1].taxable, groups[1].igst),
              std::tuple(660.0, 119.0, 440.0, 22.0));

    VoucherPdfInput job = bill();
    job.invoiceType = s("JOB_WORK");
    job.challanNo = s("CH-7");
    job.challanDate = s("18/4/2025");
    doc = VoucherPdfLayout::render(job);
    EXPECT_TRUE(has(doc, s("TAX INVOICE (JOB WORK ONLY)")));
    EXPECT_TRUE(has(doc, s("Challan No. / Date  :  CH-7  /  18/4/2025")));
}

TEST(VoucherPdf, Titles) {
    struct Case {
        const char* type;
        const char* invoiceType;
        const char* gstin;
        const char* title;
    };
    // A sale with a blank GSTIN loses the word TAX, and spaces count as blank. The job work ending
    // belongs to sales: the notes given JOB_WORK keep their plain titles, with or without a GSTIN.
    const Case cases[] = {
        {"SALE", "TRADER", "03AAACS1234A1Z5", "TAX INVOICE"},
        {"SALE", "JOB_WORK", "03AAACS1234A1Z5", "TAX INVOICE (JOB WORK ONLY)"},
        {"SALE", "TRADER", "  ", "INVOICE"},
        {"SALE", "JOB_WORK", "", "INVOICE (JOB WORK ONLY)"},
        {"CREDIT_NOTE", "JOB_WORK", "03AAACS1234A1Z5", "CREDIT NOTE"},
        {"DEBIT_NOTE", "JOB_WORK", "", "DEBIT NOTE"},
        {"PURCHASE", "TRADER", "03AAACS1234A1Z5", "PURCHASE VOUCHER"},
    };
    for (const Case& c : cases) {
        VoucherPdfInput in = bill();
        in.voucherTypeCode = s(c.type);
        in.invoiceType = s(c.invoiceType);
        in.companyGstin = s(c.gstin);
        EXPECT_EQ(VoucherPdfLayout::title(in), s(c.title)) << c.type << c.invoiceType;
    }
    const std::pair<const char*, const char*> labels[] = {{"SALE", "Sale"},
                                                          {"sale", "Sale"},
                                                          {"CREDIT_NOTE", "CreditNote"},
                                                          {"DEBIT_NOTE", "DebitNote"},
                                                          {"PURCHASE", "Purchase"}};
    for (const auto& [code, label] : labels)
        EXPECT_EQ(VoucherPdfLayout::typeLabel(s(code)), s(label));
}

// bill() still carries 71 of CGST and of SGST here, so it is the blank GSTIN, not zero amounts,
// that takes the tax rows and the HSN column off the paper. The PAN is printed, and the sub total
// stays.
TEST(VoucherPdf, UnregisteredCompanyPrintsNoTaxes) {
    VoucherPdfInput in = bill();
    in.companyGstin = s(" ");
    in.companyPan = s("AAACS1234A");
    in.invoiceType = s("JOB_WORK");
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    keepForReview("unregistered-job-work", doc.bytes);
    EXPECT_TRUE(has(doc, s("PAN: AAACS1234A")));
    for (const char* absent : {"HSN/SAC", "CGST Total:", "SGST Total:", "Tax Rate", "Taxable Amt"})
        EXPECT_FALSE(has(doc, s(absent))) << absent;
    EXPECT_TRUE(has(doc, s("Sub Total:")));
}

TEST(VoucherPdf, NotesPrintTheirPartyBlockAndReference) {
    struct Case {
        const char* type;
        const char* block;
        const char* reference;
    };
    // A credit note names the customer and the sale bill, a debit note the supplier and the
    // purchase bill; on both, this block replaces the billed and shipped blocks of a sale.
    const Case cases[] = {
        {"CREDIT_NOTE", "Customer Details :", "Against Sale Bill  :  OV/Sales/0009  /  1/4/2025"},
        {"DEBIT_NOTE",
         "Supplier Details :", "Against Purchase Bill  :  OV/Sales/0009  /  1/4/2025"},
    };
    for (const Case& c : cases) {
        VoucherPdfInput in = bill();
        in.voucherTypeCode = s(c.type);
        in.refDocNo = s("OV/Sales/0009");
        in.refDocDate = s("1/4/2025");
        const RenderedDocument doc = VoucherPdfLayout::render(in);
        keepForReview(c.type, doc.bytes);
        EXPECT_TRUE(has(doc, s(c.block))) << c.type;
        EXPECT_TRUE(has(doc, s(c.reference))) << c.type;
        EXPECT_FALSE(has(doc, s("Billed to :")));
        EXPECT_FALSE(has(doc, s("Shipped to :")));
        // A note given a UPI id and bank details prints neither.
        EXPECT_EQ(count(doc, LaidOutBox::Kind::qr), 0);
        EXPECT_FALSE(has(doc, s("Payment QR Code")));
        for (const QString& t : texts(doc)) EXPECT_FALSE(t.startsWith(s("Bank Details")));
    }
}

TEST(VoucherPdf, AmountsRatesAndRoundOff) {
    VoucherPdfInput in = bill();
    in.items = {item("Gold", "7108", 1, 1000, 0.25, 1.25, 1.25),
                item("Car", "8703", 1, 1000, 40, 200, 200),
                item("Cloth", "5208", 10, 100, 5, 23.75, 23.75)};
    in.items[2].discountAmount = 50;
    in.extraCharges.clear();
    // The sign is printed for both directions, and a round-off of zero prints no row at all, which
    // the null text stands for.
    const std::pair<double, const char*> roundOffs[] = {
        {0.4, "Rs. +0.40"}, {-0.4, "Rs. -0.40"}, {0, nullptr}};
    for (const auto& [roundOff, shown] : roundOffs) {
        in.roundOff = roundOff;
        in.grandTotal = 1234.5;
        const RenderedDocument doc = VoucherPdfLayout::render(in);
        EXPECT_EQ(has(doc, s("Round Off:")), shown != nullptr);
        if (shown) {
            EXPECT_TRUE(has(doc, s(shown))) << shown;
        }
        // 1234.50 is shown in whole rupees with the half going up, and the words follow the same
        // rounded figure.
        EXPECT_TRUE(has(doc, s("Rs. 1235")));
        EXPECT_TRUE(has(doc, s("Rupees One Thousand Two Hundred Thirty Five Only")));
        EXPECT_TRUE(has(doc, s("0.25%")));
        EXPECT_TRUE(has(doc, s("40%")));
        EXPECT_TRUE(has(doc, s("950.00")));  // 10 x 100 less the line's discount of 50
        // Three lines leave a filler of five empty rows.
        for (const LaidOutBox& b : doc.boxes) {
            // Eight rows of 15 points are kept for lines, so three lines leave 5 x 15 = 75. The
            // count after the loop is needed because the loop itself passes when there is no
            // filler.
            if (b.kind == LaidOutBox::Kind::filler && b.text == s("item rows")) {
                EXPECT_DOUBLE_EQ(b.rect.height(), 75);
            }
        }
        EXPECT_EQ(count(doc, LaidOutBox::Kind::filler, s("item rows")), 1);
    }
    // With the charges cleared a group's taxable value is its lines' net amount. Index 2 is Cloth:
    // groups keep the order of the lines and are not sorted by code, as 5208 would then come
    // first.
    const auto groups = VoucherPdfLayout::taxGroups(in);
    EXPECT_EQ(groups[2].taxable, 950);
}

// Every quantity, price and amount prints whole on one line, the columns as wide as the
// document's widest figure: prices of five, seven and nine digits with paise, quantities of
// three digits, on a bill and on a credit note. A bank without its branch leaves no comma.
TEST(VoucherPdf, FiguresPrintWholeOnOneLine) {
    const struct Case {
        const char* type;
        double qty, rate;
        const char* cells;  // quantity, price and amount as the row prints them
    } cases[] = {
        {"SALE", 2, 32500, "2.00 NOS 32500.00 65000.00"},
        {"SALE", 100, 1234567.89, "100.00 NOS 1234567.89 123456789.00"},
        {"SALE", 999, 123456789.55, "999.00 NOS 123456789.55 123333332760.45"},
        {"CREDIT_NOTE", 100, 32500.5, "100.00 NOS 32500.50 3250050.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        VoucherPdfInput in = bill();
        in.voucherTypeCode = s(c.type);
        in.items = {item("Wheat", "1001", c.qty, c.rate, 0, 0, 0)};
        in.extraCharges.clear();
        in.bankDetails = {{s("bank_name"), s("HDFC Bank")},
                          {s("branch"), s("")},
                          {s("account_no"), s("50100123")},
                          {s("ifsc"), s("HDFC0000123")}};
        const RenderedDocument doc = VoucherPdfLayout::render(in);
        // Three of the cases are sales, so the rate is part of the name to keep one paper from
        // overwriting another.
        const QByteArray name =
            QByteArray("figures-") + c.type + '-' + QByteArray::number(c.rate, 'f', 2);
        keepForReview(name.constData(), doc.bytes);
        QString text = Tool(doc.bytes).text();
        // The spaces pdftotext pads its columns with shrink to one, but line breaks stay, so the
        // search below succeeds only if number, name, code and figures stand on the same line. The
        // third amount is 999 x 123456789.55 = 123333332760.45.
        text.replace(QRegularExpression(s("[ \\t]+")), s(" "));
        EXPECT_TRUE(text.contains(s("1 Wheat 1001 ") + s(c.cells))) << text.toStdString();
        if (s(c.type) == s("SALE")) {
            EXPECT_TRUE(
                text.contains(s("Bank Details: HDFC Bank | A/c No: 50100123 IFSC: HDFC0000123")))
                << text.toStdString();
        }
        // This is what an empty branch would leave if its separator were printed anyway.
        EXPECT_FALSE(text.contains(s(", |")));
    }
}

// The freight of 100 goes 75 and 25 by line amounts of 300 and 100. The first group's CGST is 27 +
// 6.75 = 33.75, up to 34; the second's is 9 + 2.25 = 11.25, which becomes 12 and not 11, so this
// is rounding up and not to the nearest.
TEST(VoucherPdf, ChargesSpreadWithTaxRoundedUp) {
    VoucherPdfInput in = bill();
    in.items = {item("A", "1001", 3, 100, 18, 27, 27), item("B", "1002", 1, 100, 18, 9, 9)};
    const auto groups = VoucherPdfLayout::taxGroups(in);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::tuple(groups[0].taxable, groups[0].cgst, groups[0].sgst),
              std::tuple(375.0, 34.0, 34.0));
    EXPECT_EQ(std::tuple(groups[1].taxable, groups[1].cgst, groups[1].sgst),
              std::tuple(125.0, 12.0, 12.0));
    // Eight lines or more: no filler; an item without HSN forms its own group.
    in.items.assign(8, item("C", "", 1, 10, 12, 0.6, 0.6));
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    EXPECT_EQ(count(doc, LaidOutBox::Kind::filler, s("item rows")), 0);
    // The eight lines share a blank code and a rate of 12 %, so they merge.
    EXPECT_EQ(VoucherPdfLayout::taxGroups(in).size(), 1u);
}

// A line's amount is its quantity times its rate as written (3 x 2.675 is 8.03, where the binary
// product is 8.02499…); three groups' shares of a rupee of freight are a third each, rounded to
// 0.33: the first taxed group takes the paisa left, so the column makes the lines and the freight.
TEST(VoucherPdf, TheTaxSummaryMakesTheLinesAndTheCharges) {
    EXPECT_EQ(money::toPaise(VoucherPdfLayout::lineAmount(item("A", "1001", 3, 2.675, 0, 0, 0))),
              803);
    VoucherPdfInput in = bill();
    // Rice has no tax, so the odd paisa skips it though it comes first and lands on Tea: 100.33 +
    // 100.34 + 100.33 = 301.00.
    in.items = {item("Rice", "1006", 1, 100, 0, 0, 0), item("Tea", "0902", 1, 100, 5, 3, 3),
                item("Bolt", "7318", 1, 100, 18, 9, 9)};
    in.extraCharges = {{s("Freight"), 1.0}};
    const auto groups = VoucherPdfLayout::taxGroups(in);
    ASSERT_EQ(groups.size(), 3u);
    std::vector<qint64> taxable;
    for (const VoucherTaxGroup& g : groups) taxable.push_back(money::toPaise(g.taxable));
    EXPECT_EQ(taxable, (std::vector<qint64>{10033, 10034, 10033}));
}

// With every tax total at zero nothing marks the bill as inter-state, and it keeps its CGST and
// SGST texts, with amounts printed as zero.
TEST(VoucherPdf, IgstZeroPrintsCgstAndSgst) {
    VoucherPdfInput in = bill();
    in.items = {item("Salt", "2501", 1, 10, 0, 0, 0)};
    in.extraCharges.clear();
    in.cgstTotal = in.sgstTotal = in.igstTotal = 0;
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    EXPECT_TRUE(has(doc, s("CGST Total:")));
    EXPECT_TRUE(has(doc, s("SGST Amt")));
    EXPECT_TRUE(has(doc, s("Rs. 0.00")));
}

// The payload is nullopt for a malformed id, and for a credit note even with a good one; without a
// payload render() draws no QR code.
TEST(VoucherPdf, UpiPayloadOnlyForWellFormedIdsOnSales) {
    VoucherPdfInput in = bill();
    EXPECT_EQ(VoucherPdfLayout::upiPayload(in), s("upi://"
                                                  "pay?pa=shreeganesh@okbank&pn=Shree%20Ganesh%20%"
                                                  "26%20Sons%20(P)%20Ltd.&am=1242.00&cu=INR"));
    // An ampersand would add a second amount to the link; the others have two @ signs, nothing but
    // spaces, and a space inside. Outer spaces alone do no harm, as bill()'s own id is trimmed.
    for (const char* id : {"x@bank&am=1", "na@me@x", "  ", "a b@bank"}) {
        in.companyUpiId = s(id);
        EXPECT_FALSE(VoucherPdfLayout::upiPayload(in)) << id;
    }
    in.companyUpiId = s("x@bank&am=1");
    EXPECT_EQ(count(VoucherPdfLayout::render(in), LaidOutBox::Kind::qr), 0);
    in = bill();
    in.voucherTypeCode = s("CREDIT_NOTE");
    EXPECT_FALSE(VoucherPdfLayout::upiPayload(in));
}

// No shipping name or address is set, so with the flag off the party's name appears in the billed
// block alone; with it on, the same name fills both blocks, hence the count of 2.
TEST(VoucherPdf, ShippingBlock) {
    VoucherPdfInput in = bill();
    in.shippingSameAsBilling = false;
    RenderedDocument doc = VoucherPdfLayout::render(in);
    EXPECT_TRUE(has(doc, s("Shipped to :")));
    EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s("Sharma Stores")), 1);  // billed only
    in.shippingSameAsBilling = true;
    doc = VoucherPdfLayout::render(in);
    EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s("Sharma Stores")), 2);
}

TEST(VoucherPdf, LongBillContinuesOnFurtherPages) {
    VoucherPdfInput in = bill();
    in.items.clear();
    for (int i = 1; i <= 30; ++i)
        in.items.push_back(item(QStringLiteral("Line item %1").arg(i).toUtf8().constData(), "1001",
                                1, 100, 18, 9, 9));
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    keepForReview("long-bill", doc.bytes);
    ASSERT_GT(doc.pages, 1);
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(count(doc, LaidOutBox::Kind::text, QStringLiteral("Line item %1").arg(i)), 1)
            << i;
    EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s("Description of Goods")), doc.pages);
    for (int p = 1; p <= doc.pages; ++p)
        EXPECT_TRUE(has(doc, QStringLiteral("Page %1 / %2").arg(p).arg(doc.pages))) << p;
    // The totals come after the last line.
    const auto last = box(doc, s("Line item 30"));
    const auto total = box(doc, s("Grand Total:"));
    ASSERT_TRUE(last && total);
    // On a later page the total may stand higher than the last line did, so heights are compared
    // only when both boxes share a page.
    EXPECT_TRUE(total->page > last->page || total->rect.top() > last->rect.bottom());
    const Tool tool(doc.bytes);
    EXPECT_EQ(tool.run(s("qpdf"), {s("--check"), tool.pdf}).second, 0);
    EXPECT_TRUE(tool.text().contains(QStringLiteral("Page 1 / %1").arg(doc.pages)));
}

// Thirty lines of thirty HSN codes: the tax summary is longer than what is left of the page, so
// it splits like the lines, its heading repeated, and stays clear of the footer and the page
// numbers.
TEST(VoucherPdf, LongTaxSummarySplitsAndKeepsClearOfTheFooter) {
    VoucherPdfInput in = bill();
    in.items.clear();
    for (int i = 1; i <= 30; ++i)
        in.items.push_back(item(QStringLiteral("Line item %1").arg(i).toUtf8().constData(),
                                QString::number(5000 + i).toUtf8().constData(), 1, 100, 18, 9, 9));
    // 30 x 100 and the freight of 100 make 3100; 9 % of that is 279, twice, so 3658, whose words
    // are looked for in the PDF below.
    in.subTotal = 3100;
    in.cgstTotal = in.sgstTotal = 279;
    in.grandTotal = 3658;
    const RenderedDocument doc = VoucherPdfLayout::render(in);
    keepForReview("long-tax-summary", doc.bytes);
    ASSERT_GE(doc.pages, 3);
    // The margin is 24 points on each side, and 20 more are taken off the height for the page
    // numbers, so the frame ends at 798 of 842. The numbers sit below it, which is why pageNumber
    // lets them through.
    const QRectF frame(24, 24, 595.0 - 48, 842.0 - 48 - 20);
    const auto pageNumber = [](const QString& t) { return t.startsWith(s("Page ")); };
    for (const LaidOutBox& b : outsideFrame(doc, frame, pageNumber))
        ADD_FAILURE() << "outside the frame on page " << b.page << ": kind " << int(b.kind) << " "
                      << b.text.toStdString() << " at " << b.rect.top() << "-" << b.rect.bottom();
    // Each code once in the lines and once in the summary; the summary's heading on every page
    // it reaches, the footer once on the last page, and every summary row above the footer.
    const auto footer = box(doc, s("Terms & Conditions:"));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->page, doc.pages);
    std::set<int> summaryPages;
    for (int i = 1; i <= 30; ++i) {
        const QString code = QString::number(5000 + i);
        std::vector<LaidOutBox> found;
        for (const LaidOutBox& b : doc.boxes)
            if (b.kind == LaidOutBox::Kind::text && b.text == code) found.push_back(b);
        ASSERT_EQ(found.size(), 2u) << code.toStdString();
        // This counts on the boxes being listed in drawing order, the line's code before the
        // summary's; the assertion above makes the index valid.
        const LaidOutBox& row = found[1];
        summaryPages.insert(row.page);
        if (row.page == footer->page) {
            EXPECT_LT(row.rect.bottom(), footer->rect.top()) << code.toStdString();
        }
    }
    // More than one page shows the split took place; without this check the heading count below
    // would also hold with nothing repeated.
    EXPECT_GT(summaryPages.size(), 1u);
    EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s("Tax Rate")), int(summaryPages.size()));
    for (const char* once : {"Authorised Signatory", "Payment QR Code", "Grand Total:"})
        EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s(once)), 1) << once;
    EXPECT_EQ(count(doc, LaidOutBox::Kind::qr), 1);
    for (int p = 1; p <= doc.pages; ++p) {
        const QString number = QStringLiteral("Page %1 / %2").arg(p).arg(doc.pages);
        EXPECT_EQ(count(doc, LaidOutBox::Kind::text, number), 1) << p;
    }

    const Tool tool(doc.bytes);
    EXPECT_EQ(tool.run(s("qpdf"), {s("--check"), tool.pdf}).second, 0);
    const QString text = tool.text();
    for (int i = 1; i <= 30; ++i) {
        // The word boundaries keep Line item 1 from matching in Line item 10, and a code from
        // matching inside a longer run of digits.
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(5000 + i))), 2) << i;
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Line item %1\\b").arg(i))), 1) << i;
    }
    EXPECT_EQ(text.count(s("Rupees Three Thousand Six Hundred Fifty Eight Only")), 1);
    EXPECT_EQ(text.count(s("Authorised Signatory")), 1);
}

TEST(VoucherPdf, IndianNamesEmbedTheirFaces) {
    VoucherPdfInput in = bill();
    in.partyName = s("श्री गुरु कृपा ट्रेडर्स");
    in.items[0].itemName = s("ਕਣਕ");
    const QByteArray bytes = VoucherPdfLayout::render(in).bytes;
    keepForReview("indian-names", bytes);
    const Tool tool(bytes);
    const QString fonts = tool.run(s("pdffonts"), {tool.pdf}).first;
    EXPECT_TRUE(fonts.contains(s("NotoSansDevanagari"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(s("NotoSansGurmukhi"))) << fonts.toStdString();
    // The first two lines of pdffonts are its heading and a row of dashes, and the text ends in a
    // line break that leaves an empty last piece; neither is a font.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(s(" yes "))) << line.toStdString();
        }
    }
}

// One record holds a value in each field checked here, so whatever is missing from the result was
// dropped for the voucher type. An empty type and one in small letters are both taken as SALE.
TEST(InvoiceDispatch, EachTypeKeepsItsValues) {
    InvoicePrintRecord r;
    r.companyName = s("Shree Ganesh");
    r.companyBrandOf = s("Ganesh Foods");
    r.companyUpiId = s("sg@bank");
    r.companyBankDetails = {{s("bank_name"), s("Punjab Bank")}};
    r.invoiceNo = s("N/5");
    r.invoiceType = s("TRADER");
    r.challanNo = s("C1");
    r.challanDate = s("1/4/2025");
    r.ewayBillNo = s("E1");
    r.ewayBillDate = s("2/4/2025");
    r.shippingSameAsBilling = false;
    r.shippingName = s("Depot");
    r.refDocLabel = s("Against Bill");
    r.refDocNo = s("R1");
    r.refDocDate = s("3/4/2025");
    r.placeOfSupply = s("Punjab");
    r.roundOff = 0.4;
    r.extraCharges = {{s("ACC_FREIGHT"), s("Freight"), 100}};
    // The flags say which groups of values get through. The sale flag covers several at once:
    // other types get JOB_WORK as the invoice type, lose the challan, and are marked as shipped to
    // the billing address with no shipping name.
    struct Case {
        const char* voucherType;
        const char* code;
        bool bank, upi, brand, sale, reference, eway;
    };
    const Case cases[] = {
        {"SALE", "SALE", true, true, true, true, false, true},
        {"sale", "SALE", true, true, true, true, false, true},
        {"", "SALE", true, true, true, true, false, true},
        {"PURCHASE", "PURCHASE", false, false, false, false, false, false},
        {"CREDIT_NOTE", "CREDIT_NOTE", false, false, true, false, true, false},
        {"DEBIT_NOTE", "DEBIT_NOTE", false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        r.voucherType = s(c.voucherType);
        const VoucherPdfInput in = InvoicePdfGenerator::dispatch(r);
        SCOPED_TRACE(c.voucherType);
        EXPECT_EQ(in.voucherTypeCode, s(c.code));
        EXPECT_EQ(!in.bankDetails.isEmpty(), c.bank);
        EXPECT_EQ(!in.companyUpiId.isEmpty(), c.upi);
        EXPECT_EQ(!in.companyBrandOf.isEmpty(), c.brand);
        EXPECT_EQ(in.invoiceType, c.sale ? s("TRADER") : s("JOB_WORK"));
        EXPECT_EQ(!in.challanNo.isEmpty(), c.sale);
        EXPECT_EQ(in.shippingSameAsBilling, !c.sale);
        EXPECT_EQ(in.shippingName.isEmpty(), !c.sale);
        EXPECT_EQ(in.refDocNo.has_value(), c.reference);
        EXPECT_EQ(in.refDocLabel.has_value(), c.reference);
        EXPECT_EQ(!in.ewayBillNo.isEmpty(), c.eway);
        // The common values go through unchanged.
        EXPECT_EQ(in.voucherNo, s("N/5"));
        EXPECT_EQ(in.placeOfSupply, s("Punjab"));
        EXPECT_EQ(in.roundOff, 0.4);
        ASSERT_EQ(in.extraCharges.size(), 1u);
        EXPECT_EQ(in.extraCharges[0].description, s("Freight"));
    }
}

// Takes a voucher through dispatch, rendering, the print channel and the saved copy. The downloads
// folder is set without an object and outlasts the test, so the last line replaces the path before
// the temporary directory goes.
TEST(InvoiceDispatch, PrintsAndKeepsTheCopy) {
    QTemporaryDir downloads;
    DocumentSaver::setDownloadsFolder(downloads.path());
    test::FakeChannels channels;
    channels.fake("print", [](const std::string&, const Json&) { return Json(true); });
    InvoicePrintRecord r;
    r.voucherType = s("DEBIT_NOTE");
    r.invoiceNo = s("DN/0004");
    r.companyName = s("Shree Ganesh");
    QCoro::waitFor(InvoicePdfGenerator::print(r));
    ASSERT_EQ(channels.calls().size(), 1u);
    EXPECT_EQ(channels.calls()[0].args["name"], "DebitNote-0004.pdf");
    // The channel carries JSON, so the PDF travels as base64 text and is decoded before its first
    // bytes are looked at.
    const QByteArray sent = QByteArray::fromBase64(
        QByteArray::fromStdString(channels.calls()[0].args["bytes"].get<std::string>()));
    EXPECT_TRUE(sent.startsWith("%PDF-"));
    EXPECT_TRUE(QFile::exists(downloads.filePath(s("Orvanta/DebitNote-0004.pdf"))));
    DocumentSaver::setDownloadsFolder(QString());
}

// partyGstin is left unset, and the address has a line of spaces only. A bill row is a map from
// column name to value, and its amount is a number here; the last test swaps it for text.
PaymentAdviceInput advice() {
    PaymentAdviceInput in;
    in.companyName = s("Shree Ganesh & Sons");
    in.companyAddress = s("12 Mall Road\n  \nLudhiana");
    in.companyGstin = s("03AAACS1234A1Z5");
    in.date = s("20/4/2025");
    in.adviceNo = s("PAY/000123");
    in.amount = 1500.50;
    in.instrumentType = s("CHQ");
    in.instrumentNo = s("000123");
    in.bankName = s("HDFC Bank");
    in.paperSize = s("A4");
    in.partyName = s("Sharma Stores");
    in.partyAddress = s("5 Clock Tower");
    in.billRows = {{{s("ref_no"), s("S/9")},
                    {s("ref_date"), s("1/4/2025")},
                    {s("amount"), 1500.5},
                    {s("dr_cr"), s("Cr")}}};
    return in;
}

// The amount prints with its paise, but the words round it: 1500.50 becomes One Thousand Five
// Hundred One. The party's GSTIN label prints even with no value after it.
TEST(PaymentAdvice, PageAndTexts) {
    PaymentAdviceInput in = advice();
    RenderedDocument doc = PaymentAdvicePdf::render(in);
    keepForReview("advice-a4", doc.bytes);
    EXPECT_TRUE(has(doc, s("Amount (Rs.)  :  1500.50")));
    EXPECT_TRUE(has(doc, s("Rupees One Thousand Five Hundred One Only")));
    EXPECT_TRUE(has(doc, s("Inst. No.  :  000123/HDFC Bank")));
    EXPECT_TRUE(has(doc, s("1500.50 Cr")));
    EXPECT_TRUE(has(doc, s("Party GSTIN / UIN  :  ")));
    EXPECT_EQ(box(doc, s("SHREE GANESH & SONS"))->pointSize, 18);
    EXPECT_EQ(PaymentAdvicePdf::fileName(in.adviceNo), s("Payment-000123.pdf"));
    EXPECT_EQ(PaymentAdvicePdf::fileName(s("ADV")), s("Payment-ADV.pdf"));
    Tool a4(doc.bytes);
    EXPECT_TRUE(a4.run(s("pdfinfo"), {a4.pdf}).first.contains(s("595 x 842 pts")));

    // The paper size is trimmed and may be in small letters. A blank bank name takes the slash
    // away with it, and without bill rows the table heading is not printed either.
    in.paperSize = s(" a5 ");
    in.bankName = s("   ");
    in.billRows.clear();
    doc = PaymentAdvicePdf::render(in);
    keepForReview("advice-a5", doc.bytes);
    EXPECT_EQ(box(doc, s("SHREE GANESH & SONS"))->pointSize, 13);
    EXPECT_TRUE(has(doc, s("Inst. No.  :  000123")));
    EXPECT_FALSE(has(doc, s("Ref No.")));
    const Tool a5(doc.bytes);
    EXPECT_EQ(a5.run(s("qpdf"), {s("--check"), a5.pdf}).second, 0);
    EXPECT_TRUE(a5.run(s("pdfinfo"), {a5.pdf}).first.contains(s("420 x 595 pts")));
    // Words and signature sit in the page's lowest 130 points.
    for (const char* bottom : {"Rupees One Thousand Five Hundred One Only", "Authorised Signatory"})
        EXPECT_GT(box(doc, s(bottom))->rect.top(), 595 - 130) << bottom;
}

// More bills than a page holds (31 on A4 or 16 on A5 used to run off it): the table continues on
// further pages in the frame, heading repeated; the words and the signature close the last page.
TEST(PaymentAdvice, ManyBillsContinueOnFurtherPages) {
    struct Case {
        const char* paper;
        int rows;
        QSizeF page;
    };
    const Case cases[] = {{"A4", 60, {595, 842}},
                          {"A4", 31, {595, 842}},
                          {"A5", 16, {420, 595}},
                          {"A5", 60, {420, 595}}};
    // Three digits with leading zeros keep one bill number from being found inside another, as
    // BILL-1 would be in BILL-10; the counts of 1 below depend on it.
    const auto billNo = [](int i) {
        return QStringLiteral("BILL-%1").arg(i, 3, 10, QLatin1Char('0'));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " " + std::to_string(c.rows));
        PaymentAdviceInput in = advice();
        in.paperSize = s(c.paper);
        in.billRows.clear();
        for (int i = 1; i <= c.rows; ++i)
            in.billRows.push_back({{s("ref_no"), billNo(i)},
                                   {s("ref_date"), s("1/4/2025")},
                                   {s("amount"), 25.0},
                                   {s("dr_cr"), s("Cr")}});
        in.amount = 25.0 * c.rows;
        const RenderedDocument doc = PaymentAdvicePdf::render(in);
        if (c.rows == 60)
            keepForReview(c.page.width() < 500 ? "advice-a5-60-bills" : "advice-a4-60-bills",
                          doc.bytes);
        ASSERT_GT(doc.pages, 1);
        // Unlike the long bill, no band for page numbers is taken off and no text is let through
        // outside the 24-point margin.
        const QRectF frame(24, 24, c.page.width() - 48, c.page.height() - 48);
        for (const LaidOutBox& b : outsideFrame(doc, frame))
            ADD_FAILURE() << "outside the frame on page " << b.page << ": kind " << int(b.kind)
                          << " " << b.text.toStdString() << " at " << b.rect.top() << "-"
                          << b.rect.bottom();
        EXPECT_EQ(count(doc, LaidOutBox::Kind::frame), doc.pages);
        EXPECT_EQ(count(doc, LaidOutBox::Kind::text, s("Ref No.")), doc.pages);
        for (int i = 1; i <= c.rows; ++i)
            EXPECT_EQ(count(doc, LaidOutBox::Kind::text, billNo(i)), 1) << i;
        const QString words = PdfCommon::rupeesInWords(in.amount);
        for (const QString& tail : {words, s("Authorised Signatory")}) {
            const auto b = box(doc, tail);
            ASSERT_TRUE(b) << tail.toStdString();
            EXPECT_EQ(b->page, doc.pages);
            EXPECT_EQ(count(doc, LaidOutBox::Kind::text, tail), 1);
        }
        // The last bill is on the last page, above the words.
        const auto last = box(doc, billNo(c.rows));
        // So the last page never holds only the words and the signature: at least one bill goes
        // with them.
        EXPECT_EQ(last->page, doc.pages);
        EXPECT_LT(last->rect.bottom(), box(doc, words)->rect.top());

        const Tool tool(doc.bytes);
        EXPECT_EQ(tool.run(s("qpdf"), {s("--check"), tool.pdf}).second, 0);
        const QString text = tool.text();
        for (int i = 1; i <= c.rows; ++i) EXPECT_EQ(text.count(billNo(i)), 1) << i;
        EXPECT_EQ(text.count(words), 1);
        EXPECT_EQ(text.count(s("Authorised Signatory")), 1);
        EXPECT_EQ(text.count(QStringLiteral("For SHREE GANESH & SONS")), 1);
    }
}

// The amount is refused before anything leaves the program: the print channel gets no call, and
// not even the Orvanta folder is made. errorOf turns the DataError into its message inside the
// awaited task, so waitFor has a task that ends normally.
TEST(PaymentAdvice, BadBillAmountPrintsAndKeepsNothing) {
    QTemporaryDir downloads;
    DocumentSaver::setDownloadsFolder(downloads.path());
    test::FakeChannels channels;
    channels.fake("print", [](const std::string&, const Json&) { return Json(true); });
    PaymentAdviceInput in = advice();
    in.billRows[0][s("amount")] = s("abc");
    EXPECT_TRUE(QCoro::waitFor(test::errorOf(PaymentAdvicePdf::generateAndPrint(in))));
    EXPECT_TRUE(channels.calls().empty());
    EXPECT_FALSE(QFile::exists(downloads.filePath(s("Orvanta"))));
    DocumentSaver::setDownloadsFolder(QString());
}

}  // namespace
