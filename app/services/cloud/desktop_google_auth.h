#pragma once
// The desktop sign-in to a cloud-drive account and the company's stored drive credentials.
//
// The sign-in runs OAuth 2.0's authorization-code flow for installed programs with PKCE: the
// system's browser shows the provider's pages, which send the browser back to a short-lived
// listener on 127.0.0.1; the code taken there (only with the state this sign-in drew) is
// exchanged for tokens. The credentials live in the OS credential store under
// "gdrive_cred_<company id>", nowhere else. Each step is appended to "orvanta_signin.log" in
// the temporary folder; no code, verifier, state, token or secret is ever written there.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_credentials.h"

namespace orvanta {

class DriveAuthorisedClient;

class DesktopGoogleAuth {
  public:
    // Runs the browser sign-in for the company; answers the account's e-mail address, or
    // nothing (lastError() says why; empty when the listener ended without an answer). On
    // success the new credentials replace the company's stored ones; on failure they stay.
    static QCoro::Task<std::optional<QString>> signIn(QString companyId);
    // A client carrying the company's stored credentials; nothing when there are none usable
    // (no refresh token among them). RAISES DriveAccessError for a token type other than Bearer.
    static QCoro::Task<std::shared_ptr<DriveAuthorisedClient>> clientFor(QString companyId);
    // The e-mail address in the ID token of the company's usable credentials, or nothing.
    static QCoro::Task<std::optional<QString>> savedEmail(QString companyId);
    // Removes the company's entry from the credential store; false when the store refused.
    static QCoro::Task<bool> signOut(QString companyId);

    // The reason of the last failed sign-in or link; cleared when a sign-in starts.
    static const QString& lastError();
    static void setLastError(QString reason);

    // Appends the local time (ISO-8601), two blanks and `message` as one line to the sign-in
    // log. Never fails.
    static void log(const QString& message);
    // The log file's path: "orvanta_signin.log" in the folder of TEMP, else the system's
    // temporary folder.
    static QString logPath();

    // ---- parts, open for tests ----------------------------------------------------------------

    static QString _key(const QString& companyId);
    // The stored set, or nothing when the entry is missing, empty, unusable or unreadable.
    static QCoro::Task<std::optional<DriveCredentials>> _load(QString companyId);
    // RAISES DriveAccessError when the store refuses.
    static QCoro::Task<void> _save(QString companyId, DriveCredentials credentials);
    static std::optional<QString> _emailFromIdToken(const std::optional<QString>& idToken);
    // `bytes` random bytes from the system's secure source, URL-safe Base64 without padding.
    static QString _randomUrlSafe(int bytes);
    // SHA-256 of the verifier's ASCII bytes, URL-safe Base64 without padding.
    static QString _codeChallenge(const QString& verifier);
    static QByteArray _resultPage(bool success);
    // The provider's authorization address with its nine parameters in order.
    static QString _authorizationUrl(const QString& redirect, const QString& state,
                                     const QString& challenge);

    // The current UTC time (tests fix it).
    static QDateTime now();
    static void setClockForTests(std::function<QDateTime()> clock);
    // The listener's idle limit (3 min) and the exchange's limit (30 s); tests shorten them.
    static void setLimitsForTests(std::chrono::milliseconds idle,
                                  std::chrono::milliseconds exchange);
    static std::chrono::milliseconds exchangeLimit();
    // Back to the real clock and limits, no reason.
    static void resetForTests();
};

}  // namespace orvanta
