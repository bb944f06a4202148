#pragma once
// The annual return of a period as its summary screen and portal file take it.
#include <vector>

#include "services/tax/returns/gst_section_row.h"
#include "utils/json.h"

namespace orvanta {

struct Gstr9SummaryResult {
    // The 27 rows of the summary (count and invoiceValue always 0), not rounded.
    std::vector<GstSectionRow> rows;
    // The portal's tables 4, 5, 6, 7 and 10, members in the portal's order, amounts rounded to
    // paise.
    Json jsonTable4 = Json::object();
    Json jsonTable5 = Json::object();
    Json jsonTable6 = Json::object();
    Json jsonTable7 = Json::object();
    Json jsonTable10 = Json::object();
    // The taxes of row 4N (supplies less credit notes), not rounded.
    double totalCgst = 0;
    double totalSgst = 0;
    double totalIgst = 0;
};

}  // namespace orvanta
