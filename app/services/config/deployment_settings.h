#pragma once
// Settings of one deployment of the program, shipped as "assets/config/deployment.json" in the
// engine's assets folder: the maker's contact details that the footer shows, and the project
// settings the cloud client starts with.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "services/config/maker_contact.h"
#include "utils/json.h"

namespace orvanta {

// The base addresses of the AI providers' interfaces (key "ai_hosts", members "anthropic",
// "openai", "gemini"); the public hosts unless a deployment says otherwise.
struct AiApiHosts {
    QString anthropic = QStringLiteral("https://api.anthropic.com");
    QString openai = QStringLiteral("https://api.openai.com");
    QString gemini = QStringLiteral("https://generativelanguage.googleapis.com");
};

// The providers' pages on which a user makes an API key, opened in the browser from the key
// screen (key "ai_key_pages", members "anthropic", "openai", "gemini"). An address that fails
// isPortalAddress keeps the built-in one.
struct AiKeyPages {
    QUrl anthropic = QUrl(QStringLiteral("https://console.anthropic.com/settings/keys"));
    QUrl openai = QUrl(QStringLiteral("https://platform.openai.com/api-keys"));
    QUrl gemini = QUrl(QStringLiteral("https://aistudio.google.com/"));
};

// The drive backup's OAuth client of the desktop kind and the addresses it talks to (key
// "drive_backup", members "client_id", "client_secret", "auth_endpoint", "token_endpoint",
// "drive_base"). A desktop client's secret ships in every copy of the program, so it is a
// deployment setting; it is never written to the preferences, a log or the screen. An address
// that is neither https nor http to 127.0.0.1 / ::1 keeps the built-in one.
struct DriveBackupSettings {
    QString clientId;
    QString clientSecret;
    QString authEndpoint = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
    QString tokenEndpoint = QStringLiteral("https://oauth2.googleapis.com/token");
    QString driveBase = QStringLiteral("https://www.googleapis.com");
};

// The base address (scheme, host, port) of each government portal the e-services open (key
// "eservice_portal_hosts", members "gst", "e_way_bill", "e_filing", "traces"; TDS e-filing uses
// e-filing's). Each must pass isPortalAddress, else the built-in one stays.
struct EServicePortalHosts {
    QUrl gst = QUrl(QStringLiteral("https://services.gst.gov.in"));
    QUrl eWayBill = QUrl(QStringLiteral("https://ewaybillgst.gov.in"));
    QUrl eFiling = QUrl(QStringLiteral("https://eportal.incometax.gov.in"));
    QUrl traces = QUrl(QStringLiteral("https://www.tdscpc.gov.in"));
};

class DeploymentSettings {
  public:
    // The settings in force: read once from the assets folder. A missing file or key keeps the
    // built-in value of that key; the built-in cloud project is empty.
    static const DeploymentSettings& instance();
    // The settings of a parsed file (missing keys take the built-in values).
    static DeploymentSettings fromJson(const Json& json);
    // Forgets the settings read so far (tests).
    static void resetForTests();
    // Puts `settings` in force until the next resetForTests (tests).
    static void setForTests(DeploymentSettings settings);
    // Whether `url` may be the GST portal's address: https, or http to 127.0.0.1 or ::1 only.
    static bool isPortalAddress(const QUrl& url);

    MakerContact maker;
    // The calculator F10 starts on Linux (Windows always starts "calc.exe"); key
    // "calculator_program".
    QString calculatorProgram;
    // The GST portal's public taxpayer-search page; key "gst_portal_search_url". An address
    // that fails isPortalAddress keeps the built-in one.
    QUrl gstPortalSearchUrl;
    // apiKey, appId, messagingSenderId, projectId, authDomain, storageBucket.
    Json cloudProject = Json::object();
    AiApiHosts aiHosts;
    AiKeyPages aiKeyPages;
    DriveBackupSettings driveBackup;
    EServicePortalHosts eServicePortalHosts;
    // Base address of the PIN-code look-up service (key "pincode_lookup_base_url"); a request
    // goes to "<base>/pincode/<six digits>". Empty: no look-up.
    QString pincodeLookupBaseUrl;
    // Base address of the IFSC look-up service (key "ifsc_lookup_base_url"); a request goes to
    // "<base>/<IFSC>". Empty: no look-up.
    QString ifscLookupBaseUrl;
    // Host of each bank's net-banking site by the four-letter IFSC bank code (key
    // "net_banking_hosts", an object); a bank without a host proposes no address.
    QMap<QString, QString> netBankingHosts;
};

}  // namespace orvanta
