#pragma once
// The upload file of the government e-way bill portal for one document (a sale bill or a debit
// note): one JSON object whose member order is part of the format. Nothing is rounded: values are
// written as they come in or as computed.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

#include "models/invoice_item_model.h"
#include "utils/json.h"

namespace orvanta {

// What the calling screen gathers. Texts may be empty.
struct EwayBillJsonInput {
    QString docDate;  // dd/mm/yyyy, formatted by the caller
    QString docNo;
    QString docType;  // "INV" for a sale bill, "OTH" for a debit note
    QString fromGstin;
    QString fromTrdName;
    QString fromAddr1;  // may hold line breaks
    QString fromPlace;
    QString fromPincode;
    QString fromStateCode;  // two characters or empty
    QString toGstin;
    QString toTrdName;
    QString toAddr1;
    QString toPlace;
    QString toPincode;
    QString toStateCode;
    double totalValue = 0;
    double cgstValue = 0;
    double sgstValue = 0;
    double igstValue = 0;
    double totInvValue = 0;
    QString transporterName;
    QString transDistance;
    QString vehicleNo;
    std::vector<InvoiceItemModel> items;
    bool isInterState = false;
};

// The 36 members in the portal's order; never fails.
Json buildEwayBillJson(const EwayBillJsonInput& input);
// One entry of "itemList": within a state half the GST rate each as CGST and SGST (reals) and
// IGST the integer 0; between states the reverse.
Json _ewayBillItemJson(const InvoiceItemModel& item, bool isInterState);
// The file's bytes: indented by two spaces, UTF-8 without a byte-order mark, non-ASCII written
// as it is, a final line break.
QByteArray ewayBillJsonBytes(const Json& object);
// A text read as a decimal whole number: blanks around, an optional sign, digits; anything else
// (a point, a blank inside, letters, empty, beyond 64 bits) gives 0.
qint64 ewayBillWholeNumber(const QString& text);

}  // namespace orvanta
