#pragma once
// The payment advice of a payment voucher: a page on A4 or A5 telling the payee what was paid,
// by which instrument and against which bills, with the amount in words. Bill rows that do not
// fit continue on further pages in the same frame, their heading repeated; the amount in words
// and the signature close the last page.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <vector>

#include "documents/voucher_pdf_layout.h"

namespace orvanta {

struct PaymentAdviceInput {
    QString companyName, companyAddress, companyGstin, companyPan, companyPhone, companyEmail,
        logoPath;
    QString date, adviceNo;
    double amount = 0;
    QString instrumentType, instrumentNo, bankName, paperSize;
    QString partyName, partyAddress, partyGstin;
    // One map per bill settled: "ref_no", "ref_date", "amount" (a number), "dr_cr".
    std::vector<QVariantMap> billRows;
};

class PaymentAdvicePdf {
  public:
    // "Payment-" + the last digits of the advice number + ".pdf".
    static QString fileName(const QString& adviceNo);
    // The finished page. RAISES DataError when a bill row's "amount" is not a number.
    static RenderedDocument render(const PaymentAdviceInput& in);
    // Renders first (so a bad bill row prints and keeps nothing), then print-or-save.
    static QCoro::Task<> generateAndPrint(PaymentAdviceInput in);
};

}  // namespace orvanta
