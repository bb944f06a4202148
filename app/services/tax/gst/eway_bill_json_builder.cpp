/*
 * Turns the gathered fields of one document into a JSON object and, in a separate call, that
 * object into file bytes. buildEwayBillJson reads codes, pincodes and distance through
 * ewayBillWholeNumber and hands each item to _ewayBillItemJson. Bad numeric text becomes 0 rather
 * than an error, so a caller that must reject it has to check before building.
 */
#include "services/tax/gst/eway_bill_json_builder.h"

namespace orvanta {

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

qint64 ewayBillWholeNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    // An empty text or a lone sign has no digits and ends here.
    if (i == t.size()) return 0;
    // Only ASCII digits may reach the conversion: "12.5" and "1 2" give 0, "007" gives 7.
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return 0;
    // Digits alone can still overflow: 9223372036854775808 is one past the largest qint64, so ok
    // is false and the result 0.
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    return ok ? value : 0;
}

Json _ewayBillItemJson(const InvoiceItemModel& item, bool isInterState) {
    Json j = Json::object();
    j["productName"] = utf8(item.itemName);
    j["productDesc"] = utf8(item.itemName);
    j["hsnCode"] = ewayBillWholeNumber(item.hsnCd);
    j["quantity"] = item.quantity;
    j["qtyUnit"] = utf8(item.uqcCode);
    j["taxableAmount"] = item.quantity * item.rate;
    // A rate of 18 gives 9, 9 and 0 within a state, and 0, 0 and 18 between states.
    if (isInterState) {
        j["cgstRate"] = 0;
        j["sgstRate"] = 0;
        j["igstRate"] = item.gstRate;
    } else {
        j["cgstRate"] = item.gstRate / 2;
        j["sgstRate"] = item.gstRate / 2;
        j["igstRate"] = 0;
    }
    j["cessRate"] = 0;
    return j;
}

Json buildEwayBillJson(const EwayBillJsonInput& in) {
    const QString toGstin = in.toGstin.trimmed();
    // Each state code is read once for two members, so the plain and the "act" code cannot differ;
    // "07" is written as 7.
    const qint64 fromState = ewayBillWholeNumber(in.fromStateCode);
    const qint64 toState = ewayBillWholeNumber(in.toStateCode);
    Json j = Json::object();
    j["supplyType"] = "O";
    j["subSupplyType"] = "1";
    j["subSupplyDesc"] = "";
    j["docType"] = utf8(in.docType);
    j["docNo"] = utf8(in.docNo);
    j["docDate"] = utf8(in.docDate);
    j["fromGstin"] = utf8(in.fromGstin);
    j["fromTrdName"] = utf8(in.fromTrdName);
    j["fromAddr1"] = utf8(in.fromAddr1);
    j["fromPlace"] = utf8(in.fromPlace);
    j["fromPincode"] = ewayBillWholeNumber(in.fromPincode);
    j["fromStateCode"] = fromState;
    j["actFromStateCode"] = fromState;
    // A GSTIN that is blank after trimming is written as "URP"; std::string gives both branches
    // one type.
    j["toGstin"] = toGstin.isEmpty() ? std::string("URP") : utf8(toGstin);
    j["toTrdName"] = utf8(in.toTrdName);
    j["toAddr1"] = utf8(in.toAddr1);
    j["toPlace"] = utf8(in.toPlace);
    j["toPincode"] = ewayBillWholeNumber(in.toPincode);
    j["toStateCode"] = toState;
    j["actToStateCode"] = toState;
    j["transactionType"] = 1;
    j["totalValue"] = in.totalValue;
    j["cgstValue"] = in.cgstValue;
    j["sgstValue"] = in.sgstValue;
    j["igstValue"] = in.igstValue;
    j["cessValue"] = 0;
    j["totInvValue"] = in.totInvValue;
    j["transporterId"] = "";
    j["transporterName"] = utf8(in.transporterName);
    j["transDocNo"] = "";
    j["transMode"] = "1";
    j["transDistance"] = ewayBillWholeNumber(in.transDistance);
    j["transDocDate"] = "";
    j["vehicleNo"] = utf8(in.vehicleNo);
    j["vehicleType"] = "R";
    Json list = Json::array();
    for (const InvoiceItemModel& item : in.items)
        list.push_back(_ewayBillItemJson(item, in.isInterState));
    j["itemList"] = std::move(list);
    return j;
}

QByteArray ewayBillJsonBytes(const Json& object) {
    // Invalid UTF-8 cannot come from QString, so the strict handler never throws here.
    return QByteArray::fromStdString(object.dump(2) + "\n");
}

}  // namespace orvanta
