/*
 * Turns a portal login into its stored JSON form and back. fromJson reads each text through
 * credentialText, which refuses values of another type, and toJson writes the same seven keys, so
 * a login written here reads back equal. withOwner gives a copy under another company and kind.
 */
#include "e_service_credential.h"

#include "utils/data_error.h"

namespace orvanta {

namespace {

// Names only the type found, so an error message can tell what is wrong without showing the stored
// value, which may be a password.
const char* credentialJsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "not text";
    }
}

QString credentialText(const Json& map, const char* key) {
    const auto it = map.find(key);
    // An absent key and a null both read as empty text, so a login stored without some field still
    // loads.
    if (it == map.end() || it->is_null()) return QString();
    if (!it->is_string())
        throw DataError(QStringLiteral("\"") + QLatin1String(key) + QStringLiteral("\" is ") +
                        QLatin1String(credentialJsonKind(*it)) + QStringLiteral(", not text"));
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

EServiceCredential::EServiceCredential(QString companyId, EServiceType serviceType, QString gstin,
                                       QString pan, QString mobile, QString userId,
                                       QString password)
    : companyId_(std::move(companyId)),
      serviceType_(serviceType),
      gstin_(std::move(gstin)),
      pan_(std::move(pan)),
      mobile_(std::move(mobile)),
      userId_(std::move(userId)),
      password_(std::move(password)) {}

EServiceCredential EServiceCredential::fromJson(const Json& map) {
    if (!map.is_object())
        throw DataError(QStringLiteral("the stored login is ") +
                        QLatin1String(credentialJsonKind(map)) + QStringLiteral(", not an object"));
    const QString kind = credentialText(map, "serviceType");
    // gst stands unless a stored name matches exactly, case included: "traces" gives traces, while
    // "Traces" or an empty text stays gst.
    EServiceType type = EServiceType::gst;
    for (EServiceType t : kEServiceTypes)
        if (orvanta::serviceType(t) == kind) type = t;
    return EServiceCredential(credentialText(map, "companyId"), type, credentialText(map, "gstin"),
                              credentialText(map, "pan"), credentialText(map, "mobile"),
                              credentialText(map, "userId"), credentialText(map, "password"));
}

Json EServiceCredential::toJson() const {
    Json out = Json::object();
    out["companyId"] = companyId_.toStdString();
    // The namespace is needed here, since inside the class the plain name finds the getter, which
    // takes no argument.
    out["serviceType"] = orvanta::serviceType(serviceType_).toStdString();
    out["gstin"] = gstin_.toStdString();
    out["pan"] = pan_.toStdString();
    out["mobile"] = mobile_.toStdString();
    out["userId"] = userId_.toStdString();
    out["password"] = password_.toStdString();
    return out;
}

EServiceCredential EServiceCredential::withOwner(const QString& companyId,
                                                 EServiceType type) const {
    // The members have no setters, so the change is made on a copy and this login stays as it was.
    EServiceCredential out = *this;
    out.companyId_ = companyId;
    out.serviceType_ = type;
    return out;
}

}  // namespace orvanta
