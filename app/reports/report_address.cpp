/*
 * Puts together the address and contact texts of a letterhead from stored preferences. block()
 * reads four texts through text() and passes them to lines(), which works on strings alone, while
 * contact() reads its own texts the same way. Nothing is kept between calls, so each call reads
 * the store again.
 */
#include "reports/report_address.h"

#include <QtCore/QStringList>

#include "services/prefs/preference_store.h"

namespace orvanta {

QString ReportAddress::text(PreferenceStore& prefs, const QString& companyId, const char* field) {
    return prefs.getString(companyId + QLatin1Char('_') + QLatin1String(field)).value_or(QString());
}

QString ReportAddress::lines(const QString& street, const QString& area, const QString& state,
                             const QString& pincode) {
    QStringList second;
    for (const QString& part : {area.trimmed(), state.trimmed()})
        if (!part.isEmpty()) second << part;
    QString place = second.join(QStringLiteral(", "));
    // The hyphen does not depend on the place before it: area "Civil Lines", a blank state and
    // "141001" give "Civil Lines-141001".
    if (!pincode.trimmed().isEmpty()) place += QLatin1Char('-') + pincode.trimmed();
    QStringList out;
    for (const QString& line : {street.trimmed(), place})
        if (!line.isEmpty()) out << line;
    return out.join(QLatin1Char('\n'));
}

QString ReportAddress::block(PreferenceStore& prefs, const QString& companyId) {
    return lines(text(prefs, companyId, "street"), text(prefs, companyId, "area"),
                 text(prefs, companyId, "state"), text(prefs, companyId, "pincode"));
}

ReportContact ReportAddress::contact(PreferenceStore& prefs, const QString& companyId) {
    ReportContact c;
    c.mobile = text(prefs, companyId, "mobile");
    c.email = text(prefs, companyId, "email");
    const bool showMsme =
        prefs.getBool(companyId + QStringLiteral("_show_msme_number")).value_or(false);
    if (showMsme) c.msme = text(prefs, companyId, "msme");
    return c;
}

}  // namespace orvanta
