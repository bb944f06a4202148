/*
 * Turns the portal's JSON answer into a taxpayer record and splits its single address text into
 * parts. fromPortalJson() takes the parts off the end of the comma list, so the order of its steps
 * matters. Names are compared through _key(), both there and in city().
 */
#include "gst_taxpayer.h"

#include <QtCore/QStringList>

namespace orvanta {

namespace {

bool isSixDigits(const QString& part) {
    if (part.size() != 6) return false;
    for (const QChar c : part)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

// A missing or null member gives an empty string, and a number is given as its JSON text.
QString GstTaxpayer::_s(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).trimmed();
    return QString::fromStdString(it->dump()).trimmed();
}

// "New Delhi" and "NEW-DELHI" both become "newdelhi".
QString GstTaxpayer::_key(const QString& text) {
    QString key;
    for (const QChar c : text.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key.append(c);
    return key;
}

std::optional<GstTaxpayer> GstTaxpayer::fromPortalJson(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    GstTaxpayer t;
    t.gstin = _s(answer, "gstin").toUpper();
    if (t.gstin.size() != 15) return std::nullopt;

    const auto pradr = answer.find("pradr");
    const QString addressText =
        pradr != answer.end() && pradr->is_object() ? _s(*pradr, "adr") : QString();
    QStringList all;
    for (const QString& part : addressText.split(u','))
        if (!part.trimmed().isEmpty()) all.append(part.trimmed());

    QStringList parts = all;
    if (!parts.isEmpty() && isSixDigits(parts.last())) {
        t.pincode = parts.takeLast();
        // At least three parts must remain, so one is left after state and district are taken. "12
        // MG Road, Indiranagar, Bengaluru, Bengaluru Urban, Karnataka, 560038" gives that PIN
        // code, Karnataka and Bengaluru Urban.
        if (parts.size() >= 3) {
            t.state = parts.takeLast();
            t.district = parts.takeLast();
        }
    }
    const QString districtKey = _key(t.district);
    const QString stateKey = _key(t.state);
    // Drops parts that repeat the district or state. When neither was found both keys are empty,
    // and only parts without a Latin letter or digit, such as "-", match.
    parts.removeIf([&](const QString& part) {
        const QString k = _key(part);
        return k == districtKey || k == stateKey;
    });
    // Three parts are required so that two stay for the address line; in the example the town is
    // Bengaluru.
    if (!t.district.isEmpty() && parts.size() >= 3) t.town = parts.takeLast();
    t.addressLine = parts.join(QStringLiteral(", "));
    t.address = all.join(QStringLiteral(", "));

    t.legalName = _s(answer, "lgnm");
    t.tradeName = _s(answer, "tradeNam");
    t.status = _s(answer, "sts");
    t.taxpayerType = _s(answer, "dty");
    t.constitution = _s(answer, "ctb");
    t.registeredOn = _s(answer, "rgdt");
    t.cancelledOn = _s(answer, "cxdt");
    return t;
}

std::optional<QString> GstTaxpayer::errorOf(const Json& answer) {
    const QString code = _s(answer, "errorCode");
    if (code.isEmpty()) return std::nullopt;
    const QString message = _s(answer, "message");
    return message.isEmpty() ? code : code + u' ' + message;
}

bool GstTaxpayer::isActive() const {
    return status.trimmed().toLower() == QStringLiteral("active");
}

QString GstTaxpayer::displayName() const {
    return tradeName.trimmed().isEmpty() ? legalName.trimmed() : tradeName.trimmed();
}

QString GstTaxpayer::city() const {
    if (town.isEmpty()) return district;
    if (district.isEmpty()) return town;
    // Names that differ only in case, blanks or punctuation are shown once.
    if (_key(town) == _key(district)) return town;
    return town + QStringLiteral(", ") + district;
}

}  // namespace orvanta
