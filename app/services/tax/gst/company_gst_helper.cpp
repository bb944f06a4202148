/*
 * Decides from one stored text whether a company deals in GST and publishes the answer for the
 * open company. The overloads without a store pass on the shared PreferenceStore, so both forms
 * follow one rule.
 */
#include "company_gst_helper.h"

#include "models/notifiers/app_notifiers.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/tds/company_tds_helper.h"

namespace orvanta {

bool CompanyGstHelper::isGstApplicable(const QString& companyId) {
    return isGstApplicable(PreferenceStore::instance(), companyId);
}

bool CompanyGstHelper::isGstApplicable(const PreferenceStore& prefs, const QString& companyId) {
    const auto gstin = prefs.getString(companyId + QStringLiteral("_gstin"));
    return gstin && !gstin->trimmed().isEmpty();
}

void CompanyGstHelper::refreshNotifier() {
    refreshNotifier(PreferenceStore::instance());
}

void CompanyGstHelper::refreshNotifier(const PreferenceStore& prefs) {
    CompanyTdsHelper::refreshNotifier(prefs);
    const QString companyId = ActiveCompany::id(prefs);
    // An empty id would look up the bare key "_gstin", so it is answered without a lookup.
    isGstApplicableNotifier().setValue(companyId.isEmpty() ? true
                                                           : isGstApplicable(prefs, companyId));
}

}  // namespace orvanta
