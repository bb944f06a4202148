#pragma once
// What a scan of one photo or PDF gives: a party, an item or a delivery challan. Every field may
// be absent; a record is never refused for missing fields.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "models/desktop_item_line.h"
#include "models/scanned_item_result.h"
#include "models/scanned_party_result.h"
#include "utils/json.h"

namespace orvanta {

// The conversions of the answer's members. Text: missing or null gives none, a string itself,
// any other value its JSON text (a number its digits). Number: missing or null gives none, a
// number itself, any other value its text parsed as a number; RAISES DataError (a format error)
// when that text is no number ("18%").
std::optional<QString> scannedText(const Json& object, const char* key);
std::optional<double> scannedNumber(const Json& object, const char* key);

struct ScannedChallanItemResult {
    std::optional<QString> description;
    std::optional<double> quantity;
    std::optional<QString> unit;
    std::optional<double> rate;
    static ScannedChallanItemResult fromJson(const Json& object);
    // The line as a bill's item grid takes it: text trimmed, unit in capitals, what is missing
    // empty or 0, HSN and rate left for the grid to fill from the item master by name.
    DesktopItemLine gridLine() const;
};

struct ScannedChallanResult {
    std::optional<QString> challanNo;
    std::optional<QString> challanDate;  // as the provider wrote it
    std::vector<ScannedChallanItemResult> items;
    // "items" missing or null gives no lines; entries that are not objects are skipped. RAISES
    // DataError (a type error) when "items" is not a list.
    static ScannedChallanResult fromJson(const Json& object);
};

}  // namespace orvanta
