/*
 * Draws a payment advice from top to bottom with a running y, in points, that each block advances
 * by the height it drew. The bill amounts are read and checked before the canvas exists, so a bad
 * one stops the work with nothing drawn. The height of the closing words and signature is worked
 * out before the bill table, because the last row must leave room for them. Printing goes through
 * a coroutine that renders first and then passes the finished bytes to the print-and-save step.
 */
#include "documents/payment_advice_pdf.h"

#include <QtCore/QMetaType>

#include <algorithm>
#include <cmath>
#include <memory>

#include "documents/pdf_common.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"

namespace orvanta {
namespace {

// Both are in points. The frame stands 24 in from the page edge and the content another 10 in, so
// on an A4 page 595 wide the frame is 547 and the content 527.
constexpr double kMargin = 24;
constexpr double kPadding = 10;

// Rounding comes first, through the money helper, so its rule decides the last digit and the
// formatting only pads: 12.5 gives "12.50".
QString two(double v) {
    return QString::number(money::round(v, 2), 'f', 2);
}

// Takes a number only from a variant that holds one. QVariant would also turn the text "12" into
// 12, so the type is tested first; for other types ok stays false and the throw below follows. NaN
// and infinity are refused as well.
double billAmount(const QVariant& value) {
    bool ok = false;
    double amount = 0;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
        type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float) {
        amount = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(amount))
        throw DataError(QStringLiteral("Bill amount is not a number: ") + value.toString());
    return amount;
}

}  // namespace

QString PaymentAdvicePdf::fileName(const QString& adviceNo) {
    return DocumentSaver::buildFileName(QStringLiteral("pdf"), adviceNo, QStringLiteral("Payment"));
}

RenderedDocument PaymentAdvicePdf::render(const PaymentAdviceInput& in) {
    // Every bill amount is checked before anything is drawn.
    std::vector<double> amounts;
    // Keeps the order of billRows, since the table loop below reads amounts[i] for row i.
    for (const QVariantMap& row : in.billRows)
        amounts.push_back(billAmount(row.value(QStringLiteral("amount"))));

    const PageFormat format = PdfCommon::resolvePageFormat(in.paperSize);
    PdfCanvas canvas(format.pageSize, QStringLiteral("PAYMENT ADVICE"));
    const QRectF frame(kMargin, kMargin, canvas.pageWidth() - 2 * kMargin,
                       canvas.pageHeight() - 2 * kMargin);
    canvas.frame(frame, 1.2, PdfCommon::kAccent);
    const double x0 = frame.left() + kPadding;
    const double width = frame.width() - 2 * kPadding;
    const double bottom = frame.bottom() - kPadding;
    double y = frame.top() + kPadding;
    // Draws a text in a box exactly as high as its wrapped lines and returns that height, so a
    // caller can place the next item with y += put(...).
    const auto put = [&](double x, double ty, double w, const QString& text, const PdfTextStyle& style,
                         Qt::Alignment align = Qt::AlignLeft) {
        const double h = canvas.textHeight(text, style, w);
        canvas.text(QRectF(x, ty, w, h), text, style, align | Qt::AlignTop);
        return h;
    };

    y += put(x0, y, width, QStringLiteral("PAYMENT ADVICE"), PdfTextStyle{13, true, false, true},
             Qt::AlignHCenter);
    y += 6;
    // Letterhead.
    const std::optional<PdfCommon::PrintImage> logo =
        PdfCommon::logoForBox(in.logoPath, QSizeF(55, 55));
    double lx = x0;
    double lw = width;
    // The text column starts 65 further right (55 for the logo, 10 for the gap) and loses 130, the
    // same on both sides, so the company name stays centred on the page and not on the space
    // beside the logo.
    if (logo) {
        canvas.image(QRectF(x0, y, 55, 55), logo->image, logo->shape);
        lx += 65;
        lw -= 130;
    }
    double ly = y;
    ly += put(lx, ly, lw, in.companyName.toUpper(),
              PdfTextStyle{format.isA5() ? 13.0 : 18.0, true, false, false, PdfCommon::kAccent},
              Qt::AlignHCenter);
    ly += 2;
    for (const QString& line : in.companyAddress.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) ly += put(lx, ly, lw, line, PdfTextStyle{9}, Qt::AlignHCenter);
    // One tax number is printed: the PAN appears only where the GSTIN is blank.
    if (!in.companyGstin.trimmed().isEmpty())
        ly += put(lx, ly, lw, QStringLiteral("GSTIN : ") + in.companyGstin, PdfTextStyle{9, true},
                  Qt::AlignHCenter);
    else if (!in.companyPan.trimmed().isEmpty())
        ly += put(lx, ly, lw, QStringLiteral("PAN : ") + in.companyPan, PdfTextStyle{9, true},
                  Qt::AlignHCenter);
    QStringList contact;
    if (!in.companyPhone.isEmpty()) contact << QStringLiteral("Tel.: ") + in.companyPhone;
    if (!in.companyEmail.isEmpty()) contact << QStringLiteral("email: ") + in.companyEmail;
    if (!contact.isEmpty())
        ly += put(lx, ly, lw, contact.join(QStringLiteral(", ")), PdfTextStyle{8}, Qt::AlignHCenter);
    // A letterhead shorter than the logo must not pull the rule below it up through the image.
    y = std::max(ly, logo ? y + 55 : y);
    y += 6;
    canvas.line({x0, y}, {x0 + width, y}, 1, PdfCommon::kAccent);
    y += 1;
    // Advice number and date.
    const double half = width / 2;
    const double h1 =
        put(x0, y, half, QStringLiteral("Advice No.  :  ") + in.adviceNo, PdfTextStyle{9, true});
    const double h2 = put(x0 + half, y, half, QStringLiteral("Dated  :  ") + in.date, PdfTextStyle{9});
    y += std::max(h1, h2) + 8;
    canvas.line({x0, y}, {x0 + width, y}, 0.5, PdfCommon::kAccent);
    y += 4;
    // Party and instrument.
    const double part = (width - 10) / 9;
    double py = y;
    py += put(x0, py, part * 5, QStringLiteral("Party  :  ") + in.partyName, PdfTextStyle{10, true});
    // The gap of 2 counts twice on purpose: once to place the text, once to move py past it. The
    // lines of the right column work the same way.
    py += 2 + put(x0, py + 2, part * 5, in.partyAddress, PdfTextStyle{9});
    const double rx = x0 + part * 5 + 10;
    const double rw = part * 4;
    double ry = y;
    ry += put(rx, ry, rw, QStringLiteral("Party GSTIN / UIN  :  ") + in.partyGstin, PdfTextStyle{9});
    ry += 6 + put(rx, ry + 6, rw, QStringLiteral("Amount (Rs.)  :  ") + two(in.amount),
                  PdfTextStyle{9, true});
    ry += 3 +
          put(rx, ry + 3, rw, QStringLiteral("Inst. Type  :  ") + in.instrumentType, PdfTextStyle{9});
    QString instrument = QStringLiteral("Inst. No.  :  ") + in.instrumentNo;
    if (!in.bankName.trimmed().isEmpty()) instrument += QLatin1Char('/') + in.bankName;
    ry += 3 + put(rx, ry + 3, rw, instrument, PdfTextStyle{9});
    // The two columns grow separately; the table starts below the longer one.
    y = std::max(py, ry) + 12;
    // Words and signature sit at the bottom of the frame of the last page.
    const PdfTextStyle words{9, true};
    const QString wordsText = PdfCommon::rupeesInWords(in.amount);
    const QString forLine = QStringLiteral("For ") + in.companyName.toUpper();
    // These heights, with the gaps of 16 and 24, mirror the drawing steps at the end of the
    // method. A change to a text, style or gap there has to be made here too, or the closing part
    // no longer ends at the bottom of the frame.
    const double wordsH = canvas.textHeight(wordsText, words, width);
    const double signH =
        canvas.textHeight(forLine, PdfTextStyle{9, true}, width) + 24 +
        canvas.textHeight(QStringLiteral("Authorised Signatory"), PdfTextStyle{8}, width);
    const double tail = wordsH + 16 + signH;
    // The bills settled. Rows that do not fit go on to further pages in the same frame, the
    // heading repeated; the last row stays with the words and the signature.
    if (!in.billRows.empty()) {
        // Columns of three, two and two sevenths of the width; heading and rows share them.
        const double unit = width / 7;
        const PdfTextStyle head{9, true};
        // Returns the y just under its rule, where the first row of that page begins.
        const auto heading = [&](double ty) {
            const double hh = put(x0, ty, unit * 3, QStringLiteral("Ref No."), head);
            put(x0 + unit * 3, ty, unit * 2, QStringLiteral("Ref Date"), head);
            put(x0 + unit * 5, ty, unit * 2, QStringLiteral("Amount"), head, Qt::AlignRight);
            ty += hh;
            canvas.line({x0, ty}, {x0 + width, ty}, 0.7, PdfCommon::kAccent);
            return ty;
        };
        y = heading(y);
        // Counts the rows since the last heading. A break needs at least one, so a page is not
        // left with a heading and no row under it, even when a row is very tall.
        int rowsOnPage = 0;
        for (size_t i = 0; i < in.billRows.size(); ++i) {
            const QVariantMap& row = in.billRows[i];
            const QString refNo = row.value(QStringLiteral("ref_no")).toString();
            const QString refDate = row.value(QStringLiteral("ref_date")).toString();
            const QString amount =
                two(amounts[i]) + QLatin1Char(' ') + row.value(QStringLiteral("dr_cr")).toString();
            // The tallest of the three cells sets the row height, as each may wrap on its own.
            const double rh = std::max({canvas.textHeight(refNo, PdfTextStyle{9}, unit * 3),
                                        canvas.textHeight(refDate, PdfTextStyle{9}, unit * 2),
                                        canvas.textHeight(amount, PdfTextStyle{9}, unit * 2)});
            const bool last = i + 1 == in.billRows.size();
            // The last row also asks for the gap of 10 after the table and the closing part. With
            // rh 12 and tail 70, an ordinary row needs 16 and the last one 96, so it moves to a
            // new page together with the words and signature.
            const double need = 2 + rh + 2 + (last ? 10 + tail : 0);
            if (rowsOnPage > 0 && y + need > bottom) {
                // A new page starts blank: the frame is drawn again, but the letterhead and party
                // details are not.
                canvas.newPage();
                canvas.frame(frame, 1.2, PdfCommon::kAccent);
                y = heading(frame.top() + kPadding);
                rowsOnPage = 0;
            }
            y += 2;
            put(x0, y, unit * 3, refNo, PdfTextStyle{9});
            put(x0 + unit * 3, y, unit * 2, refDate, PdfTextStyle{9});
            put(x0 + unit * 5, y, unit * 2, amount, PdfTextStyle{9}, Qt::AlignRight);
            y += rh + 2;
            ++rowsOnPage;
        }
        y += 10;
    }
    // Pushes the closing part down to the bottom of the frame; where the content already reaches
    // lower, it follows straight on at y.
    const double tailTop = std::max(y, bottom - tail);
    if (tailTop > y)
        canvas.filler(QRectF(x0, y, width, tailTop - y), QStringLiteral("rest of frame"));
    y = tailTop;
    y += put(x0, y, width, wordsText, words) + 16;
    y += put(x0, y, width, forLine, PdfTextStyle{9, true}, Qt::AlignRight) + 24;
    put(x0, y, width, QStringLiteral("Authorised Signatory"), PdfTextStyle{8}, Qt::AlignRight);

    // finish() ends the painting, so it comes after the last drawing call.
    RenderedDocument out;
    out.pages = canvas.page();
    out.bytes = canvas.finish();
    out.boxes = canvas.boxes();
    return out;
}

namespace {
// The shared pointer is copied into the coroutine's frame, which keeps the input alive while the
// print step is suspended.
QCoro::Task<> printAdvice(std::shared_ptr<const PaymentAdviceInput> in) {
    const QByteArray bytes =
        PaymentAdvicePdf::render(*in).bytes;  // raises before anything is printed or kept
    // The call's arguments are named locals: GCC 12 destroys a closure made inside the co_await
    // expression twice, which freed the document's bytes while the print step still read them.
    QString fileName = PaymentAdvicePdf::fileName(in->adviceNo);
    const PageFormat format = PdfCommon::resolvePageFormat(in->paperSize);
    // Captures the bytes by value, so the callback doesn't depend on this function's local;
    // QByteArray shares its data, which makes the copy cheap.
    PdfCommon::Render render = [bytes] { return bytes; };
    QCoro::Task<> printed = PdfCommon::printAndSave(std::move(fileName), format, std::move(render));
    co_await std::move(printed);
}
}  // namespace

// Not a coroutine itself: it moves the input into shared ownership and returns the task of
// printAdvice.
QCoro::Task<> PaymentAdvicePdf::generateAndPrint(PaymentAdviceInput in) {
    return printAdvice(std::make_shared<const PaymentAdviceInput>(std::move(in)));
}

}  // namespace orvanta
