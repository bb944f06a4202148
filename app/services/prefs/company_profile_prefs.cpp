/*
 * Builds a company's profile from separate preferences, each read under the company's identifier
 * plus a fixed suffix. The values come from the store's view in memory, so no SQL runs per field
 * once the store is open.
 */
#include "services/prefs/company_profile_prefs.h"

#include "services/prefs/preference_store.h"

namespace orvanta {

CompanyProfilePrefs CompanyProfilePrefs::read(const QString& companyId) {
    return read(PreferenceStore::instance(), companyId);
}

CompanyProfilePrefs CompanyProfilePrefs::read(const PreferenceStore& prefs,
                                              const QString& companyId) {
    // For company "c1" the suffix "_name" reads the key "c1_name". A value stored with another
    // type counts as absent.
    const auto text = [&](const char* suffix) {
        return prefs.getString(companyId + QString::fromLatin1(suffix)).value_or(QString());
    };
    // The fallback stands in only when no bool is stored: a stored false keeps showBank off
    // although its default is true.
    const auto flag = [&](const char* suffix, bool fallback) {
        return prefs.getBool(companyId + QString::fromLatin1(suffix)).value_or(fallback);
    };
    CompanyProfilePrefs p;
    p.name = text("_name");
    p.street = text("_street");
    p.area = text("_area");
    p.district = text("_district");
    p.state = text("_state");
    p.pincode = text("_pincode");
    p.gstin = text("_gstin");
    p.pan = text("_pan");
    p.mobile = text("_mobile");
    p.email = text("_email");
    p.msme = text("_msme");
    p.bankName = text("_bank_name");
    // The suffix is the stored key and differs from the field's name, as for ifsc below; renaming
    // it would lose sight of saved values.
    p.branch = text("_branch_address");
    p.accountNo = text("_account_no");
    p.ifsc = text("_ifsc_code");
    p.upiId = text("_upi_id");
    p.billTerms = text("_bill_terms");
    p.logoPath = text("_logo_path");
    p.showMsme = flag("_show_msme_number", false);
    p.showBank = flag("_show_bank_details", true);
    p.showUpi = flag("_show_upi_setup", false);
    p.isJobWorker = flag("_is_job_worker", false);
    return p;
}

}  // namespace orvanta
