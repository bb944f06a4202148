#pragma once
// Generated documents the user does not place by hand (copies of printed vouchers and reports)
// go to one place: the folder "Orvanta" inside the user's downloads folder.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvanta {

class DocumentSaver {
  public:
    // Writes `bytes` as `fileName` (a bare name) into the target folder, creating it when
    // missing; a file of that name is replaced. Completes with "Download/Orvanta/<fileName>",
    // or with nothing (lastError() then holds the reason, and the debug output a line). Never
    // throws.
    static QCoro::Task<std::optional<QString>> saveBytes(QByteArray bytes, QString fileName);
    static std::optional<QString> lastError();

    // label + "-" + extractNumberFromVoucherNo(voucherNo) + suffix + "." + extension.
    static QString buildFileName(const QString& extension, const QString& voucherNo,
                                 const QString& label, const QString& suffix = QString());
    // The last run of the digits 0-9 in `voucherNo`; without digits the number itself.
    static QString extractNumberFromVoucherNo(const QString& voucherNo);

    static QString targetFolder();
    // Tests point the saver at a temporary downloads folder (empty: the platform's).
    static void setDownloadsFolder(const QString& folder);
};

}  // namespace orvanta
