/*
 * Maps a saved bill's record to the input of the voucher layout and starts its printing.
 * dispatch() picks the paper by voucher type; each paper starts from common() and adds only the
 * fields its type prints. print() hands the errors to its caller, while generateAndPrint() is the
 * start-and-forget way for a save and logs them. A sink, once set, takes the records in place of
 * the printer.
 */
#include "invoice_pdf_generator.h"

#include <QtCore/QDebug>

#include <exception>

namespace orvanta {

namespace {
// A local static is built on first use, so a sink can be set at any time during start-up. It is
// returned by reference because setSink() assigns through it.
InvoicePdfGenerator::Sink& sink() {
    static InvoicePdfGenerator::Sink current;
    return current;
}

// The values every type prints: letterhead without bank details and UPI id, voucher, party,
// totals, round off, place of supply, extra charges.
VoucherPdfInput common(const InvoicePrintRecord& r, const QString& typeCode) {
    VoucherPdfInput in;
    in.voucherTypeCode = typeCode;
    in.companyName = r.companyName;
    in.companyAddress = r.companyAddress;
    in.companyGstin = r.companyGstin;
    in.companyPan = r.companyPan;
    in.companyPhone = r.companyPhone;
    in.companyEmail = r.companyEmail;
    in.companyMsme = r.companyMsme;
    in.logoPath = r.companyLogoPath;
    in.termsAndConditions = r.companyTermsAndConditions;
    in.voucherNo = r.invoiceNo;
    in.voucherDate = r.invoiceDate;
    in.paymentTerms = r.creditDays;
    in.placeOfSupply = r.placeOfSupply;
    in.items = r.items;
    // The account code is left behind: a charge prints by its ledger's name and signed amount.
    for (const PrintedCharge& c : r.extraCharges)
        in.extraCharges.push_back({c.description, c.amount});
    in.partyName = r.partyName;
    in.partyAddress = r.partyAddress;
    in.partyEmail = r.partyEmail;
    in.partyMobile = r.partyPhone;
    in.partyState = r.partyState;
    in.partyGstin = r.partyGstin;
    in.subTotal = r.subtotal;
    in.cgstTotal = r.cgst;
    in.sgstTotal = r.sgst;
    in.igstTotal = r.igst;
    in.roundOff = r.roundOff;
    in.grandTotal = r.grandTotal;
    return in;
}

// Shared by the two notes; an unset label or number is passed on unset, so the layout can tell it
// from an empty text.
void reference(VoucherPdfInput& in, const InvoicePrintRecord& r) {
    in.refDocLabel = r.refDocLabel;
    in.refDocNo = r.refDocNo;
    in.refDocDate = r.refDocDate;
}

// Takes the task by value, so the running task lives in this coroutine's frame until it has
// finished. Awaiting it inside the try is what brings its exception here.
QCoro::Task<> printLogged(QCoro::Task<> printing) {
    try {
        co_await printing;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error printing invoice: ") +
                                  QString::fromUtf8(e.what());
    }
}
}  // namespace

VoucherPdfInput SalePdf::input(const InvoicePrintRecord& r) {
    // The sale paper alone adds the bank details, UPI id, invoice type, challan and shipping
    // address to the common values.
    VoucherPdfInput in = common(r, QStringLiteral("SALE"));
    for (const auto& [key, value] : r.companyBankDetails) in.bankDetails.insert(key, value);
    in.companyUpiId = r.companyUpiId;
    in.companyBrandOf = r.companyBrandOf;
    in.invoiceType = r.invoiceType;
    in.challanNo = r.challanNo;
    in.challanDate = r.challanDate;
    in.ewayBillNo = r.ewayBillNo;
    in.ewayBillDate = r.ewayBillDate;
    in.shippingSameAsBilling = r.shippingSameAsBilling;
    in.shippingName = r.shippingName;
    in.shippingAddress = r.shippingAddress;
    in.shippingState = r.shippingState;
    in.shippingGstin = r.shippingGstin;
    return in;
}

VoucherPdfInput CreditNotePdf::input(const InvoicePrintRecord& r) {
    VoucherPdfInput in = common(r, QStringLiteral("CREDIT_NOTE"));
    in.companyBrandOf = r.companyBrandOf;
    reference(in, r);
    return in;
}

VoucherPdfInput DebitNotePdf::input(const InvoicePrintRecord& r) {
    // The e-way bill is copied here and for a sale, but not for a credit note.
    VoucherPdfInput in = common(r, QStringLiteral("DEBIT_NOTE"));
    reference(in, r);
    in.ewayBillNo = r.ewayBillNo;
    in.ewayBillDate = r.ewayBillDate;
    return in;
}

VoucherPdfInput PurchasePdf::input(const InvoicePrintRecord& r) {
    return common(r, QStringLiteral("PURCHASE"));
}

QCoro::Task<> SalePdf::generateAndPrint(InvoicePrintRecord r) {
    return VoucherPdfLayout::generateAndPrint(input(r));
}
QCoro::Task<> CreditNotePdf::generateAndPrint(InvoicePrintRecord r) {
    return VoucherPdfLayout::generateAndPrint(input(r));
}
QCoro::Task<> DebitNotePdf::generateAndPrint(InvoicePrintRecord r) {
    return VoucherPdfLayout::generateAndPrint(input(r));
}
QCoro::Task<> PurchasePdf::generateAndPrint(InvoicePrintRecord r) {
    return VoucherPdfLayout::generateAndPrint(input(r));
}

// The match is exact, so "SALE", an empty text and "credit_note" in small letters all end at the
// sale paper.
VoucherPdfInput InvoicePdfGenerator::dispatch(const InvoicePrintRecord& r) {
    if (r.voucherType == QStringLiteral("PURCHASE")) return PurchasePdf::input(r);
    if (r.voucherType == QStringLiteral("CREDIT_NOTE")) return CreditNotePdf::input(r);
    if (r.voucherType == QStringLiteral("DEBIT_NOTE")) return DebitNotePdf::input(r);
    return SalePdf::input(r);
}

// Not a coroutine: the record is read here, before the task starts.
QCoro::Task<> InvoicePdfGenerator::print(InvoicePrintRecord record) {
    return VoucherPdfLayout::generateAndPrint(dispatch(record));
}

void InvoicePdfGenerator::generateAndPrint(const InvoicePrintRecord& record) {
    // With a sink the record is handed over before this returns, and nothing is printed. An
    // exception from the sink is logged just like a printing error, so the caller sees the same
    // behaviour either way.
    if (sink()) {
        try {
            sink()(record);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error printing invoice: ") +
                                      QString::fromUtf8(e.what());
        }
        return;
    }
    printLogged(print(record));  // goes on by itself; its errors end on the debug output
}

// Replaces the earlier sink; an empty function tests false in generateAndPrint() and so brings
// printing back.
void InvoicePdfGenerator::setSink(Sink sink_) {
    sink() = std::move(sink_);
}

}  // namespace orvanta
