#pragma once
// The backup's manifest on the drive: which full snapshot and which batch files, in order, make
// up the company's backup, and whose backup it is. Keys this program does not know are kept
// as they were read and written back after its own.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include "utils/json.h"

namespace orvanta {

class DriveManifest {
  public:
    // The manifest of a space that has none: no snapshot, no batch, never written, no company.
    DriveManifest();
    // RAISES DriveAccessError when `text` does not decode to an object.
    static DriveManifest fromText(const QByteArray& text);
    // RAISES DriveAccessError when `object` is not an object.
    static DriveManifest fromJson(const Json& object);

    // Each read gives nothing for an absent or null key, and also for a value of another type.
    std::optional<QString> lastFullSnapshotFile() const;
    std::optional<QString> lastFullSnapshotAt() const;
    // The batch names in order; absent or null is empty. RAISES DriveAccessError when the key
    // holds something else than a list of texts.
    QStringList incrementalFiles() const;
    std::optional<QString> updatedAt() const;
    // The company whose backup this is; nothing in a manifest written before the key existed.
    std::optional<QString> companyId() const;
    // The computer that writes this backup (its random identifier); nothing in a manifest
    // written before the key existed.
    std::optional<QString> writerId() const;
    // Whether the key is present with a value that is not null.
    bool has(const char* key) const;

    void setLastFullSnapshot(const QString& file, const QString& at);
    void setIncrementalFiles(const QStringList& names);
    void appendIncrementalFile(const QString& name);
    void setUpdatedAt(const QString& at);
    void setCompanyId(const QString& companyId);
    void setWriterId(const QString& writerId);

    // The object as it stands (the keys in the order read or set).
    const Json& json() const { return object_; }
    // The object with lastFullSnapshotFile, lastFullSnapshotAt, incrementalFiles, updatedAt,
    // companyId and writerId first (each when present; the first four always, null when
    // unset), then every other key in the order read.
    Json written() const;
    QByteArray toText() const;

  private:
    Json object_;
};

}  // namespace orvanta
