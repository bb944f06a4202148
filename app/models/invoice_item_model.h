#pragma once
// One row of invoice_item_entries: an item line of a bill. A new line has no id and no
// discount.
#include <QtCore/QString>

#include <optional>

#include "models/row_map.h"

namespace orvanta {

struct InvoiceItemModel {
    std::optional<qint64> id;
    std::optional<qint64> invoiceId;  // the bill's invoice_master id
    QString itemName;
    QString hsnCd;
    QString uqcCode;
    double quantity = 0;
    double rate = 0;  // before tax
    double discountAmount = 0;
    double gstRate = 0;  // percent
    double cgstAmount = 0;
    double sgstAmount = 0;
    double igstAmount = 0;
    std::optional<QString> itemDescription;

    // The 13 columns in table order; NULL for an empty optional field.
    RowMap toMap() const;
    // A model from a stored row, with the defaults above for NULL or absent columns.
    // RAISES DataError when a column holds a value of the wrong kind.
    static InvoiceItemModel fromMap(const RowMap& row);
};

}  // namespace orvanta
