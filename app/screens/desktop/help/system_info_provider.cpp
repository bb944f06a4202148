/*
 * Reads the computer's facts from text files below a root folder, from environment variables and
 * from Qt. File reads go through file() and variables through env(), so a fixture root and a
 * replaced lookup steer both. The network addresses and the executable's folder come from Qt and
 * ignore them. A fact that cannot be read comes back empty or without a value, not as an
 * exception.
 */
#include "screens/desktop/help/system_info_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkInterface>

namespace orvanta {

std::shared_ptr<SystemInfoProvider> SystemInfoProvider::forThisComputer() {
    return std::make_shared<LinuxSystemInfoProvider>();
}

LinuxSystemInfoProvider::LinuxSystemInfoProvider(QString root, Environment environment)
    : root_(std::move(root)), environment_(std::move(environment)) {
    // env() calls the lookup without a test, and calling an empty std::function throws, so the
    // process environment fills the gap.
    if (!environment_) environment_ = [](const char* name) { return qEnvironmentVariable(name); };
}

// `relative` must not begin with a slash: QDir::filePath returns an absolute path unchanged, which
// would bypass the root. A file that cannot be opened reads as empty.
QString LinuxSystemInfoProvider::file(const QString& relative) const {
    QFile f(QDir(root_).filePath(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString LinuxSystemInfoProvider::env(const char* name) const {
    return environment_(name).trimmed();
}

QString LinuxSystemInfoProvider::osRelease(const QString& field) const {
    const QStringList lines = file(QStringLiteral("etc/os-release")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The "=" belongs to the match, so that "VERSION" does not pick up a "VERSION_ID=" line.
        if (!line.startsWith(field + QLatin1Char('='))) continue;
        QString value = line.mid(field.size() + 1).trimmed();
        // Strips one pair of equal quotes; the length test keeps a lone quote from counting as
        // both ends.
        if (value.size() >= 2 &&
            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString LinuxSystemInfoProvider::computerName() const {
    return file(QStringLiteral("proc/sys/kernel/hostname")).trimmed();
}

QString LinuxSystemInfoProvider::productName() const {
    return osRelease(QStringLiteral("NAME"));
}

QString LinuxSystemInfoProvider::displayVersion() const {
    return osRelease(QStringLiteral("VERSION"));
}

QString LinuxSystemInfoProvider::buildNumber() const {
    return file(QStringLiteral("proc/sys/kernel/osrelease")).trimmed();
}

// The environment variable wins; otherwise the first "model name" line of cpuinfo is taken, which
// repeats for each processor.
QString LinuxSystemInfoProvider::processor() const {
    const QString named = env("PROCESSOR_IDENTIFIER");
    if (!named.isEmpty()) return named;
    static const QRegularExpression modelName(QStringLiteral("^model name\\s*:\\s*(.*)$"),
                                              QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = modelName.match(file(QStringLiteral("proc/cpuinfo")));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Counts the "processor :" lines, so four of them give 4. No such line means the file was
// unreadable or has another form, which is reported as no value and not as 0.
std::optional<int> LinuxSystemInfoProvider::cores() const {
    static const QRegularExpression processorLine(QStringLiteral("^processor\\s*:"),
                                                  QRegularExpression::MultilineOption);
    int count = 0;
    auto it = processorLine.globalMatch(file(QStringLiteral("proc/cpuinfo")));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    if (count == 0) return std::nullopt;
    return count;
}

std::optional<qint64> LinuxSystemInfoProvider::memoryMegabytes() const {
    static const QRegularExpression memTotal(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                             QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = memTotal.match(file(QStringLiteral("proc/meminfo")));
    if (!m.hasMatch()) return std::nullopt;
    // The file counts in kB and the division drops the rest: 16314508 kB gives 15932.
    return m.captured(1).toLongLong() / 1024;
}

QString LinuxSystemInfoProvider::machineId() const {
    return file(QStringLiteral("etc/machine-id")).trimmed();
}

// The first variable that is not blank wins, with LC_ALL before the others as in POSIX.
QString LinuxSystemInfoProvider::locale() const {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env(name);
        if (!value.isEmpty()) return value;
    }
    return {};
}

QString LinuxSystemInfoProvider::userName() const {
    const QString name = env("USERNAME");
    return name.isEmpty() ? env("USER") : name;
}

QList<NetworkAddress> LinuxSystemInfoProvider::addresses() const {
    QList<NetworkAddress> out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        QHostAddress plain = a;
        // Clearing the scope on a copy turns "fe80::1%eth0" into "fe80::1"; the flags are still
        // asked of the original address.
        plain.setScopeId(QString());
        out.append({plain.toString(), a.isLoopback(), a.isLinkLocal()});
    }
    return out;
}

QString LinuxSystemInfoProvider::executableFolder() const {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString resolved = exe.canonicalFilePath();
    // canonicalFilePath is empty when the file no longer exists, for instance after it was
    // replaced while running; the unresolved path then serves.
    return QFileInfo(resolved.isEmpty() ? exe.absoluteFilePath() : resolved).absolutePath();
}

}  // namespace orvanta
