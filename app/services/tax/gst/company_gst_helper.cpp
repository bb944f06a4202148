#include "company_gst_helper.h"

#include "models/notifiers/app_notifiers.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/tds/company_tds_helper.h"

namespace orvanta {

bool CompanyGstHelper::isGstApplicable(const QString& companyId) {
    const auto gstin = PreferenceStore::instance().getString(companyId + QStringLiteral("_gstin"));
    return gstin && !gstin->trimmed().isEmpty();
}

void CompanyGstHelper::refreshNotifier() {
    CompanyTdsHelper::refreshNotifier();
    const QString companyId = ActiveCompany::id();
    isGstApplicableNotifier().setValue(companyId.isEmpty() ? true : isGstApplicable(companyId));
}

}  // namespace orvanta
