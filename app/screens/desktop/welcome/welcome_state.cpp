/*
 * Reads the active company from the preferences and settles the process-wide financial year if
 * none is set. load() fills the fields that the name getters read, so it has to succeed first.
 */
#include "screens/desktop/welcome/welcome_state.h"

#include <QtCore/QDebug>

#include <exception>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"

namespace orvanta {

bool WelcomeState::load(const PreferenceStore& prefs, const DatabaseSource& database) {
    const QString id = prefs.getString(QStringLiteral("active_company_id")).value_or(QString());
    if (id.isEmpty()) return false;
    const QString name = prefs.getString(QStringLiteral("active_company_name")).value_or(QString());
    if (!activeFYStartYearNotifier().value()) {
        bool ok = false;
        const QString stored =
            prefs.get(id + QStringLiteral("_financial_year")).toString().trimmed();
        int year = stored.toInt(&ok);
        if (!ok) year = Clock::today().year();
        // The year is read back after the bootstrap, because a year the company already has goes
        // before `year`.
        try {
            const std::shared_ptr<SqliteDatabase> db = database();
            FinancialYearHelper::bootstrapIfNeeded(*db, id, year);
            activeFYStartYearNotifier().setValue(
                FinancialYearHelper::getActiveFYStartYear(*db, id).value_or(year));
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("WelcomeScreen error: ") +
                                      QString::fromUtf8(e.what());
        }
    }
    // Reached even when the database failed, so the company is shown without a year. An earlier
    // `return false` leaves the old values.
    companyId_ = id;
    companyName_ = name;
    return true;
}

QString WelcomeState::shownName() const {
    return companyName_.isEmpty()
               ? AppStrings::of(QStringLiteral("welcome_company_name_placeholder"))
               : companyName_;
}

QString WelcomeState::fyText(const std::optional<int>& startYear) {
    if (!startYear) return QString();
    // The remainder and the padding keep two digits: 1999 gives 2000 % 100 = 0 and so "1999-00".
    return QString::number(*startYear) + QLatin1Char('-') +
           QStringLiteral("%1").arg((*startYear + 1) % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace orvanta
