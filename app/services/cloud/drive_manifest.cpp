/*
 * Keeps the backup's manifest as one JSON object, with typed reads and writes for the keys this
 * code knows. A manifest enters through fromText or fromJson, is changed by the setters, and
 * leaves through written or toText, which fill in missing keys. Unknown keys stay in the object
 * and are written back, so a manifest with additional keys survives a round trip. Wrong types are
 * treated in two ways: a text field reads as absent, while a damaged batch list raises.
 */
#include "drive_manifest.h"

#include <array>

#include "services/cloud/drive_http.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

constexpr std::array<const char*, 6> kManifestKeys{"lastFullSnapshotFile", "lastFullSnapshotAt",
                                                   "incrementalFiles",     "updatedAt",
                                                   "companyId",            "writerId"};

// The keys written only once something has set them.
bool optionalKey(std::string_view key) { return key == "companyId" || key == "writerId"; }

// Missing, null and non-text values all read as nothing, so callers cannot tell them apart.
std::optional<QString> manifestText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// companyId and writerId are left out until their setters run.
DriveManifest::DriveManifest() : object_(Json::object()) {
    object_["lastFullSnapshotFile"] = nullptr;
    object_["lastFullSnapshotAt"] = nullptr;
    object_["incrementalFiles"] = Json::array();
    object_["updatedAt"] = nullptr;
}

DriveManifest DriveManifest::fromText(const QByteArray& text) {
    // Another computer may have written it: read with the bounds of every outside file.
    Json j;
    // The parser's own error is turned into DriveAccessError, the one kind of failure that callers
    // of the drive code handle.
    try {
        j = OutsideJson::parse(text, OutsideJson::kMaxStoredBytes);
    } catch (const OutsideJsonError& e) {
        throw DriveAccessError(QStringLiteral("The manifest does not decode: ") + e.message());
    }
    if (!j.is_object()) throw DriveAccessError(QStringLiteral("The manifest does not decode"));
    return fromJson(j);
}

DriveManifest DriveManifest::fromJson(const Json& object) {
    if (!object.is_object()) throw DriveAccessError(QStringLiteral("The manifest is not an object"));
    DriveManifest m;
    // The whole object is kept, unchecked beyond its outer shape; a wrong batch list shows only
    // when incrementalFiles is called.
    m.object_ = object;
    return m;
}

std::optional<QString> DriveManifest::lastFullSnapshotFile() const {
    return manifestText(object_, "lastFullSnapshotFile");
}

std::optional<QString> DriveManifest::lastFullSnapshotAt() const {
    return manifestText(object_, "lastFullSnapshotAt");
}

QStringList DriveManifest::incrementalFiles() const {
    QStringList names;
    const auto it = object_.find("incrementalFiles");
    // No list or a null one means no batches. Any other wrong shape raises, because skipping
    // entries would make a damaged list look like a shorter, valid one.
    if (it == object_.end() || it->is_null()) return names;
    if (!it->is_array()) throw DriveAccessError(QStringLiteral("The manifest's batch list is not a list"));
    for (const Json& name : *it) {
        if (!name.is_string())
            throw DriveAccessError(QStringLiteral("The manifest's batch list holds a name that is not text"));
        names << QString::fromStdString(name.get<std::string>());
    }
    return names;
}

std::optional<QString> DriveManifest::updatedAt() const { return manifestText(object_, "updatedAt"); }

std::optional<QString> DriveManifest::companyId() const { return manifestText(object_, "companyId"); }

std::optional<QString> DriveManifest::writerId() const { return manifestText(object_, "writerId"); }

// True for a value of any type but null, so a key can be present here and still read as nothing
// through its text getter.
bool DriveManifest::has(const char* key) const {
    const auto it = object_.find(key);
    return it != object_.end() && !it->is_null();
}

// File and time are set together so that the time belongs to the snapshot named beside it.
void DriveManifest::setLastFullSnapshot(const QString& file, const QString& at) {
    object_["lastFullSnapshotFile"] = file.toStdString();
    object_["lastFullSnapshotAt"] = at.toStdString();
}

void DriveManifest::setIncrementalFiles(const QStringList& names) {
    Json list = Json::array();
    for (const QString& n : names) list.push_back(n.toStdString());
    object_["incrementalFiles"] = std::move(list);
}

// Reads the list before writing it, so a damaged list raises and is left as it was. The name goes
// at the end and is not checked for duplicates.
void DriveManifest::appendIncrementalFile(const QString& name) {
    QStringList names = incrementalFiles();
    names << name;
    setIncrementalFiles(names);
}

void DriveManifest::setUpdatedAt(const QString& at) { object_["updatedAt"] = at.toStdString(); }

void DriveManifest::setCompanyId(const QString& companyId) {
    object_["companyId"] = companyId.toStdString();
}

void DriveManifest::setWriterId(const QString& writerId) { object_["writerId"] = writerId.toStdString(); }

// An object holding only "updatedAt" and an unknown "note" comes out with both snapshot keys null,
// an empty batch list, its updatedAt, and "note"; companyId and writerId stay absent.
Json DriveManifest::written() const {
    Json out = Json::object();
    for (const char* key : kManifestKeys) {
        const auto it = object_.find(key);
        if (it != object_.end())
            out[key] = *it;
        else if (std::string_view(key) == "incrementalFiles")
            out[key] = Json::array();
        else if (!optionalKey(key))
            out[key] = nullptr;
    }
    // Adds the unknown keys, leaving alone those already copied above.
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (!out.contains(it.key())) out[it.key()] = it.value();
    return out;
}

QByteArray DriveManifest::toText() const { return QByteArray::fromStdString(written().dump()); }

}  // namespace orvanta
