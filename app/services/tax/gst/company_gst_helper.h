#pragma once
// Whether the open company deals in GST: it does when its profile holds a GSTIN.
#include <QtCore/QString>

namespace orvanta {

class PreferenceStore;

class CompanyGstHelper {
public:
    // True when the preference <companyId>_gstin is present and not blank after trimming.
    static bool isGstApplicable(const QString& companyId);
    // The same in `prefs`.
    static bool isGstApplicable(const PreferenceStore& prefs, const QString& companyId);
    // Refreshes the two TDS flags, then isGstApplicableNotifier from the open company
    // ("active_company_id"); true when no company is open.
    static void refreshNotifier();
    // The same from the open company of `prefs` and its GSTIN there.
    static void refreshNotifier(const PreferenceStore& prefs);
};

}  // namespace orvanta
