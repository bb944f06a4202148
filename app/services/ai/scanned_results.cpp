#include "services/ai/scanned_results.h"

#include <cmath>

#include "utils/data_error.h"

namespace orvanta {

namespace {

const Json* find(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

std::optional<QString> scannedText(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

std::optional<double> scannedNumber(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->get<double>();
    const QString text = v->is_string() ? QString::fromStdString(v->get<std::string>())
                                        : QString::fromStdString(v->dump());
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw DataError(QStringLiteral("FormatException: ") + QLatin1String(key) +
                        QStringLiteral(" is not a number: ") + text);
    return number;
}

ScannedPartyResult ScannedPartyResult::fromJson(const Json& o) {
    return {scannedText(o, "name"), scannedText(o, "gstin"), scannedText(o, "address"),
            scannedText(o, "city"), scannedText(o, "state"), scannedText(o, "pincode"),
            scannedText(o, "phone")};
}

ScannedItemResult ScannedItemResult::fromJson(const Json& o) {
    ScannedItemResult r;
    r.name = scannedText(o, "name");
    r.hsnCode = scannedText(o, "hsn_code");
    r.unit = scannedText(o, "unit");
    r.gstRate = scannedNumber(o, "gst_rate");
    r.purchasePrice = scannedNumber(o, "purchase_price");
    r.sellingPrice = scannedNumber(o, "selling_price");
    return r;
}

ScannedChallanItemResult ScannedChallanItemResult::fromJson(const Json& o) {
    ScannedChallanItemResult r;
    r.description = scannedText(o, "description");
    r.quantity = scannedNumber(o, "quantity");
    r.unit = scannedText(o, "unit");
    r.rate = scannedNumber(o, "rate");
    return r;
}

DesktopItemLine ScannedChallanItemResult::gridLine() const {
    DesktopItemLine line;
    line.name = description.value_or(QString()).trimmed();
    line.unit = unit.value_or(QString()).trimmed().toUpper();
    line.quantity = quantity.value_or(0);
    line.rate = rate.value_or(0);
    line.valuesFixed = false;
    return line;
}

ScannedChallanResult ScannedChallanResult::fromJson(const Json& o) {
    ScannedChallanResult r;
    r.challanNo = scannedText(o, "challan_no");
    r.challanDate = scannedText(o, "challan_date");
    if (const Json* items = find(o, "items")) {
        if (!items->is_array()) throw DataError(QStringLiteral("TypeError: items is not a list"));
        for (const Json& entry : *items)
            if (entry.is_object()) r.items.push_back(ScannedChallanItemResult::fromJson(entry));
    }
    return r;
}

}  // namespace orvanta
