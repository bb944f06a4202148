#pragma once
// One sale bill or credit note of a GSTR-1 period, as the return engine reads it.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta {

struct GstInvoiceRow {
    qint64 id = 0;  // invoice_master row id
    QString invoiceNo;
    QString invoiceDate;    // yyyy-mm-dd
    QString partyGstin;     // as billed, trimmed; empty for an unregistered party
    QString placeOfSupply;  // customer_state_code as stored
    // The company's state code is not empty and differs from the customer's.
    bool interState = false;
    // Header values as stored (a credit note's are positive too).
    double taxableValue = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double invoiceValue = 0;       // grand_total
    // The adjusted taxable value of the bill's nil-rated lines (GstBillLines::isNilRated): the
    // part of taxableValue and invoiceValue that goes to the return's nil-rated table rather
    // than to the bill's section. 0 for a bill without such lines.
    double nilValue = 0;
    qint64 originalInvoiceId = 0;  // the bill a note corrects; 0 when none is named
    // A credit note to an unregistered party that the portal takes in its CDNUR table: the note
    // is inter-state and corrects a bill that is itself in B2CL (by that bill's own date).
    bool onB2clBill = false;
};

}  // namespace orvanta
