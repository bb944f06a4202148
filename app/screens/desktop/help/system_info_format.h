#pragma once
// The values of the system information page as text. Pure: every input is given.
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTime>

#include <optional>

namespace orvanta {

struct PrinterEntry {
    QString name;
    bool isDefault = false;
};

struct NetworkAddress {
    QString text;  // as the system writes it ("192.168.1.4", "fe80::1")
    bool loopback = false;
    bool linkLocal = false;
};

struct SystemInfoFormat {
    static QString notAvailable() { return QStringLiteral("Not Available"); }
    // The text, or "Not Available" when it is blank.
    static QString orNotAvailable(const QString& value);
    // Bytes as megabytes with two decimals: 1,572,864 -> "1.50 MB".
    static QString megabytes(qint64 bytes);
    // Megabytes as gigabytes with two decimals: 16,384 -> "16.00 GB".
    static QString gigabytes(qint64 megabytes);
    // "<product> <display version> (Build <build>)". A numeric build of 22000 or more names the
    // first "Windows 10" of the product "Windows 11": that system still calls itself 10.
    static QString operatingSystem(QString product, const QString& displayVersion,
                                   const QString& build);
    // A device pixel ratio as a percentage: 1.25 -> "125%".
    static QString scale(double ratio);
    // Physical pixels, rounded: "2880 x 1620".
    static QString resolution(double width, double height);
    // "05-03-2026" and "09:05:07".
    static QString date(const QDate& day);
    static QString time(const QTime& at);
    // The addresses that reach the computer from outside it, joined with " + ".
    static QString addresses(const QList<NetworkAddress>& list);
    // The default printer (the last marked so) and the number of printers; both "Not Available"
    // when the list could not be had.
    static std::pair<QString, QString> printers(const std::optional<QList<PrinterEntry>>& list);
    // 2025 -> "2025-26".
    static QString financialYear(std::optional<int> startYear);
};

}  // namespace orvanta
