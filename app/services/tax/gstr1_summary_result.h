#pragma once
// The GSTR-1 summary of a period: the 29 rows of the return's tables, the tax liability and the
// bills sorted into the return's sections.
#include <vector>

#include "services/tax/gst_invoice_row.h"
#include "services/tax/gst_section_row.h"

namespace orvanta {

struct Gstr1SummaryResult {
    std::vector<GstSectionRow> rows;  // in the order of the return's tables
    // Each tax over B2B + B2CL + B2CS - CDNR - CDNUR; totalTax is their sum. Not rounded.
    double totalCgst = 0;
    double totalSgst = 0;
    double totalIgst = 0;
    double totalTax = 0;
    // The bills of each section in date order, then row id; values as stored (unsigned).
    std::vector<GstInvoiceRow> b2b;    // sale bills to registered parties
    std::vector<GstInvoiceRow> b2cl;   // large inter-state sale bills to unregistered parties
    std::vector<GstInvoiceRow> b2cs;   // every other sale bill to an unregistered party
    std::vector<GstInvoiceRow> cdnr;   // credit notes to registered parties
    std::vector<GstInvoiceRow> cdnur;  // every credit note to an unregistered party
};

}  // namespace orvanta
