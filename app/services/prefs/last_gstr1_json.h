#pragma once
// The last GSTR-1 portal file saved for a company, as its transactions dashboard shows it, kept
// in the preferences "<company id>_last_gstr1_json_date" (the day it was saved, yyyy-mm-dd) and
// "<company id>_last_gstr1_json_month" (the return period it holds, mmyyyy as its "fp").
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class PreferenceStore;

struct LastGstr1Json {
    QString date;   // yyyy-mm-dd
    QString month;  // mmyyyy
};

class LastGstr1JsonPrefs {
  public:
    static QString dateKey(const QString& companyId);
    static QString monthKey(const QString& companyId);
    // Records a file saved on `date` for the period `month`. RAISES DataError when the store
    // cannot be written.
    static void record(PreferenceStore& prefs, const QString& companyId, const LastGstr1Json& file);
    // The company's record when both texts are stored, else nothing.
    static std::optional<LastGstr1Json> read(const PreferenceStore& prefs, const QString& companyId);
};

}  // namespace orvanta
