#pragma once
// The files of the drive's application-data space, through a company's authorised client.
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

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

class DriveFiles {
  public:
    static QString manifestName() { return QStringLiteral("sync_manifest.json"); }

    explicit DriveFiles(std::shared_ptr<DriveAuthorisedClient> client);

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
    // Writes the file's whole content to `path`. RAISES DriveAccessError.
    QCoro::Task<void> download(QString fileId, QString path);
    // RAISES DriveAccessError.
    QCoro::Task<void> remove(QString fileId);
    // The manifest as an object; the empty manifest when the space has none.
    // RAISES DriveAccessError, also when it does not decode to an object.
    QCoro::Task<Json> readManifest();

  private:
    QString filesUrl() const;
    std::shared_ptr<DriveAuthorisedClient> client_;
};

}  // namespace orvanta
