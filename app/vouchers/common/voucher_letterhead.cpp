/*
 * Copies the company profile into the letterhead fields, applying the rules on what is shown, and
 * hands them out as a BillLetterhead.
 */
#include "vouchers/common/voucher_letterhead.h"

namespace orvanta {

// The values are matched by position, so their order must follow the members of BillLetterhead.
BillLetterhead VoucherLetterhead::billLetterhead(const QString& gstin) const {
    return {_companyName,
            _companyAddress,
            gstin,
            _companyMsme,
            _companyPhone,
            _companyEmail,
            _companyLogoPath,
            _companyUpiId,
            _companyBankDetails,
            _companyTermsAndConditions};
}

void VoucherLetterhead::_fillLetterhead(const CompanyProfilePrefs& p) {
    _companyName = p.name;
    _companyAddress = BillLetterhead::joinAddress(p.street, p.area, p.district, p.state, p.pincode);
    _companyPhone = p.mobile;
    _companyEmail = p.email;
    _companyMsme = p.showMsme && !p.msme.trimmed().isEmpty() ? p.msme : QString();
    // Cleared first because the object can be filled again: rows of an earlier profile must not
    // remain when the bank is no longer shown.
    _companyBankDetails.clear();
    if (p.showBank)
        _companyBankDetails = {{QStringLiteral("bank_name"), p.bankName},
                               {QStringLiteral("branch"), p.branch},
                               {QStringLiteral("account_no"), p.accountNo},
                               {QStringLiteral("ifsc"), p.ifsc}};
    _companyUpiId = p.upiId;
    _companyLogoPath = p.logoPath.isEmpty() ? std::nullopt : std::optional<QString>(p.logoPath);
    _companyTermsAndConditions.clear();
    // Terms of "A", a blank line and " B " become the two entries "A" and "B".
    for (const QString& line : p.billTerms.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) _companyTermsAndConditions << line.trimmed();
}

}  // namespace orvanta
