/*
 * Turns raw facts into the text of the page's rows, without reading anything itself. A value that
 * is missing becomes the text of notAvailable(), so callers need no wording of their own.
 */
#include "screens/desktop/help/system_info_format.h"
#include "utils/date_text.h"

#include <cmath>

namespace orvanta {

// Only the test trims; a value that is not blank comes back with its outer spaces.
QString SystemInfoFormat::orNotAvailable(const QString& value) {
    return value.trimmed().isEmpty() ? notAvailable() : value;
}

QString SystemInfoFormat::megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

QString SystemInfoFormat::gigabytes(qint64 megabytes) {
    return QString::number(static_cast<double>(megabytes) / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

// Build "22631" turns "Windows 10 Pro" into "Windows 11 Pro". A kernel release such as
// "6.1.0-18-amd64" is no number, so the product stays as given.
QString SystemInfoFormat::operatingSystem(QString product, const QString& displayVersion,
                                          const QString& build) {
    bool numeric = false;
    const qlonglong number = build.trimmed().toLongLong(&numeric);
    if (numeric && number >= 22000) {
        const qsizetype at = product.indexOf(QStringLiteral("Windows 10"));
        if (at >= 0) product.replace(at, 10, QStringLiteral("Windows 11"));
    }
    return product + QLatin1Char(' ') + displayVersion + QStringLiteral(" (Build ") + build +
           QLatin1Char(')');
}

QString SystemInfoFormat::scale(double ratio) {
    return QString::number(std::llround(ratio * 100.0)) + QLatin1Char('%');
}

QString SystemInfoFormat::resolution(double width, double height) {
    return QString::number(std::llround(width)) + QStringLiteral(" x ") +
           QString::number(std::llround(height));
}

QString SystemInfoFormat::date(const QDate& day) {
    return date_text::hyphenated(day);
}

QString SystemInfoFormat::time(const QTime& at) {
    return at.toString(QStringLiteral("HH:mm:ss"));
}

// Loopback, link-local and empty entries are dropped; if none is left the result is "Not
// Available" and not an empty text.
QString SystemInfoFormat::addresses(const QList<NetworkAddress>& list) {
    QStringList kept;
    for (const NetworkAddress& a : list)
        if (!a.loopback && !a.linkLocal && !a.text.isEmpty()) kept << a.text;
    return kept.isEmpty() ? notAvailable() : kept.join(QStringLiteral(" + "));
}

// A list without a marked default still gives its count beside "Not Available".
std::pair<QString, QString> SystemInfoFormat::printers(
    const std::optional<QList<PrinterEntry>>& list) {
    if (!list) return {notAvailable(), notAvailable()};
    QString last;
    for (const PrinterEntry& p : *list)
        if (p.isDefault) last = p.name;
    return {orNotAvailable(last), QString::number(list->size())};
}

// The second year keeps two digits, padded with a zero: 2008 gives "2008-09" and 2099 gives
// "2099-00".
QString SystemInfoFormat::financialYear(std::optional<int> startYear) {
    if (!startYear) return notAvailable();
    return QString::number(*startYear) + QLatin1Char('-') +
           QString::number((*startYear + 1) % 100).rightJustified(2, QLatin1Char('0'));
}

}  // namespace orvanta
