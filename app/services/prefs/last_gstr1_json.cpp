/*
 * Keeps a saved file's date and month as two separate text preferences per company and joins them
 * again into one record on reading.
 */
#include "services/prefs/last_gstr1_json.h"

#include "services/prefs/preference_store.h"

namespace orvanta {

QString LastGstr1JsonPrefs::dateKey(const QString& companyId) {
    return companyId + QStringLiteral("_last_gstr1_json_date");
}

QString LastGstr1JsonPrefs::monthKey(const QString& companyId) {
    return companyId + QStringLiteral("_last_gstr1_json_month");
}

void LastGstr1JsonPrefs::record(PreferenceStore& prefs, const QString& companyId,
                                const LastGstr1Json& file) {
    // Each setString commits on its own, the date first. If a company's first record fails in
    // between, read() finds no month and answers nothing.
    prefs.setString(dateKey(companyId), file.date);
    prefs.setString(monthKey(companyId), file.month);
}

std::optional<LastGstr1Json> LastGstr1JsonPrefs::read(const PreferenceStore& prefs,
                                                      const QString& companyId) {
    const std::optional<QString> date = prefs.getString(dateKey(companyId));
    const std::optional<QString> month = prefs.getString(monthKey(companyId));
    // One text without the other is no record; an empty text still counts as stored.
    if (!date || !month) return std::nullopt;
    return LastGstr1Json{*date, *month};
}

}  // namespace orvanta
