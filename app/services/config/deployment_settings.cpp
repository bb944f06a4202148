/*
 * Turns one JSON file into the settings in force for the whole process, with a built-in value
 * behind each key that needs one. fromJson sets the built-in values first and then replaces those
 * for which the JSON holds a usable value, so a bad entry costs only its own key. instance() does
 * this at its first call and keeps the result in one shared slot, which the two test functions
 * fill or empty. A reference from instance() is valid only until the slot is next filled or
 * emptied.
 */
#include "deployment_settings.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>

#include "services/paths/assets_folder.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// A deployment file is a few hundred bytes; a megabyte is far beyond any real one.
constexpr std::size_t kMaxBytes = 1 << 20;

// A static inside a function is built at the first call, so the slot is ready even for code that
// runs during static initialisation.
std::unique_ptr<DeploymentSettings>& slot() {
    static std::unique_ptr<DeploymentSettings> settings;
    return settings;
}

// Only a missing key, a value that is no text or an `object` that is no object gives the fallback.
// An empty text counts as a value: "tagline": "" blanks the tagline.
QString textOr(const Json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// A list of texts; a single text counts as a list of one.
QStringList textsOr(const Json& object, const char* key, const QStringList& fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_string()) return {QString::fromStdString(it->get<std::string>())};
    if (!it->is_array()) return fallback;
    // Entries that are no text are dropped, so ["a", 5] gives a list of one. An empty array gives
    // an empty list, not the fallback.
    QStringList out;
    for (const Json& entry : *it)
        if (entry.is_string()) out << QString::fromStdString(entry.get<std::string>());
    return out;
}

// The web address under `key`, or `builtIn` when there is none or it is not a web address.
QUrl addressOr(const Json& object, const char* key, const QUrl& builtIn) {
    // A missing key gives an empty text, whose QUrl is invalid, so it ends at `builtIn` like a
    // malformed address. Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(textOr(object, key, QString()), QUrl::StrictMode);
    return DeploymentSettings::isPortalAddress(url) ? url : builtIn;
}

}  // namespace

DeploymentSettings DeploymentSettings::fromJson(const Json& json) {
    DeploymentSettings s;
    s.maker.name = QStringLiteral("Tavinor");
    s.maker.phones = {QStringLiteral("+91 98100 00000"), QStringLiteral("+91 98100 00001")};
    s.maker.tagline = QStringLiteral("Simple books, confident business.");
    s.maker.webAddress = QStringLiteral("www.tavinor.example");
    s.maker.logoAsset = QStringLiteral("assets/tavinor_logo.png");
    s.calculatorProgram = QStringLiteral("gnome-calculator");
    s.gstPortalSearchUrl = QUrl(QStringLiteral("https://services.gst.gov.in/services/searchtp"));
    // json.value() throws on anything but an object, so null or an array has to leave here. Null
    // is what instance() passes when the file could not be read.
    if (!json.is_object()) return s;
    s.gstPortalSearchUrl = addressOr(json, "gst_portal_search_url", s.gstPortalSearchUrl);
    s.calculatorProgram = textOr(json, "calculator_program", s.calculatorProgram);
    // A section of the wrong kind, such as "maker": 5, comes back as it is; the object check in
    // textOr and textsOr then yields the fallbacks.
    const Json maker = json.value("maker", Json::object());
    s.maker.name = textOr(maker, "name", s.maker.name);
    s.maker.phones = textsOr(maker, "phones", s.maker.phones);
    s.maker.tagline = textOr(maker, "tagline", s.maker.tagline);
    s.maker.webAddress = textOr(maker, "web_address", s.maker.webAddress);
    s.maker.logoAsset = textOr(maker, "logo_asset", s.maker.logoAsset);
    const Json cloud = json.value("cloud_project", Json::object());
    if (cloud.is_object()) s.cloudProject = cloud;
    const Json ai = json.value("ai_hosts", Json::object());
    s.aiHosts.anthropic = textOr(ai, "anthropic", s.aiHosts.anthropic);
    s.aiHosts.openai = textOr(ai, "openai", s.aiHosts.openai);
    s.aiHosts.gemini = textOr(ai, "gemini", s.aiHosts.gemini);
    const Json keyPages = json.value("ai_key_pages", Json::object());
    s.aiKeyPages.anthropic = addressOr(keyPages, "anthropic", s.aiKeyPages.anthropic);
    s.aiKeyPages.openai = addressOr(keyPages, "openai", s.aiKeyPages.openai);
    s.aiKeyPages.gemini = addressOr(keyPages, "gemini", s.aiKeyPages.gemini);
    const Json drive = json.value("drive_backup", Json::object());
    s.driveBackup.clientId = textOr(drive, "client_id", QString());
    s.driveBackup.clientSecret = textOr(drive, "client_secret", QString());
    // Applies the same test as addressOr but stores the text as written, because these fields are
    // QString and not QUrl.
    const auto driveAddress = [&drive](const char* key, QString& into) {
        const QString text = textOr(drive, key, QString());
        if (!text.isEmpty() && isPortalAddress(QUrl(text, QUrl::StrictMode))) into = text;
    };
    driveAddress("auth_endpoint", s.driveBackup.authEndpoint);
    driveAddress("token_endpoint", s.driveBackup.tokenEndpoint);
    driveAddress("drive_base", s.driveBackup.driveBase);
    const Json portals = json.value("eservice_portal_hosts", Json::object());
    EServicePortalHosts& p = s.eServicePortalHosts;
    p.gst = addressOr(portals, "gst", p.gst);
    p.eWayBill = addressOr(portals, "e_way_bill", p.eWayBill);
    p.eFiling = addressOr(portals, "e_filing", p.eFiling);
    p.traces = addressOr(portals, "traces", p.traces);
    s.pincodeLookupBaseUrl = textOr(json, "pincode_lookup_base_url", QString());
    s.ifscLookupBaseUrl = textOr(json, "ifsc_lookup_base_url", QString());
    // Bank codes are stored in capitals, so a look-up must use capitals too: "abcd" is found as
    // "ABCD". Of two keys that differ only in case, the one visited last wins.
    const Json hosts = json.value("net_banking_hosts", Json::object());
    if (hosts.is_object())
        for (auto it = hosts.begin(); it != hosts.end(); ++it)
            if (it.value().is_string())
                s.netBankingHosts.insert(QString::fromStdString(it.key()).toUpper(),
                                         QString::fromStdString(it.value().get<std::string>()));
    return s;
}

const DeploymentSettings& DeploymentSettings::instance() {
    if (!slot()) {
        // Stays null when the file cannot be opened or parsed. The built-in settings made from it
        // are kept like any others, so the file is not tried again until the slot is emptied.
        Json json;
        QFile f(QDir(AssetsFolder::path())
                    .filePath(QStringLiteral("assets/config/deployment.json")));
        // An edited file that is no JSON, too large or nested too deep leaves every default.
        if (f.open(QIODevice::ReadOnly)) {
            try {
                json = OutsideJson::parse(f.readAll(), kMaxBytes);
            } catch (const OutsideJsonError& e) {
                qWarning().noquote() << "deployment.json:" << e.message();
            }
        }
        slot() = std::make_unique<DeploymentSettings>(fromJson(json));
    }
    return *slot();
}

void DeploymentSettings::resetForTests() {
    slot().reset();
}

void DeploymentSettings::setForTests(DeploymentSettings settings) {
    slot() = std::make_unique<DeploymentSettings>(std::move(settings));
}

bool DeploymentSettings::isPortalAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QStringLiteral("https")) return true;
    return url.scheme() == QStringLiteral("http") &&
           (url.host() == QStringLiteral("127.0.0.1") || url.host() == QStringLiteral("::1"));
}

}  // namespace orvanta
