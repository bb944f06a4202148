/*
 * A save checks the name, makes the folder and writes the file; the first step that fails leaves
 * its reason in a process-wide slot and the result empty. The folder override is process-wide too,
 * so it applies to every later save until it is set again.
 */
#include "utils/document_saver.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace orvanta {
namespace {
QString& downloadsOverride() {
    static QString folder;
    return folder;
}
std::optional<QString>& lastErrorSlot() {
    static std::optional<QString> error;
    return error;
}
}  // namespace

QCoro::Task<std::optional<QString>> DocumentSaver::saveBytes(QByteArray bytes, QString fileName) {
    // Cleared first, so that after a success lastError() does not repeat the reason of an earlier
    // save.
    lastErrorSlot().reset();
    QString error;
    const QString folder = targetFolder();
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\'))) {
        error = QStringLiteral("not a bare file name");
    } else if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create ") + folder;
    } else {
        QSaveFile file(folder + QLatin1Char('/') + fileName);
        // QSaveFile writes to a temporary file and commit() puts it under the final name, so a
        // short write, which stops before commit(), leaves an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        lastErrorSlot() = error;
        qDebug().noquote() << QStringLiteral("DocumentSaver error saving ") + fileName +
                                  QStringLiteral(": ") + error;
        co_return std::nullopt;
    }
    // A fixed text for display, not the real path: it stays the same when the downloads folder is
    // overridden.
    co_return QStringLiteral("Download/Orvanta/") + fileName;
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
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString last;
    // Each match replaces the one before: "AB/12/0034" gives "12", then "0034", its zeros kept
    // because the digits stay text.
    for (auto it = digits.globalMatch(voucherNo); it.hasNext();) last = it.next().captured();
    return last.isEmpty() ? voucherNo : last;
}

QString DocumentSaver::targetFolder() {
    const QString root = downloadsOverride().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                             : downloadsOverride();
    return root + QStringLiteral("/Orvanta");
}

void DocumentSaver::setDownloadsFolder(const QString& folder) {
    downloadsOverride() = folder;
}

}  // namespace orvanta
