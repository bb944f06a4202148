#pragma once
// One row of invoice_master: the header of a sale, purchase, credit note or debit note. A model
// built with no arguments is a new bill (no id, not cancelled, "UNPAID", "MANUAL").
#include <QtCore/QString>

#include <optional>

#include "models/row_map.h"

namespace orvanta {

struct InvoiceModel {
    std::optional<qint64> id;  // empty until saved
    QString companyId;
    QString voucherType = QStringLiteral("SALE");  // SALE, PURCHASE, CREDIT_NOTE, DEBIT_NOTE
    QString invoiceNo;
    QString invoiceDate;  // yyyy-mm-dd
    QString accountCode;  // the party's ledger
    QString companyStateCode;
    QString customerStateCode;
    QString supplyType = QStringLiteral("B2C-Small");  // "B2B" when the party has a GSTIN
    std::optional<qint64> originalInvoiceId;           // the bill a credit or debit note corrects
    double taxableAmount = 0;
    double cgstTotal = 0;
    double sgstTotal = 0;
    double igstTotal = 0;
    double roundOff = 0;
    double grandTotal = 0;
    std::optional<QString> narration;
    qint64 isCancelled = 0;  // 1 once cancelled
    QString paymentStatus = QStringLiteral("UNPAID");
    QString source = QStringLiteral("MANUAL");
    std::optional<QString> ewayBillNo;
    std::optional<QString> ewayBillDate;
    std::optional<QString> companySnapshotJson;
    std::optional<QString> partySnapshotJson;

    // The 24 columns in table order; NULL for an empty optional field. A saver removes "id"
    // before the insert.
    RowMap toMap() const;
    // A model from a stored row: NULL or absent columns take the defaults above.
    // RAISES DataError when a column holds a value of the wrong kind (text where a number
    // belongs, a real in an integer column, a number in a text column).
    static InvoiceModel fromMap(const RowMap& row);
};

}  // namespace orvanta
