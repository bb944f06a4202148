/*
 * Turns a set of drive credentials into JSON text and back. toText() writes the shape that
 * fromText() expects, and fromText() is all or nothing: text that is blank, malformed or lacking a
 * required member gives nothing instead of a partly filled set. The access token, its type, its
 * expiry and the scopes are required; the refresh and identity tokens may be absent.
 */
#include "drive_credentials.h"

#include "utils/json.h"

namespace orvanta {

QString DriveCredentials::toText() const {
    Json token = Json::object();
    token["type"] = tokenType.toStdString();
    token["data"] = accessToken.toStdString();
    // Converted to UTC so that the text ends in "Z", which fromText() insists on. Fractions of a
    // second are dropped.
    token["expiry"] = expiry.toUTC().toString(Qt::ISODate).toStdString();
    Json set = Json::object();
    set["accessToken"] = std::move(token);
    if (refreshToken) set["refreshToken"] = refreshToken->toStdString();
    // An absent identity token is written as null, while an absent refresh token is left out.
    // fromText() accepts null only for the identity token.
    set["idToken"] = idToken ? Json(idToken->toStdString()) : Json(nullptr);
    Json list = Json::array();
    for (const QString& scope : scopes) list.push_back(scope.toStdString());
    set["scopes"] = std::move(list);
    return QString::fromStdString(set.dump());
}

std::optional<DriveCredentials> DriveCredentials::fromText(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // With exceptions switched off, malformed text yields a discarded value, tested next.
    const Json set = Json::parse(text.toStdString(), nullptr, false);
    if (set.is_discarded() || !set.is_object()) return std::nullopt;
    const auto token = set.find("accessToken");
    if (token == set.end() || !token->is_object()) return std::nullopt;
    const auto type = token->find("type");
    const auto data = token->find("data");
    const auto expiry = token->find("expiry");
    if (type == token->end() || !type->is_string() || data == token->end() ||
        !data->is_string() || data->get<std::string>().empty() || expiry == token->end() ||
        !expiry->is_string())
        return std::nullopt;
    const QString expiryText = QString::fromStdString(expiry->get<std::string>());
    // Without the "Z" the time would be read as local time and the expiry would shift with the
    // machine's time zone.
    if (!expiryText.endsWith(u'Z')) return std::nullopt;
    DriveCredentials c;
    c.expiry = QDateTime::fromString(expiryText, Qt::ISODateWithMs);
    if (!c.expiry.isValid() || c.expiry.timeSpec() != Qt::UTC) return std::nullopt;
    c.tokenType = QString::fromStdString(type->get<std::string>());
    c.accessToken = QString::fromStdString(data->get<std::string>());
    const auto scopes = set.find("scopes");
    if (scopes == set.end() || !scopes->is_array()) return std::nullopt;
    for (const Json& scope : *scopes) {
        if (!scope.is_string()) return std::nullopt;
        c.scopes << QString::fromStdString(scope.get<std::string>());
    }
    const auto refresh = set.find("refreshToken");
    if (refresh != set.end()) {
        if (!refresh->is_string()) return std::nullopt;
        // An empty refresh token counts as none, so a set optional means there is text to use.
        if (!refresh->get<std::string>().empty())
            c.refreshToken = QString::fromStdString(refresh->get<std::string>());
    }
    const auto id = set.find("idToken");
    if (id != set.end() && !id->is_null()) {
        if (!id->is_string()) return std::nullopt;
        c.idToken = QString::fromStdString(id->get<std::string>());
    }
    return c;
}

}  // namespace orvanta
