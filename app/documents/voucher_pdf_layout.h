#pragma once
// The A4 paper of a bill-type voucher (sale bill, credit note, debit note, purchase voucher):
// letterhead, voucher and party details, item table, totals with the amount in words, the tax
// summary by HSN/SAC and rate with the extra charges spread over it, bank details and a UPI
// payment QR code on sale bills, terms and signature. Drawn from the values given only.
//
// A bill whose lines do not fit continues its item table on further pages in the same frame,
// the header row repeated; totals, tax summary, bank box and footer follow the last line, and
// each such page ends with "Page n / N". A tax summary too long for the page continues on the
// next the same way, its header row repeated; the footer closes the last page.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "models/invoice_item_model.h"
#include "documents/pdf_canvas.h"

namespace orvanta {

struct VoucherCharge {
    QString description;
    std::optional<double> amount;  // missing counts 0
};

struct VoucherPdfInput {
    // Company letterhead.
    QString companyName, companyAddress, companyGstin, companyPan, companyPhone, companyEmail,
        companyMsme, logoPath;
    QMap<QString, QString> bankDetails;  // "bank_name", "branch", "account_no", "ifsc"
    QStringList termsAndConditions;
    // Voucher.
    QString voucherTypeCode = QStringLiteral("SALE");  // SALE, CREDIT_NOTE, DEBIT_NOTE, PURCHASE
    QString voucherNo, voucherDate, placeOfSupply, paymentTerms;
    std::vector<InvoiceItemModel> items;
    std::vector<VoucherCharge> extraCharges;
    // Party.
    QString partyName, partyAddress, partyEmail, partyMobile, partyState, partyGstin;
    // Totals.
    double subTotal = 0, cgstTotal = 0, sgstTotal = 0, igstTotal = 0, roundOff = 0, grandTotal = 0;
    // Optional values.
    QString invoiceType = QStringLiteral("JOB_WORK");
    bool shippingSameAsBilling = true;
    std::optional<QString> refDocLabel, refDocNo, refDocDate;
    QString companyBrandOf, companyUpiId, challanNo, challanDate, ewayBillNo, ewayBillDate,
        shippingName, shippingAddress, shippingState, shippingGstin;
};

// One row of the tax summary: an HSN/SAC and GST rate with its taxable value and taxes, the
// extra charges' shares included.
struct VoucherTaxGroup {
    QString hsn;
    double rate = 0;
    double taxable = 0, cgst = 0, sgst = 0, igst = 0;
};

class VoucherPdfLayout {
  public:
    static QString title(const VoucherPdfInput& in);
    // "Sale", "CreditNote", "DebitNote" or "Purchase".
    static QString typeLabel(const QString& voucherTypeCode);
    // The kept copy's name: type label, "-", the last digits of the number, ".pdf".
    static QString fileName(const VoucherPdfInput& in);
    // The UPI link a sale bill's QR code pays, or nothing: not a sale, no UPI id, or an id
    // that is not "<handle>@<provider>" (a debug line then, since it would go raw into the link).
    static std::optional<QString> upiPayload(const VoucherPdfInput& in);
    // Quantity x rate less the line's discount, in whole paise as rupees.
    static double lineAmount(const InvoiceItemModel& item);
    // Groups in the order of their first line, the charges spread over them.
    static std::vector<VoucherTaxGroup> taxGroups(const VoucherPdfInput& in);

    // The finished PDF. RAISES DataError for an amount that is not a finite number.
    static RenderedDocument render(const VoucherPdfInput& in);
    // Renders and hands the paper to print-or-save under fileName(in), A4. Errors of
    // print-or-save RAISE to the caller.
    static QCoro::Task<> generateAndPrint(VoucherPdfInput in);
};

}  // namespace orvanta
