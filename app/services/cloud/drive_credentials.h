#pragma once
// A company's drive sign-in as the credential store keeps it: the JSON text
// {"accessToken": {"type", "data", "expiry"}, "refreshToken", "idToken", "scopes"}.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace orvanta {

struct DriveCredentials {
    QString tokenType = QStringLiteral("Bearer");
    QString accessToken;
    QDateTime expiry;  // UTC
    std::optional<QString> refreshToken;
    std::optional<QString> idToken;
    QStringList scopes;

    // The stored JSON text; the expiry in ISO-8601 extended form ending in "Z".
    QString toText() const;
    // The set of a stored text; nothing when it does not parse completely (no access token, an
    // expiry that is not a UTC time, no "scopes").
    static std::optional<DriveCredentials> fromText(const QString& text);
};

}  // namespace orvanta
