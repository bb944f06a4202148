#include "utils/files/document_saver.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace orvanta {

namespace {

std::optional<QString>& lastErrorSlot() {
    static std::optional<QString> value;
    return value;
}

QString& downloadsOverride() {
    static QString value;
    return value;
}

// Characters no file name may hold on any platform the program runs on.
bool unsafeInFileName(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
}

// The marks that turn the direction of the text around them (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069): invisible, they make a name read other than it is.
bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

// Why a name cannot be written as it stands in the target folder, or nothing.
std::optional<QString> badFileName(const QString& fileName) {
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return QStringLiteral("the file name is empty");
    for (QChar c : fileName)
        if (unsafeInFileName(c))
            return QStringLiteral(
                "the file name holds a folder separator or a character no file name may hold");
    return std::nullopt;
}

// mkpath says only that it failed: name the part of the path that stands in the way.
QString folderFailure(const QString& folder) {
    QFileInfo probe(folder);
    while (!probe.exists() && probe.absoluteFilePath() != probe.absolutePath())
        probe = QFileInfo(probe.absolutePath());
    if (probe.exists() && !probe.isDir())
        return QStringLiteral("cannot create the folder %1: %2 is a file, not a folder")
            .arg(QDir::toNativeSeparators(folder),
                 QDir::toNativeSeparators(probe.absoluteFilePath()));
    return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
}

// The steps of a save; the reason of the failure, or nothing when the file is in place.
std::optional<QString> writeFile(const QByteArray& bytes, const QString& fileName) {
    if (auto bad = badFileName(fileName)) return bad;
    const QString folder = DocumentSaver::targetFolder();
    if (folder.isEmpty()) return QStringLiteral("the downloads folder is not known");
    if (!QDir().mkpath(folder)) return folderFailure(folder);
    const QString target = QDir(folder).filePath(fileName);
    // The cleaned name keeps the path inside the folder; checked once more before writing.
    if (QFileInfo(target).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return QStringLiteral("the file would lie outside the folder %1").arg(folder);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> DocumentSaver::saveBytes(QByteArray bytes, QString fileName) {
    lastErrorSlot().reset();
    std::optional<QString> failure;
    try {
        failure = writeFile(bytes, fileName);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        if (failure->isEmpty()) failure = QStringLiteral("unknown error");
        lastErrorSlot() = failure;
        qDebug().noquote() << QStringLiteral("DocumentSaver error saving ") + fileName +
                                  QStringLiteral(": ") + *failure;
        co_return std::nullopt;
    }
    co_return displayPath(fileName);
}

bool DocumentSaver::holds(const QString& fileName) {
    const QString folder = targetFolder();
    if (folder.isEmpty() || badFileName(fileName)) return false;
    return QFileInfo::exists(QDir(folder).filePath(fileName));
}

QCoro::Task<bool> DocumentSaver::mayWrite(ReplaceQuestion ask, QString fileName) {
    if (!holds(fileName)) co_return true;
    if (!ask) co_return false;
    QCoro::Task<bool> asking = ask(std::move(fileName));
    co_return co_await std::move(asking);
}

std::optional<QString> DocumentSaver::lastError() {
    return lastErrorSlot();
}

QString DocumentSaver::buildFileName(const QString& extension, const QString& voucherNo,
                                     const QString& label, const QString& suffix) {
    return label + QLatin1Char('-') + extractNumberFromVoucherNo(voucherNo) + suffix +
           QLatin1Char('.') + extension;
}

QString DocumentSaver::extractNumberFromVoucherNo(const QString& voucherNo) {
    qsizetype end = voucherNo.size();
    while (end > 0 &&
           !(voucherNo[end - 1] >= QLatin1Char('0') && voucherNo[end - 1] <= QLatin1Char('9')))
        --end;
    if (end == 0) {
        QString cleaned = voucherNo;
        for (QChar& c : cleaned)
            if (unsafeInFileName(c)) c = QLatin1Char('_');
        return cleaned;
    }
    qsizetype start = end;
    while (start > 0 && voucherNo[start - 1] >= QLatin1Char('0') &&
           voucherNo[start - 1] <= QLatin1Char('9'))
        --start;
    return voucherNo.mid(start, end - start);
}

QString DocumentSaver::displayPath(const QString& fileName) {
    return QStringLiteral("Download/Orvanta/") + fileName;
}

QString DocumentSaver::targetFolder() {
    const QString downloads = downloadsFolder();
    if (downloads.isEmpty()) return QString();
    return QDir(downloads).filePath(QStringLiteral("Orvanta"));
}

QString DocumentSaver::downloadsFolder() {
    if (!downloadsOverride().isEmpty()) return downloadsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void DocumentSaver::setDownloadsFolder(const QString& folder) {
    downloadsOverride() = folder;
}

QString DocumentSaver::safeFileName(const QString& name) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString out = name;
    // The bidirectional controls go: a right-to-left override would show "invoice" U+202E
    // "fdp.exe" as "invoiceexe.pdf", a program passing as a document.
    out.removeIf([](QChar ch) { return isBidiControl(ch); });
    for (QChar& ch : out)
        if (ch.category() == QChar::Other_Control || unsafe.contains(ch)) ch = QLatin1Char('_');
    // End blanks and dots go (a name "report. " would be "report" on some file systems anyway).
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1).isSpace() || out.at(end - 1) == QLatin1Char('.'))) --end;
    qsizetype begin = 0;
    while (begin < end && out.at(begin).isSpace()) ++begin;
    out = out.mid(begin, end - begin);
    if (out.isEmpty()) return out;  // also "." and ".."

    // A reserved device name stays one with any extension: CON.pdf opens the console.
    static const QStringList devices = {
        QStringLiteral("CON"),    QStringLiteral("PRN"),     QStringLiteral("AUX"),
        QStringLiteral("NUL"),    QStringLiteral("CONIN$"),  QStringLiteral("CONOUT$"),
        QStringLiteral("COM0"),   QStringLiteral("COM1"),    QStringLiteral("COM2"),
        QStringLiteral("COM3"),   QStringLiteral("COM4"),    QStringLiteral("COM5"),
        QStringLiteral("COM6"),   QStringLiteral("COM7"),    QStringLiteral("COM8"),
        QStringLiteral("COM9"),   QStringLiteral("LPT0"),    QStringLiteral("LPT1"),
        QStringLiteral("LPT2"),   QStringLiteral("LPT3"),    QStringLiteral("LPT4"),
        QStringLiteral("LPT5"),   QStringLiteral("LPT6"),    QStringLiteral("LPT7"),
        QStringLiteral("LPT8"),   QStringLiteral("LPT9")};
    const QString stem = out.section(QLatin1Char('.'), 0, 0).trimmed();
    if (devices.contains(stem, Qt::CaseInsensitive)) out.prepend(QLatin1Char('_'));

    // At most kMaxFileNameBytes of UTF-8, cut at a whole character, the extension kept.
    if (out.toUtf8().size() <= kMaxFileNameBytes) return out;
    const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? out.mid(dot) : QString();
    if (extension.toUtf8().size() > kMaxFileNameBytes / 2) extension.clear();
    QString base = dot > 0 && !extension.isEmpty() ? out.left(dot) : out;
    const qsizetype room = kMaxFileNameBytes - extension.toUtf8().size();
    qsizetype bytes = 0, keep = 0;
    while (keep < base.size()) {
        const qsizetype step =
            base.at(keep).isHighSurrogate() && keep + 1 < base.size() ? 2 : 1;
        const qsizetype size = base.mid(keep, step).toUtf8().size();
        if (bytes + size > room) break;
        bytes += size;
        keep += step;
    }
    base.truncate(keep);
    while (!base.isEmpty() && (base.back().isSpace() || base.back() == QLatin1Char('.')))
        base.chop(1);
    return base + extension;
}

}  // namespace orvanta
