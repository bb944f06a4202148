#pragma once
// Where each e-service portal starts, and the page script that types a company's stored login
// into the portal's own login page (never into another site's), leaving the captcha, any
// one-time password and the final button to the user.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "models/e_service_type.h"

namespace orvanta {

struct EServiceFillHints {
    QString mode;  // "single" or "twostep"
    QStringList userField;
    QStringList passwordField;
    QStringList continueButton;  // pressed after the user ID of a two-step login
};

// How often the script tries, how many tries before it gives up, and the pause before it
// presses Continue on a two-step login.
struct EServiceFillTiming {
    int intervalMs = 500;
    int maxAttempts = 600;
    int continueDelayMs = 400;
};

class EServicePortal {
  public:
    // The login page of the kind on its portal's host from the deployment settings; an empty
    // address for the computation, which has no portal.
    static QUrl startPage(EServiceType type);
    // What the page's `location.origin` reads on `url`: scheme, lower-case host and a port only
    // when it is not the scheme's default.
    static QString originOf(const QUrl& url);
    // True when `page` has the start page's scheme, host and port.
    static bool isHome(const QUrl& page, const QUrl& start);

    // `text` as a JavaScript string literal (JSON's form, which no text can close), carriage
    // returns removed.
    static QString jsEscape(const QString& text);
    static EServiceFillHints hintsFor(EServiceType type);

    static EServiceFillTiming fillTiming();
    static void setFillTimingForTests(EServiceFillTiming timing);
    static void resetFillTimingForTests();

    // The self-running page script. It does nothing unless the page's own origin is that of
    // `start`; `stepOneDone` says that the user ID page of a two-step login was done.
    static QString fillScript(EServiceType type, const QString& userId, const QString& password,
                              bool stepOneDone, const QUrl& start);
    // The page-to-host handler the script tells when the user ID page of a two-step login is
    // done.
    static QString stepOneHandler() { return QStringLiteral("orvantaStep1Done"); }
};

}  // namespace orvanta
