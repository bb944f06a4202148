#include "cheque_format_store.h"

#include "services/prefs/preference_store.h"

namespace orvanta {

namespace {
QString switchKey(const QString& companyId) {
    return companyId + QStringLiteral("_payment_cheque_printing");
}
}  // namespace

bool ChequeFormatStore::isEnabled(const QString& companyId) {
    return PreferenceStore::instance().getBool(switchKey(companyId)).value_or(true);
}

void ChequeFormatStore::setEnabled(const QString& companyId, bool enabled) {
    PreferenceStore::instance().setBool(switchKey(companyId), enabled);
}

}  // namespace orvanta
