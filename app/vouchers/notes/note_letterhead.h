#pragma once
// The note's letterhead: the company's as every item bill holds it, with its GSTIN and PAN, the
// place and PIN code the debit note's e-way bill names, and on the credit note the bill series
// it adopts from its original bill (whose letterhead it then prints, under the series' owner).
#include <QtCore/QString>

#include "vouchers/common/voucher_letterhead.h"

namespace orvanta {

class NoteLetterhead : public VoucherLetterhead {
  public:
    QString _companyGstin;
    QString _companyPan;
    QString _companyArea;     // debit note: for the e-way bill
    QString _companyPincode;  // debit note: for the e-way bill
    QString _seriesId;        // credit note: the adopted bill series
    QString _brandOf;         // credit note: the company that owns the series letterhead
};

}  // namespace orvanta
