#pragma once
// One party as the AI reader found it on a business card, GST certificate or visiting card.
#include <QtCore/QString>

#include <optional>

#include "utils/json.h"

namespace orvanta {

struct ScannedPartyResult {
    std::optional<QString> name;
    std::optional<QString> gstin;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> pincode;
    std::optional<QString> phone;
    // Reads the scan answer's members (see scannedText and scannedNumber).
    static ScannedPartyResult fromJson(const Json& object);
};

}  // namespace orvanta
