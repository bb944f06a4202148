#pragma once
// Reads one party, one item or one delivery challan from a photo or PDF through the user's AI
// providers, in their fixed order, and converts the answer into a record.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include "services/ai/scanned_results.h"

namespace orvanta {

class SingleEntityAiScanner {
  public:
    // Each RAISES AiExtractionException (no provider has a key, or all failed) or DataError (the
    // answer's members do not convert); no partial record is returned.
    static QCoro::Task<ScannedPartyResult> extractParty(QByteArray bytes, QString mediaType);
    static QCoro::Task<ScannedItemResult> extractItem(QByteArray bytes, QString mediaType);
    static QCoro::Task<ScannedChallanResult> extractChallan(QByteArray bytes, QString mediaType);

    // The instructions sent with each (system, then user).
    static QString partySystemInstruction();
    static QString itemSystemInstruction();
    static QString challanSystemInstruction();
    static QString partyUserInstruction();
    static QString itemUserInstruction();
    static QString challanUserInstruction();
};

// The file a scan reads.
class AiScanFile {
  public:
    // The open-file dialog (filter "Image / PDF": jpg, jpeg, png, webp, pdf) through the
    // file-dialog channel; the chosen path, or none when the user cancels or the dialog fails.
    static QCoro::Task<std::optional<QString>> pick();
    // The challan in the file at `path` (a picked photo or PDF). RAISES DataError "The file
    // could not be read: " and the reason when it cannot be opened, else as
    // SingleEntityAiScanner::extractChallan.
    static QCoro::Task<ScannedChallanResult> readChallan(QString path);
    // "application/pdf", "image/png", "image/webp" or "image/jpeg" from the first bytes; the
    // file's name plays no part.
    static QString mediaTypeOf(const QByteArray& bytes);
    // True when the first bytes are those of a PDF, a PNG, a WEBP or a JPEG (FF D8 FF): the
    // files a provider can read. A text or spreadsheet file renamed to .pdf is none of them.
    static bool isImageOrPdf(const QByteArray& bytes);
};

}  // namespace orvanta
