#pragma once
// What a year-end closing did: the result map the closing summary shows.
#include <QtCore/QString>

#include <utility>
#include <vector>

#include "utils/json.h"

namespace orvanta {

struct FyClosingResult {
    bool alreadyClosed = false;  // the year was closed before the call; nothing was done
    int fyStartYear = 0;
    double netProfitLoss = 0.0;  // profit positive, loss negative; 0 when already closed
    // Root group code -> signed total (debit positive) of the closed ledgers under it, in the
    // order the roots first had a line.
    std::vector<std::pair<QString, double>> groupBreakdown;

    // {"alreadyClosed", "fyStartYear", "netProfitLoss", "groupBreakdown"} in this order.
    Json toJson() const {
        Json breakdown = Json::object();
        for (const auto& [root, total] : groupBreakdown) breakdown[root.toStdString()] = total;
        return Json{{"alreadyClosed", alreadyClosed},
                    {"fyStartYear", fyStartYear},
                    {"netProfitLoss", netProfitLoss},
                    {"groupBreakdown", breakdown}};
    }
};

}  // namespace orvanta
