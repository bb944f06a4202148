#pragma once
// One item read by the AI scanner from a package, label or price tag; every value may be
// missing.
#include <QtCore/QString>

#include <optional>

#include "utils/json.h"

namespace orvanta {

struct ScannedItemResult {
    std::optional<QString> name;
    std::optional<QString> hsnCode;
    std::optional<QString> unit;
    std::optional<double> gstRate;
    std::optional<double> purchasePrice;
    std::optional<double> sellingPrice;
    // Reads the scan answer's members (see scannedText and scannedNumber).
    static ScannedItemResult fromJson(const Json& object);
};

}  // namespace orvanta
