#pragma once
// The sale bill's letterhead: the company's as every item bill holds it, or that of the bill
// series chosen for the bill (its own name, address, contacts, bank details, logo and terms,
// the company then the brand's owner), with the GSTIN, PAN, place and PIN code the bill and its
// e-way file name, and whether the bill is a job worker's or a trader's.
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "services/vouchers/bills/bill_series.h"
#include "vouchers/common/voucher_letterhead.h"

namespace orvanta {

class SaleBillLetterhead : public VoucherLetterhead {
  public:
    QString _companyArea;
    QString _myGstin;
    QString _myPan;
    QString _myPinCode;
    QString _invoiceType = QStringLiteral("JOB_WORK");
    QString _ownCompanyName;
    QString _brandOf;  // the company's own name while a series is chosen
    std::vector<BillSeries> _seriesList;
    std::optional<BillSeries> _selectedSeries;
    // The series the bill is printed under; none: the company's own letterhead.
    void chooseSeries(std::optional<BillSeries> series) { _selectedSeries = std::move(series); }

    // Fills the letterhead from the company's profile and the chosen series: a chosen series
    // gives its value even when it is empty; the state, GSTIN, PAN and MSME number are always
    // the company's; the UPI id prints only when the company shows it.
    void _fillSaleLetterhead(CompanyProfilePrefs profile);
};

}  // namespace orvanta
