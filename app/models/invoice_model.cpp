/*
 * Converts a bill's header to and from its database row. toMap and fromMap cover the same columns
 * under the same names, so a new column has to be added to both. Optional fields keep NULL in both
 * directions, while the others take a default on reading and are written back with it.
 */
#include "invoice_model.h"

#include "models/row_fields.h"

namespace orvanta {

using namespace row_fields;

// The totals are written as the model holds them; nothing here checks that they add up to the
// grand total.
RowMap InvoiceModel::toMap() const {
    return RowMap{
        {QStringLiteral("id"), nullable(id)},
        {QStringLiteral("company_id"), companyId},
        {QStringLiteral("voucher_type"), voucherType},
        {QStringLiteral("invoice_no"), invoiceNo},
        {QStringLiteral("invoice_date"), invoiceDate},
        {QStringLiteral("account_code"), accountCode},
        {QStringLiteral("company_state_code"), companyStateCode},
        {QStringLiteral("customer_state_code"), customerStateCode},
        {QStringLiteral("supply_type"), supplyType},
        {QStringLiteral("original_invoice_id"), nullable(originalInvoiceId)},
        {QStringLiteral("taxable_amount"), taxableAmount},
        {QStringLiteral("cgst_total"), cgstTotal},
        {QStringLiteral("sgst_total"), sgstTotal},
        {QStringLiteral("igst_total"), igstTotal},
        {QStringLiteral("round_off"), roundOff},
        {QStringLiteral("grand_total"), grandTotal},
        {QStringLiteral("narration"), nullable(narration)},
        {QStringLiteral("is_cancelled"), QVariant::fromValue(isCancelled)},
        {QStringLiteral("payment_status"), paymentStatus},
        {QStringLiteral("source"), source},
        {QStringLiteral("eway_bill_no"), nullable(ewayBillNo)},
        {QStringLiteral("eway_bill_date"), nullable(ewayBillDate)},
        {QStringLiteral("company_snapshot_json"), nullable(companySnapshotJson)},
        {QStringLiteral("party_snapshot_json"), nullable(partySnapshotJson)},
    };
}

InvoiceModel InvoiceModel::fromMap(const RowMap& row) {
    InvoiceModel m;
    m.id = integer(row, "id");
    m.companyId = text(row, "company_id").value_or(QString());
    // Some texts default to a working code instead of empty text, so a row with NULL here reads as
    // a sale. The same holds below for the supply type, the payment status and the source.
    m.voucherType = text(row, "voucher_type").value_or(QStringLiteral("SALE"));
    m.invoiceNo = text(row, "invoice_no").value_or(QString());
    m.invoiceDate = text(row, "invoice_date").value_or(QString());
    m.accountCode = text(row, "account_code").value_or(QString());
    m.companyStateCode = text(row, "company_state_code").value_or(QString());
    m.customerStateCode = text(row, "customer_state_code").value_or(QString());
    m.supplyType = text(row, "supply_type").value_or(QStringLiteral("B2C-Small"));
    // Stays unset for a bill that refers to no other; a default of 0 would look like a real id.
    m.originalInvoiceId = integer(row, "original_invoice_id");
    m.taxableAmount = real(row, "taxable_amount").value_or(0.0);
    m.cgstTotal = real(row, "cgst_total").value_or(0.0);
    m.sgstTotal = real(row, "sgst_total").value_or(0.0);
    m.igstTotal = real(row, "igst_total").value_or(0.0);
    m.roundOff = real(row, "round_off").value_or(0.0);
    m.grandTotal = real(row, "grand_total").value_or(0.0);
    m.narration = text(row, "narration");
    // The flag is kept as a number, not a bool, and a row without it counts as not cancelled.
    m.isCancelled = integer(row, "is_cancelled").value_or(0);
    m.paymentStatus = text(row, "payment_status").value_or(QStringLiteral("UNPAID"));
    m.source = text(row, "source").value_or(QStringLiteral("MANUAL"));
    m.ewayBillNo = text(row, "eway_bill_no");
    m.ewayBillDate = text(row, "eway_bill_date");
    // The two snapshots pass through as plain text: the JSON is not parsed here, so broken JSON
    // raises no error at this point.
    m.companySnapshotJson = text(row, "company_snapshot_json");
    m.partySnapshotJson = text(row, "party_snapshot_json");
    return m;
}

}  // namespace orvanta
