#pragma once
// The company's drive outbox: each batch or snapshot is written to the company folder's
// drive_outbox/ before a byte of it goes to the drive, with a record of how far it got (its
// upload session, the drive's file identifier, whether the manifest lists it). A process that
// ends at any moment leaves what the next one needs to finish the same file: nothing is lost,
// nothing is created or listed twice.
//
// Every file is written beside its place and renamed over it, so a record on disk is whole.
// A record's file is "<sequence>.record"; its bytes lie in "<sequence>.bytes".
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFileDevice;

namespace orvanta {

struct DriveOutboxRecord {
    enum class Kind { batch, snapshot };
    // How far the file got: its bytes are in the outbox; the drive holds the file (fileId);
    // the manifest names it (only the sync_log rows are left to mark).
    enum class Stage { written, sent, listed };

    qint64 sequence = 0;  // order of writing, from 1
    Kind kind = Kind::batch;
    QString name;         // the file's name on the drive
    QString account;      // the drive account it goes to
    qint64 size = 0;      // its length in bytes
    Stage stage = Stage::written;
    QString session;      // the upload session's address; empty before it is opened
    QString fileId;       // the drive's identifier once the upload answered it
    // A batch: the sync_log ids it carries.
    std::vector<qint64> logIds;
    // A snapshot: the highest sync_log id of the company when it was taken (none: no rows),
    // and the files of the manifest it replaces, deleted once the new manifest is written.
    std::optional<qint64> highestLogId;
    QString takenAt;  // local time of the export
    QStringList replaced;
    bool replacedKnown = false;  // `replaced` was read from the manifest before it was written
    // A snapshot the manifest names: when it was listed (epoch ms). The files it replaces are
    // deleted a while later, once no other computer's write can still bring them back.
    qint64 listedAt = 0;
};

class DriveOutbox {
  public:
    // The outbox of the company's folder (made on the first write).
    explicit DriveOutbox(const QString& companyId);
    // The outbox in `folder` (tests, benchmarks).
    static DriveOutbox inFolder(const QString& folder);

    const QString& folder() const { return folder_; }

    // Every record, oldest first. A record that cannot be read is set aside under
    // "<sequence>.unreadable" with a debug line (its rows stay pending and go with the next
    // batch), and bytes without a record are removed.
    std::vector<DriveOutboxRecord> records() const;

    // Stores `bytes` and then the record (its sequence set to the next one, its size to the
    // bytes' length). RAISES DataError when either cannot be written.
    DriveOutboxRecord add(DriveOutboxRecord record, QByteArrayView bytes);
    // As add, the bytes written by `write` into the file as it is made (a whole snapshot that
    // never lies in memory). RAISES DataError, also what `write` raises.
    DriveOutboxRecord add(DriveOutboxRecord record, const std::function<void(QFileDevice&)>& write);
    // Rewrites the record. RAISES DataError.
    void save(const DriveOutboxRecord& record) const;
    // Removes the record, then its bytes.
    void remove(const DriveOutboxRecord& record) const;
    // Removes every record and its bytes (the backup they belong to is gone).
    void clear() const;
    // Where the record's bytes lie.
    QString bytesPath(const DriveOutboxRecord& record) const;

  private:
    explicit DriveOutbox(QString folder, bool) : folder_(std::move(folder)) {}
    QString recordPath(qint64 sequence) const;
    QString folder_;
};

}  // namespace orvanta
