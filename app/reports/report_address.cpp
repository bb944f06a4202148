#include "reports/report_address.h"

#include <QtCore/QStringList>

#include "services/prefs/preference_store.h"

namespace orvanta {
namespace {

QString profileText(const QString& companyId, const char* field) {
    return PreferenceStore::instance()
        .getString(companyId + QLatin1Char('_') + QLatin1String(field))
        .value_or(QString());
}

}  // namespace

QString ReportAddress::lines(const QString& street, const QString& area, const QString& state,
                             const QString& pincode) {
    QStringList second;
    for (const QString& part : {area.trimmed(), state.trimmed()})
        if (!part.isEmpty()) second << part;
    QString place = second.join(QStringLiteral(", "));
    if (!pincode.trimmed().isEmpty()) place += QLatin1Char('-') + pincode.trimmed();
    QStringList out;
    for (const QString& line : {street.trimmed(), place})
        if (!line.isEmpty()) out << line;
    return out.join(QLatin1Char('\n'));
}

QString ReportAddress::block(const QString& companyId) {
    return lines(profileText(companyId, "street"), profileText(companyId, "area"),
                 profileText(companyId, "state"), profileText(companyId, "pincode"));
}

ReportContact ReportAddress::contact(const QString& companyId) {
    ReportContact c;
    c.mobile = profileText(companyId, "mobile");
    c.email = profileText(companyId, "email");
    const bool showMsme = PreferenceStore::instance()
                              .getBool(companyId + QStringLiteral("_show_msme_number"))
                              .value_or(false);
    if (showMsme) c.msme = profileText(companyId, "msme");
    return c;
}

}  // namespace orvanta
