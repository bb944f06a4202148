/*
 * Derives the TDS state of a company from its preferences, publishes the open company's state in
 * two notifiers and uses it to filter ledger rows. Setting a mode writes it first and refreshes
 * the notifiers afterwards. The filter that takes no preference store goes by the notifier, so it
 * is only as fresh as the last refreshNotifier() call.
 */
#include "company_tds_helper.h"

#include "models/notifiers/app_notifiers.h"
#include "services/accounts/tds_ledgers.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

QString CompanyTdsHelper::_modeKey(const QString& companyId) {
    return companyId + QStringLiteral("_tds_mode");
}

bool CompanyTdsHelper::isTdsApplicable(const QString& companyId) {
    return isTdsApplicable(PreferenceStore::instance(), companyId);
}

bool CompanyTdsHelper::isTdsApplicable(const PreferenceStore& prefs, const QString& companyId) {
    const auto tan = prefs.getString(companyId + QStringLiteral("_tan"));
    return tan && !tan->trimmed().isEmpty();
}

void CompanyTdsHelper::refreshNotifier() {
    refreshNotifier(PreferenceStore::instance());
}

void CompanyTdsHelper::refreshNotifier(const PreferenceStore& prefs) {
    const QString companyId = ActiveCompany::id(prefs);
    if (companyId.isEmpty()) {
        isTdsApplicableNotifier().setValue(false);
        isTdsDynamicNotifier().setValue(false);
        return;
    }
    const bool applies = isTdsApplicable(prefs, companyId);
    // The mode is compared exactly below, so only a missing mode or the very text DYNAMIC counts
    // as dynamic. Without a TAN the dynamic flag is false whatever the mode says.
    const QString mode =
        prefs.getString(_modeKey(companyId)).value_or(QStringLiteral("DYNAMIC"));
    isTdsApplicableNotifier().setValue(applies);
    isTdsDynamicNotifier().setValue(applies && mode == QLatin1String("DYNAMIC"));
}

// The refresh comes last because it reads the mode back from the preferences. It looks at the open
// company, which need not be `companyId`; then the flags do not show the mode just set.
void CompanyTdsHelper::setMode(SqliteDatabase& db, const QString& companyId, const QString& mode) {
    PreferenceStore::instance().setString(_modeKey(companyId), mode);
    db.execute(QStringLiteral("UPDATE companies SET tds_mode = ? WHERE id = ?"), {mode, companyId});
    refreshNotifier();
}

namespace {

std::vector<QVariantMap> withoutTdsPayables(const std::vector<QVariantMap>& rows, bool tdsApplies) {
    if (tdsApplies) return rows;
    std::vector<QVariantMap> kept;
    for (const QVariantMap& row : rows) {
        // A missing column gives an invalid value, which is tested before it is turned into text.
        const QVariant code = row.value(QStringLiteral("account_code"));
        if (code.isValid() && CompanyTdsHelper::isTdsPayableCode(code.toString())) continue;
        kept.push_back(row);
    }
    return kept;
}

}  // namespace

std::vector<QVariantMap> CompanyTdsHelper::filterLedgers(const std::vector<QVariantMap>& rows,
                                                         const PreferenceStore& prefs,
                                                         const QString& companyId) {
    return withoutTdsPayables(rows, isTdsApplicable(prefs, companyId));
}

std::vector<QVariantMap> CompanyTdsHelper::filterLedgers(const std::vector<QVariantMap>& rows) {
    return withoutTdsPayables(rows, isTdsApplicableNotifier().value());
}

bool CompanyTdsHelper::isTdsPayableCode(const std::optional<QString>& accountCode) {
    return TdsLedgers::isPayableCode(accountCode);
}

}  // namespace orvanta
