#pragma once
// The drive client of the backup: the files of the drive's application-data space, through a
// company's authorised client. New files go up in resumable sessions, chunk by chunk; a session
// can be kept by its caller and carried on by a later process.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_manifest.h"
#include "utils/json.h"

namespace orvanta {

class DriveAuthorisedClient;

struct DriveFileEntry {
    QString id;
    QString name;
};

struct DriveFilePage {
    std::vector<DriveFileEntry> files;
    QString nextPageToken;  // empty on the last page
};

// A resumable upload of one new file. The session address lets anyone holding the token write
// the file: it is kept like a secret and never goes into a message.
struct DriveUpload {
    QString name;     // the new file's name in the space
    qint64 size = 0;  // its whole length in bytes
    QString session;  // the drive's address of the upload session
    // Opened by this process and nothing sent through it yet: the drive need not be asked
    // what it holds. Not worth keeping: a session read back later counts as not fresh.
    bool fresh = false;
};

// The manifest as read, with its file's identifier (nothing when the space has none).
struct DriveManifestFile {
    DriveManifest manifest;
    std::optional<QString> fileId;
};

class DriveClient {
  public:
    static QString manifestName() { return QStringLiteral("sync_manifest.json"); }

    explicit DriveClient(std::shared_ptr<DriveAuthorisedClient> client);

    // Whether `name` is one the backup writes: the manifest, "full_snapshot_<digits>.json" or
    // "batch_<digits>.json". Only such names are ever put into a query.
    static bool isBackupName(const QString& name);
    static bool isSnapshotName(const QString& name);
    static bool isBatchName(const QString& name);

    // The identifier of the file of that name, or nothing. RAISES DriveAccessError (also for a
    // name that is not a backup name, before any request).
    QCoro::Task<std::optional<QString>> find(QString name);
    // One page of every file of the space. RAISES DriveAccessError.
    QCoro::Task<DriveFilePage> listPage(QString pageToken);
    // Writes the file's whole content to `path`, asked for in pieces of chunkSize() bytes so
    // that no more than a piece is ever in flight in memory (a drive that answers the whole
    // file to the first piece's request is taken at its word). RAISES DriveAccessError, also
    // when a piece does not follow the bytes before it.
    QCoro::Task<void> download(QString fileId, QString path);
    // RAISES DriveAccessError.
    QCoro::Task<void> remove(QString fileId);
    // The manifest; the empty manifest when the space has none.
    // RAISES DriveAccessError, also when it does not decode to an object.
    QCoro::Task<DriveManifest> readManifest();
    // The same, with the identifier of the manifest's file. RAISES DriveAccessError.
    QCoro::Task<DriveManifestFile> readManifestFile();

    // ---- uploads -----------------------------------------------------------------------------
    // Opens a session for a new file of `size` bytes named `name` (a backup name) in the space;
    // nothing is created yet. RAISES DriveAccessError.
    QCoro::Task<DriveUpload> openUpload(QString name, qint64 size);
    // Sends `bytes` (exactly the upload's size) through the session and answers the new
    // file's identifier. Unless the session is fresh it first asks the drive how much the
    // session holds, so a session opened or half sent by an earlier process goes on where it
    // stopped (and one whose last answer was lost answers the file). A session the drive
    // no longer knows is replaced by a new one for the same name and bytes; `onNewSession`
    // hears of it before anything is sent through it. A chunk cut off, unanswered or answered
    // busy is never sent again blindly: the drive is asked what it holds, after the authorised
    // client's waits. RAISES DriveAccessError past those tries or on a refusal.
    QCoro::Task<QString> continueUpload(DriveUpload upload, QByteArray bytes,
                                        std::function<void(const DriveUpload&)> onNewSession = {});
    // The same, reading the bytes chunk by chunk from the file at `path`.
    QCoro::Task<QString> continueUploadFile(DriveUpload upload, QString path,
                                            std::function<void(const DriveUpload&)> onNewSession = {});
    // Opens a session and sends `bytes`: the new file's identifier. RAISES DriveAccessError.
    QCoro::Task<QString> upload(QString name, QByteArray bytes);

    // Writes the manifest as it is given (the caller sets its times): a media update of the
    // file `existingId`, or a new manifest file when none is given. Answers the manifest's
    // file identifier. The update is sent once. RAISES DriveAccessError.
    QCoro::Task<QString> writeManifest(DriveManifest manifest, std::optional<QString> existingId);

    // The length of the chunks an upload is sent in and of the pieces a download is asked for
    // in (8 MiB; a multiple of 256 KiB). Tests shorten it.
    static qint64 chunkSize();
    static void setChunkSizeForTests(qint64 bytes);

  private:
    QString filesUrl() const;
    QString uploadUrl() const;
    QCoro::Task<QString> _send(DriveUpload upload, std::function<QByteArray(qint64, qint64)> read,
                               std::function<void(const DriveUpload&)> onNewSession);
    std::shared_ptr<DriveAuthorisedClient> client_;
};

}  // namespace orvanta
