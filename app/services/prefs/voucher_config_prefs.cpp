/*
 * Moves the global voucher preferences to per-company keys, walking each pair of voucher type and
 * field. A flag in the same store ends later runs early. Each write commits on its own, so the
 * order copy, remove, flag is what lets an interrupted run be continued.
 */
#include "voucher_config_prefs.h"

#include "services/paths/company_folders.h"

namespace orvanta {

namespace {
constexpr const char* kVoucherTypes[] = {"sales",      "purchase",    "journal", "contra",
                                         "debit_note", "credit_note", "payment"};
constexpr const char* kFields[] = {"prefix",     "app_generated",    "starting_number",
                                   "paper_size", "item_description", "internal_number"};
}  // namespace

QString VoucherConfigPrefs::key(const QString& companyId, const QString& key) {
    return companyId.isEmpty() ? key : companyId + QLatin1Char('_') + key;
}

void VoucherConfigPrefs::migrateToPerCompany(PreferenceStore& prefs) {
    // An absent flag is an empty optional, which is unequal to true, so the move goes on.
    if (prefs.getBool(QString::fromLatin1(kMovedFlagKey)) == true) return;
    const QStringList companies = CompanyFolders::ids();
    // Returns without setting the flag, so a later call tries again. With the marker set, an empty
    // company list is final: the global keys are removed and the flag is set.
    if (companies.isEmpty() &&
        prefs.getBool(QString::fromLatin1(CompanyFolders::kMarkerKey)) != true)
        return;
    for (const char* type : kVoucherTypes) {
        for (const char* field : kFields) {
            const QString global =
                QString::fromLatin1(type) + QLatin1Char('_') + QString::fromLatin1(field);
            const QVariant value = prefs.get(global);
            if (!value.isValid()) continue;
            const int kind = value.typeId();
            const bool copyable = kind == QMetaType::Bool || kind == QMetaType::LongLong ||
                                  kind == QMetaType::QString;
            for (const QString& companyId : companies) {
                const QString own = key(companyId, global);
                // A company's own value wins over the global one, which also keeps a repeated run
                // from overwriting copies made before: "sales_prefix" fills "c1_sales_prefix" only
                // while that is unset.
                if (copyable && !prefs.contains(own)) prefs.set(own, value);
            }
            // Removed only after the loop over the companies, so a failed copy leaves the global
            // value for the next run.
            prefs.remove(global);
        }
    }
    prefs.setBool(QString::fromLatin1(kMovedFlagKey), true);
}

}  // namespace orvanta
