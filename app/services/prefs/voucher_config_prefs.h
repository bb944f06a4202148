#pragma once
// The preferences of voucher numbering and layout: "<voucher type>_<field>"
// ("sales_starting_number"), kept per company under "<company id>_<voucher type>_<field>".
#include <QtCore/QString>

#include "services/prefs/preference_store.h"

namespace orvanta {

class VoucherConfigPrefs {
  public:
    // Flag preference: true once the global keys were moved to the companies.
    static constexpr const char* kMovedFlagKey = "voucher_config_per_company_v1";

    // "<companyId>_<key>", or `key` alone for an empty identifier.
    static QString key(const QString& companyId, const QString& key);

    // Once per installation, copies each global numbering key into every company folder's key
    // that is not set yet (flags, integers and texts; other kinds are not copied) and removes
    // the global key. Before the legacy split has run and while no company folder exists, it
    // changes nothing: the companies that will get those keys are not there yet.
    // RAISES DataError (the flag then stays unset and the next start moves the rest).
    static void migrateToPerCompany(PreferenceStore& prefs);
};

}  // namespace orvanta
