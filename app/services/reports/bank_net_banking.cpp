/*
 * Builds the https address of a net-banking page from a bank account's IFSC and turns typed text
 * into a checked web URL. A proposed address joins a path fixed per bank code with a host from the
 * deployment settings, so it exists only when both sources know the bank.
 */
#include "bank_net_banking.h"

#include <iterator>

#include "services/config/deployment_settings.h"

namespace orvanta {

namespace {

// The path is joined straight to the host, so it must begin with a slash.
struct BankEntry {
    const char* code;
    const char* path;
};

// The bank codes of the IFSC scheme with the path of each bank's net-banking entry page.
constexpr BankEntry kBanks[] = {
    {"SBIN", "/"},
    {"HDFC", "/retail-app/"},
    {"ICIC", "/"},
    {"KKBK", "/knb2/"},
    {"UTIB", "/axisretailbanking/"},
    {"IDIB", "/"},
    {"PUNB", "/"},
    {"BARB", "/"},
    {"CNRB", "/"},
    {"UBIN", "/"},
    {"IBKL", "/"},
    {"YESB", "/"},
    {"INDB", "/"},
    {"FDRL", "/"},
    {"IDFB", "/login"},
    {"BKID", "/"},
    {"CBIN", "/"},
    {"UCBA", "/"},
    {"IOBA", "/"},
    {"MAHB", "/"},
    {"PSIB", "/"},
    {"AUBL", "/"},
    {"RATN", "/"},
    {"SIBL", "/"},
    {"KVBL", "/"},
    {"TMBL", "/"},
    {"JAKA", "/"},
    {"DCBL", "/"},
    {"BDBL", "/"},
};

}  // namespace

std::optional<QString> BankNetBanking::urlForIfsc(const QString& ifsc) {
    const QString code = ifsc.trimmed().toUpper();
    if (code.size() < 4) return std::nullopt;
    const QString prefix = code.left(4);
    for (const BankEntry& bank : kBanks) {
        if (prefix != QLatin1String(bank.code)) continue;
        // The settings are keyed by the upper-case code, and a missing key gives an empty host and
        // no address. "hdfc0001234" looks up HDFC and takes the path /retail-app/.
        const QString host = DeploymentSettings::instance().netBankingHosts.value(prefix).trimmed();
        // A host with a scheme, a path or a port would change the address the table fixes.
        if (host.isEmpty() || host.contains(u'/') || host.contains(u':')) return std::nullopt;
        return QStringLiteral("https://") + host + QLatin1String(bank.path);
    }
    return std::nullopt;
}

std::optional<QUrl> BankNetBanking::parse(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (!t.contains(QStringLiteral("://"))) t.prepend(QStringLiteral("https://"));
    // Strict mode refuses malformed text that Qt's tolerant mode would try to repair.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) return std::nullopt;
    return url;
}

}  // namespace orvanta
