/*
 * Builds a look-up address from a configured base, refusing one that is blank, malformed, without
 * a host or of a scheme not accepted.
 */
#include "lookup_url.h"

namespace orvanta {

std::optional<QUrl> lookupUrl(const QString& base, const QString& route, const QString& segment) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    const bool loopback = host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
    if (!url.isValid() || host.isEmpty() ||
        !(scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && loopback)))
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    // Avoids a double slash: base path "/api/", route "pincode/" and segment "560001" give
    // "/api/pincode/560001". Encoding turns a slash inside the segment into %2F, keeping it one
    // segment.
    if (path.endsWith(u'/')) path.chop(1);
    url.setPath(
        path + QLatin1Char('/') + route + QString::fromLatin1(QUrl::toPercentEncoding(segment)),
        QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}  // namespace orvanta
