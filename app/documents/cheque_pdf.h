#pragma once
// One cheque on one A4 page, each item at the millimetre its format gives, for a pre-printed
// bank leaf held in the printer at the format's margins; in test-print form also the leaf's
// outline, every item's box and the scanned leaf, to hold over a real cheque. Printing goes
// straight to the format's printer when it is installed, else through the print dialog.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include "services/cheques/cheque_format.h"
#include "documents/voucher_pdf_layout.h"

namespace orvanta {

struct ChequePrintData {
    QString payeeName;
    QDate chequeDate;
    double amount = 0;  // rupees
    bool acPayee = true;
    QString firmName;  // the paying company; printed after "For "

    // A test print's and the editor preview's data: "SAMPLE PAYEE NAME", today, 1,17,490,
    // A/c Payee, and the given firm name.
    static ChequePrintData sample(const QString& firmName);
};

class ChequePdf {
  public:
    static constexpr double kPointsPerMm = 72.0 / 25.4;

    // Two decimals with Indian grouping (117490 -> "1,17,490.00"). RAISES DataError for an
    // amount that is not a finite number.
    static QString formatAmount(double amount);
    // "One Lakh Seventeen Thousand Four Hundred Ninety Only"; with paise "... and Paise Fifty
    // Only". RAISES DataError as formatAmount.
    static QString amountInWords(double amount);

    struct WordLines {
        QString first, second;
    };
    // Cuts the words over the two lines by the first line's field: line 1 takes words while
    // they stay within its capacity (its width in points / (0.55 x font size), held within
    // 8..400 characters) and within its box by the font's real width; the rest is line 2.
    static WordLines splitWords(const QString& text, const ChequeField& line1);
    // The real width of a one-line text in the field's font, in millimetres.
    static double textWidthMm(const QString& text, const ChequeField& field);

    // The one-page PDF. RAISES DataError, before anything is drawn, when a visible payee,
    // words line or amount is wider than its box (chq_item_does_not_fit_template naming the
    // item), or when the amount is not a finite number.
    static RenderedDocument build(const ChequeFormat& format, const ChequePrintData& data,
                                  bool testPrint = false);
    // Builds, then prints: to the format's printer when it is installed (exact name), else,
    // or when that fails, through the print dialog ("Cheque", A4). Answers the answer of the
    // one that printed (false: the dialog was cancelled). RAISES DataError as build, and when
    // the print dialog cannot be shown.
    static QCoro::Task<bool> print(ChequeFormat format, ChequePrintData data,
                                   bool testPrint = false);
};

}  // namespace orvanta
