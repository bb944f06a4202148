/*
 * Turns a cheque format and its data into a one-page PDF and sends that to a printer. build()
 * looks up the fields in the format, writes the amount in figures and words, measures the texts
 * that must not be cut, and only then opens the canvas and draws in cheque coordinates under one
 * page transform. Field geometry stays in millimetres until it meets the canvas, which works in
 * points. print() builds first, then talks to the platform's print channel, trying the format's
 * own printer before the dialog.
 */
#include "documents/cheque_pdf.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cmath>

#include "language/app_strings.h"
#include "platform/message_channel.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_common.h"

namespace orvanta {
namespace {

// About 2.835 points to the millimetre, so a 10 mm margin becomes about 28.35 points on the page.
constexpr double kMm = ChequePdf::kPointsPerMm;
// The canvas measures at 1200 device units per inch; so do we, so that fits agree with print.
constexpr double kUnitsPerPoint = 1200.0 / 72.0;
const QColor kBoxGrey(117, 117, 117);

// Measuring and drawing share this style: textWidthMm() takes its font from here too, so a change
// of size or weight moves the fit check and the print together.
PdfTextStyle styleOf(const ChequeField& f, bool underline = false) {
    PdfTextStyle st;
    st.size = f.fontSize;
    st.bold = f.bold;
    st.underline = underline;
    st.singleLine = true;
    return st;
}

// Only "C" and "R" are looked for, so an empty or unknown code sets the text left.
Qt::Alignment alignOf(const ChequeField& f) {
    Qt::Alignment h = Qt::AlignLeft;
    if (f.align == QLatin1String("C")) h = Qt::AlignHCenter;
    if (f.align == QLatin1String("R")) h = Qt::AlignRight;
    return h | Qt::AlignVCenter;
}

QRectF boxOf(const ChequeField& f) {
    return QRectF(f.left * kMm, f.top * kMm, f.width * kMm, f.height * kMm);
}

// 5 April 2025 gives "05042025", one character for each of the eight cells in build(). An invalid
// date gives an empty string, and then no digit is drawn.
QString dateDigits(const QDate& d) {
    return d.toString(QStringLiteral("ddMMyyyy"));
}

}  // namespace

ChequePrintData ChequePrintData::sample(const QString& firmName) {
    return ChequePrintData{QStringLiteral("SAMPLE PAYEE NAME"), QDate::currentDate(), 117490, true,
                           firmName};
}

QString ChequePdf::formatAmount(double amount) {
    return money::formatIndian(amount, 2);
}

// Works on whole paise so that rupees and paise split exactly: 117490.50 is 11749050 paise, of
// which / 100 gives 117490 and % 100 gives 50. The sign is taken off first and written as a word,
// since the division and remainder are meant for a positive number.
QString ChequePdf::amountInWords(double amount) {
    const qint64 paise = money::toPaise(amount);
    const qint64 magnitude = paise < 0 ? -paise : paise;
    QString words = PdfCommon::numberToWords(magnitude / 100);
    if (paise < 0) words = QStringLiteral("Minus ") + words;
    const qint64 rest = magnitude % 100;
    if (rest == 0) return words + QStringLiteral(" Only");
    return words + QStringLiteral(" and Paise ") + PdfCommon::numberToWords(rest) +
           QStringLiteral(" Only");
}

double ChequePdf::textWidthMm(const QString& text, const ChequeField& field) {
    QFont font = PdfCanvas::font(styleOf(field));
    // QFont takes whole pixels and no size below 1. At 10 points the 166.67 units become 167, and
    // the advance is then multiplied by 166.67 / 167 to undo the rounding.
    font.setPixelSize(std::max(1, int(std::lround(field.fontSize * kUnitsPerPoint))));
    const QFontMetricsF metrics(font);
    // Scaled back by the same factor the pixel size was rounded to.
    const double units = metrics.horizontalAdvance(text) * (field.fontSize * kUnitsPerPoint) /
                         double(font.pixelSize());
    return units / kUnitsPerPoint / kMm;
}

ChequePdf::WordLines ChequePdf::splitWords(const QString& text, const ChequeField& line1) {
    const double points = line1.width * kMm;
    const int capacity = std::clamp(int(std::floor(points / (0.55 * line1.fontSize))), 8, 400);
    // A text that fits whole, an empty one included, comes back untouched; only a split text has
    // its runs of blanks reduced to one.
    if (text.size() <= capacity && textWidthMm(text, line1) <= line1.width) return {text, {}};
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString first;
    qsizetype i = 0;
    for (; i < words.size(); ++i) {
        const QString next = first.isEmpty() ? words[i] : first + QLatin1Char(' ') + words[i];
        // Both limits are tested with the next word already joined on, so first holds the last
        // text that passed. When the very first word fails, first stays empty and every word goes
        // to the second line.
        if (next.size() > capacity || textWidthMm(next, line1) > line1.width) break;
        first = next;
    }
    return {first, words.mid(i).join(QLatin1Char(' '))};
}

RenderedDocument ChequePdf::build(const ChequeFormat& format, const ChequePrintData& data,
                                  bool testPrint) {
    // A field the format does not hold falls back to the default preset, so a format saved with
    // fewer items still prints. The field is returned as a copy.
    const auto field = [&](ChequeFieldId id) {
        const auto it = format.fields.find(id);
        return it != format.fields.end() ? it->second : ChequePresets::fieldsFor({}).at(id);
    };
    const ChequeField line1 = field(ChequeFieldId::words1);
    const WordLines words = splitWords(amountInWords(data.amount), line1);
    const QString figures = QStringLiteral("**") + formatAmount(data.amount) + QStringLiteral("**");
    const QString firm =
        data.firmName.isEmpty() ? QString() : QStringLiteral("For ") + data.firmName;

    // A cut payee, amount or words line costs a leaf: refuse before anything goes out.
    const std::pair<ChequeFieldId, QString> measured[] = {{ChequeFieldId::payee, data.payeeName},
                                                          {ChequeFieldId::words1, words.first},
                                                          {ChequeFieldId::words2, words.second},
                                                          {ChequeFieldId::amount, figures}};
    // Hidden fields and empty texts are not measured, as they print nothing. The date, the
    // crossing and the firm line are left out of this check: the date goes digit by digit into
    // cells, the crossing may wrap, and the firm line is handled next.
    for (const auto& [id, text] : measured) {
        const ChequeField f = field(id);
        if (!f.visible || text.isEmpty()) continue;
        if (textWidthMm(text, f) > f.width)
            throw DataError(AppStrings::template_(
                QStringLiteral("chq_item_does_not_fit_template"),
                {{QStringLiteral("item"), AppStrings::of(ChequeFieldIds::labelKey(id))}}));
    }
    // A firm line that is too wide is only logged, and the cheque is still made.
    const ChequeField firmField = field(ChequeFieldId::forFirm);
    if (firmField.visible && !firm.isEmpty() && textWidthMm(firm, firmField) > firmField.width)
        qDebug().noquote() << QStringLiteral("Cheque PDF: the firm line is cut at its box: ") +
                                  firm;

    PdfCanvas canvas(QPageSize(QPageSize::A4), QStringLiteral("Cheque"));
    const double w = format.chequeWidth * kMm, h = format.chequeHeight * kMm;
    const double left = format.leftMargin * kMm, top = format.topMargin * kMm;
    // Portrait: shifted to the margins. Landscape: a quarter turn clockwise on the sheet, the
    // turned block's corner at the margins: cheque (x, y) lands at (left + h - y, top + x).
    const QTransform toPage = format.landscape ? QTransform(0, 1, -1, 0, left + h, top)
                                               : QTransform::fromTranslate(left, top);
    // The cheque in its own coordinates, before the transform. Turned, its corner (0, 0) lands at
    // (left + h, top) and (w, h) at (left, top + w), so the block is h wide and w tall on the
    // sheet.
    const QRectF block(0, 0, w, h);
    canvas.beginBlock(toPage, block);

    // Drawn before the items so that boxes and texts lie over the scan. The scan fills the
    // cheque's width and keeps its own proportions: 2000 x 900 pixels give a height of 0.45 w. An
    // unreadable image is skipped and the test print goes on.
    if (testPrint && !format.imagePath.isEmpty() && QFileInfo::exists(format.imagePath)) {
        QImageReader reader(format.imagePath);
        const QImage scan = reader.read();
        if (!scan.isNull() && scan.width() > 0)
            canvas.imageInto(QRectF(0, 0, w, w * scan.height() / scan.width()), scan);
    }
    const auto boxed = [&](const ChequeField& f) {
        if (testPrint) canvas.frame(boxOf(f), 0.4, kBoxGrey);
    };
    // In a test print the box is framed even when the text is empty, so an unused second words
    // line still shows its place.
    const auto line = [&](const ChequeField& f, const QString& text, bool underline = false) {
        boxed(f);
        if (!text.isEmpty()) canvas.text(boxOf(f), text, styleOf(f, underline), alignOf(f));
    };

    if (const ChequeField f = field(ChequeFieldId::date); f.visible) {
        boxed(f);
        const QString digits = dateDigits(data.chequeDate);
        const QRectF box = boxOf(f);
        // A 40 mm date box gives eight cells of 5 mm, with one digit centred in each.
        const double cell = box.width() / 8;
        for (int i = 0; i < digits.size() && i < 8; ++i)
            canvas.text(QRectF(box.x() + i * cell, box.y(), cell, box.height()), digits.mid(i, 1),
                        styleOf(f), Qt::AlignHCenter | Qt::AlignVCenter);
    }
    if (const ChequeField f = field(ChequeFieldId::payee); f.visible) line(f, data.payeeName);
    if (line1.visible) line(line1, words.first);
    if (const ChequeField f = field(ChequeFieldId::words2); f.visible) line(f, words.second);
    if (const ChequeField f = field(ChequeFieldId::amount); f.visible) line(f, figures);
    if (const ChequeField f = field(ChequeFieldId::acPayee); f.visible && data.acPayee) {
        boxed(f);
        PdfTextStyle st = styleOf(f, true);
        st.singleLine = false;  // the crossing may wrap within its box
        canvas.text(boxOf(f), QStringLiteral("A/c Payee"), st, alignOf(f));
    }
    if (firmField.visible && !firm.isEmpty()) line(firmField, firm);
    if (testPrint) canvas.frame(block, 0.6, Qt::black);

    canvas.endBlock();
    RenderedDocument doc;
    doc.boxes = canvas.boxes();
    doc.bytes = canvas.finish();
    return doc;
}

namespace {
// Built outside the coroutine: GCC cannot keep string-literal arrays in a coroutine frame.
Json directArgs(const QString& printer, const std::string& base64) {
    return Json{{"printer", printer.toStdString()}, {"bytes", base64}, {"name", "Cheque"}};
}
Json dialogArgs(const std::string& base64) {
    return Json{{"bytes", base64},
                {"name", "Cheque"},
                {"format", Json{{"widthMm", 210.0}, {"heightMm", 297.0}}}};
}
// The names must match exactly, case included; an answer that is not an array counts as no printer
// found.
bool listed(const Json& printers, const QString& name) {
    if (!printers.is_array()) return false;
    for (const Json& p : printers)
        if (p.is_object() && p.value("name", std::string()) == name.toStdString()) return true;
    return false;
}
}  // namespace

QCoro::Task<bool> ChequePdf::print(ChequeFormat format, ChequePrintData data, bool testPrint) {
    // Built before the first channel call, so a text that does not fit raises before any printer
    // is asked.
    const QByteArray bytes = build(format, data, testPrint).bytes;
    const MessageChannel channel(QStringLiteral("print"));
    const std::string base64 = bytes.toBase64().toStdString();
    if (!format.printer.isEmpty()) {
        const ChannelResult list = co_await channel.call(QStringLiteral("printers"));
        if (list.ok && listed(list.value, format.printer)) {
            const ChannelResult direct = co_await channel.call(QStringLiteral("printPdfToPrinter"),
                                                               directArgs(format.printer, base64));
            // A call that went through is final even if it answers false, and the dialog does not
            // follow. A failed call, a failed list or an unlisted printer falls through to the
            // dialog.
            if (direct.ok) co_return direct.value.is_boolean() && direct.value.get<bool>();
        }
    }
    const ChannelResult dialog =
        co_await channel.call(QStringLiteral("printPdfWithDialog"), dialogArgs(base64));
    if (!dialog.ok)
        throw DataError(QStringLiteral("Printing failed (") + dialog.errorCode +
                        QStringLiteral("): ") + dialog.errorMessage);
    // An answer that is not a boolean counts as false.
    co_return dialog.value.is_boolean() && dialog.value.get<bool>();
}

}  // namespace orvanta
