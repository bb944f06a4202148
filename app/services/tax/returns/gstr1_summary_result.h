#pragma once
// The GSTR-1 summary of a period: the 29 rows of the return's tables, the tax liability, the
// bills sorted into the return's sections and the nil-rated supplies by kind.
#include <array>
#include <vector>

#include "services/tax/returns/gst_invoice_row.h"
#include "services/tax/returns/gst_section_row.h"

namespace orvanta {

// The nil-rated supplies of one kind of the return's nil-rated table: the adjusted taxable value
// of the nil-rated lines of sale bills less those of credit notes (negative when the notes
// exceed the sales), not rounded.
struct GstNilSupply {
    bool present = false;  // some bill or note of the period has such a line
    int documents = 0;     // the bills and notes with such lines
    double amount = 0;
};

struct Gstr1SummaryResult {
    // The kinds of the nil-rated table, in the return's order: inter-state to registered and to
    // unregistered parties, then intra-state to registered and to unregistered parties.
    enum NilKind { kNilInterB2b, kNilInterB2c, kNilIntraB2b, kNilIntraB2c, kNilKinds };
    // The portal's name of a kind: "INTRB2B", "INTRB2C", "INTRAB2B", "INTRAB2C".
    static const char* nilSupplyType(int kind) {
        static const char* const names[kNilKinds] = {"INTRB2B", "INTRB2C", "INTRAB2B", "INTRAB2C"};
        return names[kind];
    }

    std::vector<GstSectionRow> rows;  // in the order of the return's tables
    // Each tax over B2B + B2CL + B2CS - CDNR - CDNUR; totalTax is their sum. Not rounded.
    double totalCgst = 0;
    double totalSgst = 0;
    double totalIgst = 0;
    double totalTax = 0;
    // The bills of each section in date order, then row id; values as stored (unsigned). A bill
    // with nil-rated lines beside taxed ones stands in its section with those lines' value in
    // its nilValue; one whose item lines are all nil-rated stands in nilSales or nilNotes
    // instead.
    std::vector<GstInvoiceRow> b2b;    // sale bills to registered parties
    std::vector<GstInvoiceRow> b2cl;   // large inter-state sale bills to unregistered parties
    std::vector<GstInvoiceRow> b2cs;   // every other sale bill to an unregistered party
    std::vector<GstInvoiceRow> cdnr;   // credit notes to registered parties
    std::vector<GstInvoiceRow> cdnur;  // every credit note to an unregistered party
    std::vector<GstInvoiceRow> nilSales;  // sale bills of nil-rated lines only
    std::vector<GstInvoiceRow> nilNotes;  // credit notes of nil-rated lines only
    // The nil-rated table by kind (NilKind), sales less credit notes.
    std::array<GstNilSupply, kNilKinds> nil{};
};

}  // namespace orvanta
