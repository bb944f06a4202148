#pragma once
// The printed bill: everything a saved sale (or a reprint) hands to the printer. The document
// itself is drawn elsewhere; until it is, the entry point takes the record and prints nothing.
// Tests (and the document, once it exists) take the record through the print sink.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "models/invoice_item_model.h"

namespace orvanta {

// One extra charge of a bill as printed: account code, its ledger's name, the signed amount.
struct PrintedCharge {
    QString accountCode;
    QString description;
    double amount = 0;

    bool operator==(const PrintedCharge&) const = default;
};

struct InvoicePrintRecord {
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
    // Lines, charges and figures.
    std::vector<InvoiceItemModel> items;
    std::vector<PrintedCharge> extraCharges;
    double subtotal = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double grandTotal = 0;
};

class InvoicePdfGenerator {
  public:
    using Sink = std::function<void(const InvoicePrintRecord&)>;

    // Starts the printing of a bill; returns at once. Never raises: a printing failure is the
    // printer's to report, not the save's.
    static void generateAndPrint(const InvoicePrintRecord& record);
    // Replaces what generateAndPrint hands the record to (none: nothing is printed).
    static void setSink(Sink sink);
};

}  // namespace orvanta
