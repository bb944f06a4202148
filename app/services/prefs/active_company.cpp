/*
 * Each call goes straight to the given store and nothing is cached here, so a read sees that
 * store's own view, not a later write from another window.
 */
#include "active_company.h"

namespace orvanta {

QString ActiveCompany::id(const PreferenceStore& prefs) {
    return prefs.getString(QString::fromLatin1(kIdKey)).value_or(QString());
}

void ActiveCompany::setId(const QString& companyId, PreferenceStore& prefs) {
    prefs.setString(QString::fromLatin1(kIdKey), companyId);
}

void ActiveCompany::clear(PreferenceStore& prefs) {
    prefs.remove(QString::fromLatin1(kIdKey));
}

}  // namespace orvanta
