/*
 * Gives printed documents their common parts: paper format, logo, table cells, party block,
 * amounts in words and the final output step. The drawing helpers share one convention: each
 * computes its height from canvas measurements, draws only when asked to, and returns that height,
 * so a caller can measure a row first and then draw it in a box of the row's full height. Number
 * wording runs from an amount to paise, to whole rupees, to Indian number groups. Output starts in
 * printAndSave, which picks workbook, PDF or print dialog. The only state kept between calls is a
 * small, mutex-guarded store of reduced logos.
 */
#include "documents/pdf_common.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QMutex>

#include <array>
#include <cmath>
#include <deque>
#include <exception>

#include "documents/report_output.h"
#include "platform/message_channel.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"

namespace orvanta {

const QColor PdfCommon::kAccent(27, 77, 62);
const QColor PdfCommon::kBand(220, 233, 227);

namespace {

// Indexed by the value itself. Entry 0 is a placeholder: the callers below test for zero before
// they ask for words.
const std::array<const char*, 20> kUnits = {
    "",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit. The first two entries are placeholders, because counts below 20 are
// read from kUnits.
const std::array<const char*, 10> kTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                           "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// One group count below 2,000 (a crores count of 1,000-1,999 reads as hundreds).
QString groupWords(qint64 c) {
    // The limit of 2,000 keeps c / 100 inside kUnits. For 1,250 the index is 12, giving "Twelve
    // Hundred", and the remainder 50 adds "Fifty".
    if (c >= 100) {
        QString words = QLatin1String(kUnits[size_t(c / 100)]) + QStringLiteral(" Hundred");
        if (c % 100 != 0) words += QLatin1Char(' ') + groupWords(c % 100);
        return words;
    }
    if (c >= 20) {
        QString words = QLatin1String(kTens[size_t(c / 10)]);
        if (c % 10 != 0) words += QLatin1Char(' ') + QLatin1String(kUnits[size_t(c % 10)]);
        return words;
    }
    return QLatin1String(kUnits[size_t(c)]);
}

// Splits n into crores, lakhs, thousands and the rest, and leaves out groups that are zero.
// 12,345,678 gives 1, 23, 45 and 678: "One Crore Twenty Three Lakh Forty Five Thousand Six Hundred
// Seventy Eight". Zero gives an empty string, so numberToWords handles it beforehand.
QString positiveWords(quint64 n) {
    const quint64 crores = n / 10'000'000;
    const quint64 r1 = n % 10'000'000;
    QStringList phrases;
    if (crores > 0) {
        // Past 1,999 crore the count no longer fits the group rule: spell it whole.
        const QString count = crores < 2000 ? groupWords(qint64(crores)) : positiveWords(crores);
        phrases << count + QStringLiteral(" Crore");
    }
    // r1 is below one crore, so the lakh and thousand counts are at most 99 and the last group at
    // most 999, all within the range of groupWords.
    if (r1 / 100'000 > 0) phrases << groupWords(qint64(r1 / 100'000)) + QStringLiteral(" Lakh");
    const quint64 r2 = r1 % 100'000;
    if (r2 / 1000 > 0) phrases << groupWords(qint64(r2 / 1000)) + QStringLiteral(" Thousand");
    if (r2 % 1000 > 0) phrases << groupWords(qint64(r2 % 1000));
    return phrases.join(QLatin1Char(' '));
}

// In points. Header cells, body cells and the body cell width share it, so a column sized by
// tableBodyCellWidth matches what tableBodyCell draws.
constexpr double kPad = 5;

// Built outside the coroutine: GCC cannot keep brace-initialised literals in a coroutine frame.
Json printArgs(const QByteArray& bytes, const QString& fileName, const PageFormat& format) {
    // JSON strings cannot carry raw binary, so the PDF travels as base64. Width and height are
    // those of the sheet as it lies, so landscape is already applied.
    return {{"bytes", bytes.toBase64().toStdString()},
            {"name", fileName.toStdString()},
            {"format", {{"widthMm", format.widthMm()}, {"heightMm", format.heightMm()}}}};
}

}  // namespace

// Only the paper size is set; the margin and portrait orientation keep the defaults of PageFormat.
PageFormat PdfCommon::resolvePageFormat(const QString& paperSize) {
    PageFormat format;
    format.pageSize = QPageSize(
        paperSize.trimmed().toUpper() == QStringLiteral("A5") ? QPageSize::A5 : QPageSize::A4);
    return format;
}

std::optional<QImage> PdfCommon::loadLogo(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QImage image;
    if (!image.loadFromData(file.readAll()) || image.isNull()) return std::nullopt;
    return image;
}

// The file is read and hashed on every call, so a logo replaced under the same path is noticed; a
// hit saves only the decoding and scaling. The lock is released while an image is decoded, so
// threads that miss together each do that work.
std::optional<PdfCommon::PrintImage> PdfCommon::logoForBox(const QString& path, const QSizeF& box) {
    constexpr double kPrintDpi = 300;
    constexpr size_t kKept = 4;  // logos of a few companies in one session
    struct Kept {
        QByteArray digest;
        QSizeF box;
        PrintImage logo;
    };
    static QMutex mutex;
    static std::deque<Kept> kept;

    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    {
        const QMutexLocker lock(&mutex);
        // The box is part of the key because the reduction depends on it: the same file in two box
        // sizes takes two entries.
        for (const Kept& k : kept)
            if (k.digest == digest && k.box == box) return k.logo;
    }
    QImage image;
    if (!image.loadFromData(data) || image.isNull()) return std::nullopt;
    PrintImage logo{image, image.size()};
    // 72 points make an inch, so a box of 72 by 36 points becomes 300 by 150 dots. A picture of
    // 1200 by 1200 is then fitted to 150 by 150.
    const QSize dots(int(std::ceil(box.width() / 72 * kPrintDpi)),
                     int(std::ceil(box.height() / 72 * kPrintDpi)));
    const QSize fitted = image.size().scaled(dots, Qt::KeepAspectRatio);
    // A picture that is already coarse enough stays as decoded, and so does one whose fitted size
    // is empty, as scaling to that would lose it. `shape` keeps the original size, so rounding to
    // whole dots does not alter the proportion.
    if (fitted.width() < image.width() && !fitted.isEmpty())
        logo.image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QMutexLocker lock(&mutex);
    // New entries go in front and the last is dropped. A hit does not move its entry, so the
    // oldest one made leaves first, however often it is used.
    kept.push_front({digest, box, logo});
    if (kept.size() > kKept) kept.pop_back();
    return logo;
}

double PdfCommon::tableHeaderCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                                  bool draw) {
    PdfTextStyle style{9, true};
    double side = kPad;
    // A title word wider than a narrow column ("S.No" in 22 points) would be cut: such a
    // title gets a 1-point side padding and a smaller size that fits, down to 6 points.
    const auto longestWord = [&] {
        // `style` is captured by reference, so each call measures at the current size while the
        // loop below shrinks it.
        double widest = 0;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, canvas.textWidth(word, style));
        return widest;
    };
    if (longestWord() > box.width() - 2 * side) {
        // In a 22-point column this widens the room for text from 12 to 20 points before the size
        // is touched. The size then falls by half points, and stops at 6 even if the word is still
        // too wide.
        side = 1;
        while (style.size > 6 && longestWord() > box.width() - 2 * side) style.size -= 0.5;
    }
    const double inner = box.width() - 2 * side;
    const double h = canvas.textHeight(text, style, inner) + 2 * kPad;
    // Taking the larger height lets a caller pass a box that is too short, or one as tall as the
    // whole row, in which case the title is centred.
    if (draw)
        canvas.text(
            QRectF(box.x() + side, box.y() + kPad, inner, std::max(box.height(), h) - 2 * kPad),
            text, style, Qt::AlignHCenter | Qt::AlignVCenter);
    return h;
}

double PdfCommon::tableBodyCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                                CellAlign align, bool draw) {
    return tableCell(canvas, box, text, PdfTextStyle{9}, QMarginsF(kPad, kPad, kPad, kPad), align,
                     draw);
}

double PdfCommon::tableBodyCellWidth(const PdfCanvas& canvas, const QString& text) {
    return canvas.textWidth(text, PdfTextStyle{9}) + 2 * kPad + 1;
}

double PdfCommon::tableCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                            const PdfTextStyle& style, const QMarginsF& inset, CellAlign align,
                            bool draw) {
    const double inner = box.width() - inset.left() - inset.right();
    // The height depends only on the width, text, style and inset, not on box.height(), so
    // measuring with a box of any height gives the true need.
    const double h = canvas.textHeight(text, style, inner) + inset.top() + inset.bottom();
    const Qt::Alignment a = align == CellAlign::right    ? Qt::AlignRight
                            : align == CellAlign::centre ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
    if (draw)
        canvas.text(QRectF(box.x() + inset.left(), box.y() + inset.top(), inner,
                           std::max(box.height(), h) - inset.top() - inset.bottom()),
                    text, style, a | Qt::AlignVCenter);
    return h;
}

double PdfCommon::summaryRow(PdfCanvas& canvas, double x, double y, double width,
                             const QString& label, const QString& amountText, bool draw) {
    const PdfTextStyle style{9};
    const QString amount = QStringLiteral("Rs. ") + amountText;
    // The label alone sets the height; the amount is drawn into the same rectangle from the other
    // side. The 8 and 4 are the paddings of both sides together.
    const double h = canvas.textHeight(label, style, width - 8) + 4;
    if (draw) {
        const QRectF inner(x + 4, y + 2, width - 8, h - 4);
        canvas.text(inner, label, style, Qt::AlignLeft | Qt::AlignVCenter);
        canvas.text(inner, amount, style, Qt::AlignRight | Qt::AlignVCenter);
    }
    return h;
}

QStringList PdfCommon::partyDetailsLines(const PartyDetails& p) {
    // These three lines are present even when empty, because partyDetailsBlock addresses them by
    // index and treats what follows as optional.
    QStringList lines{p.title + QStringLiteral(" :"), p.name, p.address};
    if (!p.email.isEmpty()) lines << QStringLiteral("Party E-Mail ID :  ") + p.email;
    if (!p.mobile.isEmpty()) lines << QStringLiteral("Party Mobile No :  +91-") + p.mobile;
    if (!p.state.isEmpty()) lines << QStringLiteral("State :  ") + p.state;
    if (!p.gstin.isEmpty()) lines << QStringLiteral("GSTIN/UIN :  ") + p.gstin;
    return lines;
}

double PdfCommon::partyDetailsBlock(PdfCanvas& canvas, double x, double y, double width,
                                    const PartyDetails& p, bool draw) {
    const QStringList lines = partyDetailsLines(p);
    double cy = y;
    // Advances cy whether or not it draws, so measuring and drawing give the same height.
    const auto put = [&](const QString& text, const PdfTextStyle& style) {
        const double h = canvas.textHeight(text, style, width);
        if (draw) canvas.text(QRectF(x, cy, width, h), text, style);
        cy += h;
    };
    // Title line, with the tick box after it when the shipping party is the billing one.
    const PdfTextStyle titleStyle{9, true};
    const double titleWidth = canvas.textWidth(lines[0], titleStyle);
    const double titleHeight = canvas.textHeight(lines[0], titleStyle, width);
    if (draw) {
        canvas.text(QRectF(x, cy, width, titleHeight), lines[0], titleStyle);
        if (p.showSameCheckbox && p.isSameChecked) {
            // Starts 6 points after the title's measured width and is centred on its height: a
            // title 14 points high puts the 10-point box 2 points down.
            const QRectF box(x + titleWidth + 6, cy + (titleHeight - 10) / 2, 10, 10);
            canvas.frame(box, 0.7, kAccent);
            // Maps fractions counted from the bottom left corner to the page, where y grows
            // downwards. (0.40, 0.25) is 4 points right and 2.5 up, the low point where both
            // strokes of the tick meet.
            const auto at = [&](double fx, double fy) {
                return QPointF(box.left() + fx * box.width(), box.bottom() - fy * box.height());
            };
            canvas.line(at(0.15, 0.55), at(0.40, 0.25), 1.1, kAccent);
            canvas.line(at(0.40, 0.25), at(0.85, 0.80), 1.1, kAccent);
        }
    }
    cy += titleHeight;
    put(lines[1], PdfTextStyle{10, true});
    put(lines[2], PdfTextStyle{8});
    // The GSTIN line is found by its prefix to be set bold, so the wording here must stay in step
    // with partyDetailsLines.
    for (int i = 3; i < lines.size(); ++i)
        put(lines[i], PdfTextStyle{8, lines[i].startsWith(QStringLiteral("GSTIN/UIN"))});
    return cy - y;
}

QString PdfCommon::numberToWords(qint64 n) {
    if (n == 0) return QStringLiteral("Zero");
    // Negated as unsigned, because the magnitude of the lowest qint64 does not fit in a qint64.
    if (n < 0) return QStringLiteral("Minus ") + positiveWords(quint64(0) - quint64(n));
    return positiveWords(quint64(n));
}

qint64 PdfCommon::wholeRupees(double amount) {
    const qint64 paise = money::toPaise(amount);
    const qint64 magnitude = (paise < 0 ? -paise : paise);
    // Rounding works on the magnitude, so both signs behave alike: -250 paise gives (250 + 50) /
    // 100 = 3 and returns -3, while 249 gives 2.
    const qint64 rupees = (magnitude + 50) / 100;
    return paise < 0 ? -rupees : rupees;
}

QString PdfCommon::rupeesInWords(double amount) {
    return QStringLiteral("Rupees ") + numberToWords(wholeRupees(amount)) + QStringLiteral(" Only");
}

// The parameters are taken by value so that the coroutine owns them across its awaits.
QCoro::Task<> PdfCommon::printAndSave(QString fileName, PageFormat format, Render render,
                                      SheetBuilder sheet) {
    // Read before the first await: after it, the run that started us is no longer in force.
    const ReportOutput kind = ReportOutputScope::current();
    if (kind == ReportOutput::excel && sheet) {
        const ReportSheet built = sheet();
        QString name = fileName;
        // The match is case-sensitive; a name with another ending is passed on unchanged.
        if (name.endsWith(QStringLiteral(".pdf")))
            name = name.left(name.size() - 4) + QStringLiteral(".xlsx");
        const QByteArray book = SheetFile::writeXlsx(
            SheetTable{QStringLiteral("Report"), built.rows}, built.boldRows, true);
        co_await ReportOutputScope::saveAndOpen(book, QStringLiteral("xlsx"),
                                                QStringLiteral("Excel"), name);
        co_return;
    }
    const QByteArray bytes = render();
    if (kind == ReportOutput::pdf) {
        co_await ReportOutputScope::saveAndOpen(bytes, QStringLiteral("pdf"), QStringLiteral("PDF"),
                                                fileName);
        co_return;
    }
    // A DataError from the dialog is held back so that the copy is started before the caller hears
    // of it. Other exceptions pass straight through.
    std::exception_ptr failed;
    try {
        co_await printWithDialog(bytes, fileName, format);
    } catch (const DataError&) {
        failed = std::current_exception();
    }
    // Kept whatever the dialog answered: a machine without a printer still keeps the bill.
    // Not awaited; the saver owns its copy of the bytes and reports its own failure.
    DocumentSaver::saveBytes(bytes, fileName);
    if (failed) std::rethrow_exception(failed);
}

QCoro::Task<> PdfCommon::printWithDialog(QByteArray bytes, QString fileName, PageFormat format) {
    const Json args = printArgs(bytes, fileName, format);
    const ChannelResult printed = co_await MessageChannel(QStringLiteral("print"))
                                      .call(QStringLiteral("printPdfWithDialog"), args);
    // Turns a failed reply into the DataError that printAndSave catches, with the channel's code
    // and message in its text.
    if (!printed.ok)
        throw DataError(QStringLiteral("Printing failed (") + printed.errorCode +
                        QStringLiteral("): ") + printed.errorMessage);
}

}  // namespace orvanta
