#pragma once
// Whether the open company deals in TDS (it has a TAN) and in which mode ("MANUAL" or
// "DYNAMIC"; a missing mode counts as dynamic), and the filtering of TDS payable ledgers out of
// ledger lists of a company without TDS.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

class CompanyTdsHelper {
public:
    // True when the preference <companyId>_tan is present and not blank after trimming.
    static bool isTdsApplicable(const QString& companyId);
    // The same, read from `prefs`.
    static bool isTdsApplicable(const PreferenceStore& prefs, const QString& companyId);
    // Sets isTdsApplicableNotifier and isTdsDynamicNotifier from the open company; both false
    // when no company is open.
    static void refreshNotifier();
    // The same from the open company of `prefs`.
    static void refreshNotifier(const PreferenceStore& prefs);
    // Stores the mode in the preference <companyId>_tds_mode and in companies.tds_mode (no
    // sync_log row), then refreshes the flags. RAISES DataError; the preference stays written
    // when the update fails.
    static void setMode(SqliteDatabase& db, const QString& companyId, const QString& mode);
    // The rows as given while TDS applies to the company in `prefs` (it has a TAN there); else a
    // copy without the rows whose account_code is a TDS payable code (rows without a code stay).
    static std::vector<QVariantMap> filterLedgers(const std::vector<QVariantMap>& rows,
                                                  const PreferenceStore& prefs,
                                                  const QString& companyId);
    // The same for the open company, by isTdsApplicableNotifier.
    static std::vector<QVariantMap> filterLedgers(const std::vector<QVariantMap>& rows);
    // True for codes beginning "ACC_TDS_" other than "ACC_TDS_RECEIVABLE"
    // (TdsLedgers::isPayableCode).
    static bool isTdsPayableCode(const std::optional<QString>& accountCode);

    static QString _modeKey(const QString& companyId);
};

}  // namespace orvanta
