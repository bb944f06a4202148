#pragma once
// What the "/welcome" page shows, apart from its widgets: the active company named by the
// preferences, and its financial year, which it makes active on the database when the process
// has none yet.
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

class WelcomeState {
  public:
    using DatabaseSource = std::function<std::shared_ptr<SqliteDatabase>()>;

    // Reads "active_company_id"; false (nothing else read) when it is empty: the page gives
    // way to the control panel. Otherwise reads "active_company_name" and, while the
    // process-wide active year is unset, takes "<id>_financial_year" (this calendar year when
    // missing or not a number), makes it the company's active year on `database` when the
    // company has none, and sets the process-wide value to the company's active year (that year
    // without one). A database that fails leaves the value unset, with a debug line. True then.
    bool load(const PreferenceStore& prefs, const DatabaseSource& database);

    const QString& companyId() const { return companyId_; }
    // The name as the app bar shows it: "Company Name" (in the current language) when none.
    QString shownName() const;
    // "2025-26" for 2025; empty when unset.
    static QString fyText(const std::optional<int>& startYear);

  private:
    QString companyId_;
    QString companyName_;
};

}  // namespace orvanta
