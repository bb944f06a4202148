#pragma once
// The printed bill: everything a saved sale, credit note or debit note (or a reprint) hands to
// the printer, and the dispatch that picks the paper of its voucher type.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "models/invoice_item_model.h"
#include "documents/voucher_pdf_layout.h"

namespace orvanta {

// One extra charge of a bill as printed: account code, its ledger's name, the signed amount.
struct PrintedCharge {
    QString accountCode;
    QString description;
    double amount = 0;

    bool operator==(const PrintedCharge&) const = default;
};

struct InvoicePrintRecord {
    // "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE" pick their own paper (case matters); any other
    // text prints as a sale bill.
    QString voucherType = QStringLiteral("SALE");
    // The issuer.
    QString companyName;
    QString companyBrandOf;  // the company's own name under a bill series, else empty
    QString companyAddress;
    QString companyGstin;
    QString companyPan;
    QString companyMsme;
    QString companyPhone;
    QString companyEmail;
    QString companyLogoPath;  // empty: no logo
    QString companyUpiId;
    std::vector<std::pair<QString, QString>> companyBankDetails;  // empty: not shown
    QStringList companyTermsAndConditions;
    // The bill.
    QString invoiceNo;
    QString invoiceDate;  // "5/4/2025"
    QString creditDays;   // "30 Days", or empty
    QString invoiceType;  // "JOB_WORK" / "TRADER"
    QString challanNo;
    QString challanDate;  // day/month/year, or empty
    QString ewayBillNo;
    QString ewayBillDate;  // day/month/year, or empty
    QString placeOfSupply;
    bool shippingSameAsBilling = true;
    QString shippingName;
    QString shippingAddress;
    QString shippingState;
    QString shippingGstin;
    // The buyer.
    QString partyName;
    QString partyAddress;
    QString partyGstin;
    QString partyPhone;
    QString partyEmail;
    QString partyState;
    // The bill a note is against ("Against Sale Bill" / "Against Purchase Bill" when no label).
    std::optional<QString> refDocLabel;
    std::optional<QString> refDocNo;
    std::optional<QString> refDocDate;
    // Lines, charges and figures.
    std::vector<InvoiceItemModel> items;
    std::vector<PrintedCharge> extraCharges;
    double subtotal = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double roundOff = 0;
    double grandTotal = 0;
};

// The paper of each voucher type: what the type prints of the record, the rest left at the
// layout's defaults (a note prints no bank box and no QR code, a credit note no e-way bill, a
// debit note no brand line, a purchase voucher none of these nor a reference line).
struct SalePdf {
    static VoucherPdfInput input(const InvoicePrintRecord& record);
    static QCoro::Task<> generateAndPrint(InvoicePrintRecord record);
};
struct CreditNotePdf {
    static VoucherPdfInput input(const InvoicePrintRecord& record);
    static QCoro::Task<> generateAndPrint(InvoicePrintRecord record);
};
struct DebitNotePdf {
    static VoucherPdfInput input(const InvoicePrintRecord& record);
    static QCoro::Task<> generateAndPrint(InvoicePrintRecord record);
};
struct PurchasePdf {
    static VoucherPdfInput input(const InvoicePrintRecord& record);
    static QCoro::Task<> generateAndPrint(InvoicePrintRecord record);
};

class InvoicePdfGenerator {
  public:
    using Sink = std::function<void(const InvoicePrintRecord&)>;

    // The layout's input for the record, through the wrapper of its voucher type.
    static VoucherPdfInput dispatch(const InvoicePrintRecord& record);
    // Prints the record's paper through its wrapper; completes when print-or-save has.
    // Errors of the layout and of print-or-save RAISE.
    static QCoro::Task<> print(InvoicePrintRecord record);

    // Starts the printing of a bill; returns at once. Never raises: a printing failure is the
    // printer's to report (a debug line), not the save's.
    static void generateAndPrint(const InvoicePrintRecord& record);
    // Tests: hands generateAndPrint's records to `sink` instead of printing (none: print).
    static void setSink(Sink sink);
};

}  // namespace orvanta
