#pragma once
// The sale bill's challan scan and the item grid's seed: whether an AI provider is set up, the
// scan running, the lines it read, and the lines a fresh grid starts from.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "models/desktop_item_line.h"
#include "services/ai/scanned_results.h"

namespace orvanta {

class SaleBillScanPart {
  public:
    bool _isAiActive = false;  // some AI provider has a key (decided once at start-up)
    bool _isScanning = false;
    std::vector<ScannedChallanItemResult> _pendingScannedItems;
    // The lines a fresh item grid starts from (after a paste or a scan); emptied at the grid's
    // first change. A new _gridVersion makes the screen build a fresh grid.
    std::vector<DesktopItemLine> _pendingGridLines;
    int _gridVersion = 0;

    // A challan date: day, month, year as a date box reads it, or year-month-day when the first
    // part has four digits; none for anything else, and for a day that does not exist.
    static std::optional<QDate> _tryParseDdMmYyyy(const QString& text);
};

}  // namespace orvanta
