#pragma once
// What every printed document shares: the page format of a paper-size text, the logo, the
// table cells and summary rows, the party block of vouchers, a whole number in Indian words,
// and print-or-save, the last step that sends the finished document where the user asked.
#include <QtCore/QByteArray>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPageSize>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct PageFormat {
    PageFormat() = default;
    explicit PageFormat(const QPageSize& size) : pageSize(size) {}
    QPageSize pageSize;
    double marginPoints = 56.69291338582677;  // 20 mm
    bool landscape = false;  // the page turned: its longer side across
    bool isA5() const { return pageSize.id() == QPageSize::A5; }
    // The sheet as it lies, turned when landscape.
    double widthMm() const {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        return landscape ? mm.height() : mm.width();
    }
    double heightMm() const {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        return landscape ? mm.width() : mm.height();
    }
};

// The partner of PdfCanvas::text for the document's cells: draws and answers the height used.
enum class CellAlign { left, centre, right };

class PdfCommon {
  public:
    static const QColor kAccent;  // 27, 77, 62: frames, rules, borders, headings
    static const QColor kBand;    // 220, 233, 227: header and total rows

    // A5 for a text that is "A5" without surrounding blanks and in any case; else A4.
    static PageFormat resolvePageFormat(const QString& paperSize);
    // The image in the file, or nothing (no path, no file, unreadable, not an image). Never raises.
    static std::optional<QImage> loadLogo(const QString& path);
    // The logo as printed into a box of `box` points: a picture finer than 300 dots per inch
    // of the box is reduced to that (never enlarged); `shape` is the picture's own size, to fit
    // the box by. Nothing as for loadLogo. The print image is kept per file content and box,
    // so the documents of a session decode and reduce a logo once.
    struct PrintImage {
        QImage image;
        QSize shape;
    };
    static std::optional<PrintImage> logoForBox(const QString& path, const QSizeF& box);

    // 9-point bold, centred, padding 5 (a title word too wide for the column is set smaller
    // with a 1-point side padding); answers the height. Measure with draw = false.
    static double tableHeaderCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                                  bool draw = true);
    // 9-point regular, padding 5; answers the height.
    static double tableBodyCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                                CellAlign align = CellAlign::left, bool draw = true);
    // The width a body cell needs to hold `text` on one line, its padding and a point to spare
    // included (a text measured exactly as wide as its box may still wrap).
    static double tableBodyCellWidth(const PdfCanvas& canvas, const QString& text);
    // `style` text inset by `inset` within the box's width, centred in the box's height when
    // that is more than the text needs; answers the height the text needs with its inset.
    static double tableCell(PdfCanvas& canvas, const QRectF& box, const QString& text,
                            const PdfTextStyle& style, const QMarginsF& inset,
                            CellAlign align = CellAlign::left, bool draw = true);
    // The label at the left and "Rs. " + amount at the right, 9-point, padding 4 / 2.
    static double summaryRow(PdfCanvas& canvas, double x, double y, double width,
                             const QString& label, const QString& amountText, bool draw = true);

    struct PartyDetails {
        QString title{}, name{}, address{}, email{}, mobile{}, state{}, gstin{};
        bool showSameCheckbox = false;
        bool isSameChecked = false;
    };
    // The party column at (x, y) within `width`: title line (with the tick box only when both
    // flags are set), name, address, then e-mail, mobile, state and GSTIN lines when not empty.
    // Answers the height; the texts are printed as given.
    static double partyDetailsBlock(PdfCanvas& canvas, double x, double y, double width,
                                    const PartyDetails& party, bool draw = true);
    // The lines the party block prints, in order (the title line without its tick box).
    static QStringList partyDetailsLines(const PartyDetails& party);

    // The whole number in English words in the Indian system ("One Lakh Five Thousand"; 0 is
    // "Zero", below 0 "Minus " and the words of the magnitude). A crores count up to 1,999 is
    // read as hundreds ("Ten Hundred Crore"); from 2,000 crore the count is spelt whole
    // ("Two Thousand Crore").
    static QString numberToWords(qint64 n);
    // "Rupees " + the words of the amount rounded to whole rupees (halves away from zero) +
    // " Only". RAISES DataError for an amount that is not a finite number.
    static QString rupeesInWords(double amount);
    // The amount rounded to whole rupees, halves away from zero. RAISES as rupeesInWords.
    static qint64 wholeRupees(double amount);

    using Render = std::function<QByteArray()>;
    using SheetBuilder = std::function<ReportSheet()>;
    // Sends the document to the output of the report run in force (print outside every run):
    //  - excel with a sheet: the sheet as a workbook, offered as the name with a final ".pdf"
    //    made ".xlsx"; the document is not rendered;
    //  - pdf: the rendered bytes in the save dialog under `fileName`;
    //  - print (and excel without a sheet): the print dialog with `format`, job name `fileName`;
    //    whatever it answers, also a failure, a copy is then kept in the downloads folder
    //    (not awaited); a failure of the dialog then RAISES DataError.
    // Cancelled dialogs end quietly. Errors of rendering and writing RAISE to the caller.
    static QCoro::Task<> printAndSave(QString fileName, PageFormat format, Render render,
                                      SheetBuilder sheet = {});
    // The print dialog for the finished `bytes` (unchanged), job name `fileName`, paper
    // `format`; a cancelled dialog ends quietly. RAISES DataError when the dialog fails.
    static QCoro::Task<> printWithDialog(QByteArray bytes, QString fileName, PageFormat format);
};

}  // namespace orvanta
