/*
 * Converts an item line of a bill to and from its database row. Both directions use the same
 * column names, so a renamed column must change in both.
 */
#include "invoice_item_model.h"

#include "models/row_fields.h"

namespace orvanta {

using namespace row_fields;

RowMap InvoiceItemModel::toMap() const {
    // An id or bill id that is not set goes out as NULL, as for a line not yet saved; the plain
    // texts and numbers go out as they are, even when empty or 0.
    return RowMap{
        {QStringLiteral("id"), nullable(id)},
        {QStringLiteral("invoice_id"), nullable(invoiceId)},
        {QStringLiteral("item_name"), itemName},
        {QStringLiteral("hsn_cd"), hsnCd},
        {QStringLiteral("uqc_code"), uqcCode},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("rate"), rate},
        {QStringLiteral("discount_amount"), discountAmount},
        {QStringLiteral("gst_rate"), gstRate},
        {QStringLiteral("cgst_amount"), cgstAmount},
        {QStringLiteral("sgst_amount"), sgstAmount},
        {QStringLiteral("igst_amount"), igstAmount},
        {QStringLiteral("item_description"), nullable(itemDescription)},
    };
}

InvoiceItemModel InvoiceItemModel::fromMap(const RowMap& row) {
    InvoiceItemModel m;
    m.id = integer(row, "id");
    m.invoiceId = integer(row, "invoice_id");
    // NULL becomes empty text here and would be written back as empty text, so a round trip does
    // not restore the NULL.
    m.itemName = text(row, "item_name").value_or(QString());
    m.hsnCd = text(row, "hsn_cd").value_or(QString());
    m.uqcCode = text(row, "uqc_code").value_or(QString());
    m.quantity = real(row, "quantity").value_or(0.0);
    m.rate = real(row, "rate").value_or(0.0);
    m.discountAmount = real(row, "discount_amount").value_or(0.0);
    m.gstRate = real(row, "gst_rate").value_or(0.0);
    m.cgstAmount = real(row, "cgst_amount").value_or(0.0);
    m.sgstAmount = real(row, "sgst_amount").value_or(0.0);
    m.igstAmount = real(row, "igst_amount").value_or(0.0);
    // Kept optional, so a line without a description stays distinct from one whose description is
    // empty.
    m.itemDescription = text(row, "item_description");
    return m;
}

}  // namespace orvanta
