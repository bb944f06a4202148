#pragma once
// Generated documents the user does not place by hand (copies of printed vouchers and reports,
// e-way bill and return files, portal downloads) go to one place: the folder "Orvanta" inside the
// user's downloads folder. Static members only; one process-wide value, the last failure's text.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace orvanta {

class DocumentSaver {
  public:
    // Writes `bytes` as `fileName` (a bare name with extension, no folder) into the target folder,
    // creating it with its parents when missing, through a temporary file there renamed into
    // place (a file of that name is replaced). Completes with the display path
    // "Download/Orvanta/<fileName>" when the file was saved, or with nothing; then lastError()
    // holds the reason and the debug output a line "DocumentSaver error saving <name>: <reason>".
    // Never throws.
    static QCoro::Task<std::optional<QString>> saveBytes(QByteArray bytes, QString fileName);

    // Whether the target folder holds a file (or anything else) named `fileName`.
    static bool holds(const QString& fileName);
    // The question asked before a save would replace a file of the same name in the target
    // folder: true for "Replace", false for keeping the old file (and Escape). A screen answers
    // it with its dialog (askReplaceFile in widgets/pages/replace_file_dialog.h); tests put one in.
    using ReplaceQuestion = std::function<QCoro::Task<bool>(QString fileName)>;
    // Whether a file named `fileName` may be saved now: true when the folder holds none, else
    // the answer of `ask`; false without a question, so that no file is replaced unasked.
    // Never throws when `ask` does not.
    static QCoro::Task<bool> mayWrite(ReplaceQuestion ask, QString fileName);

    // The failure text of the latest saveBytes; nothing after one that succeeded. Read it right
    // after the own call completes: a later save overwrites it.
    static std::optional<QString> lastError();

    // An outside name fit to stand as a file name: the bidirectional controls (U+061C, U+200E,
    // U+200F, U+202A-U+202E, U+2066-U+2069) removed, each / \\ : * ? " < > | and control
    // character made "_", blanks and dots at the ends dropped ("." and ".." give the empty
    // text), a device name (CON, NUL, CONIN$, COM0-COM9, LPT0-LPT9, ...) with or without an
    // extension prefixed by "_",
    // and at most kMaxFileNameBytes of UTF-8, cut at a character, the extension kept. Blanks
    // inside stay. The empty result means "no name": callers name such a file themselves.
    static QString safeFileName(const QString& name);
    static constexpr qsizetype kMaxFileNameBytes = 200;

    // label + "-" + extractNumberFromVoucherNo(voucherNo) + suffix + "." + extension:
    // ("pdf", "OV/CreditNote/0012", "CreditNote") gives "CreditNote-0012.pdf".
    static QString buildFileName(const QString& extension, const QString& voucherNo,
                                 const QString& label, const QString& suffix = QString());

    // The last run of the digits 0-9 in `voucherNo`, leading zeros kept ("S/2024-25/15" gives
    // "15"); without digits the number itself, with / \ : * ? " < > | and control characters
    // each replaced by "_" so that it can stand in a file name ("INV/A" gives "INV_A").
    static QString extractNumberFromVoucherNo(const QString& voucherNo);

    // The text callers show for a saved file: "Download/Orvanta/" + fileName.
    static QString displayPath(const QString& fileName);

    // The folder files are saved in: "Orvanta" inside downloadsFolder().
    static QString targetFolder();
    // The user's downloads folder: the one set with setDownloadsFolder, else the platform's.
    static QString downloadsFolder();
    // Points the saver at another downloads folder (empty: the platform's again). Tests point it
    // at a temporary folder.
    static void setDownloadsFolder(const QString& folder);
};

}  // namespace orvanta
