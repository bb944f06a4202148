#pragma once
// The letterhead an item bill prints under, as the sale bill, the purchase bill and the two
// notes hold it: the company's name and address, its contacts, the MSME number and the bank
// details where the company shows them, the UPI id, the logo and the terms.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "services/prefs/company_profile_prefs.h"
#include "services/vouchers/voucher_tax_id_snapshot.h"

namespace orvanta {

class VoucherLetterhead {
  public:
    QString _companyName;
    QString _companyAddress;
    QString _companyMsme;  // only when the company shows it
    QString _companyPhone;
    QString _companyEmail;
    std::optional<QString> _companyLogoPath;
    QString _companyUpiId;
    // "bank_name", "branch", "account_no", "ifsc" in that order; empty when not shown.
    std::vector<std::pair<QString, QString>> _companyBankDetails;
    QStringList _companyTermsAndConditions;

    // The letterhead as a stored bill's company snapshot keeps it, under `gstin`.
    BillLetterhead billLetterhead(const QString& gstin) const;

    // Fills every field from `profile`: the address joined (BillLetterhead::joinAddress), the
    // MSME number only when shown and not blank, the bank details only when shown, the UPI id
    // as it stands (a bill that prints it only when shown clears it first), no logo for an
    // empty path, the terms one per line, trimmed, blank lines left out.
    void _fillLetterhead(const CompanyProfilePrefs& profile);
};

}  // namespace orvanta
