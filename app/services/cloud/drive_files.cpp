/*
 * Builds list, download and delete requests for the drive's application-data space and hands them
 * to the shared DriveAuthorisedClient, which deals with the token and the retries. The address
 * comes from filesUrl, the answer's status goes through requireOk, and a listing's body then goes
 * through decodedAnswer, so a refusal or an unreadable listing leaves as a DriveAccessError that
 * names the step. Reading the manifest joins two of these requests: find gives the identifier,
 * download writes the content into a temporary folder, and the text is parsed from there.
 */
#include "drive_files.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include "services/cloud/drive_http.h"
#include "services/config/deployment_settings.h"

namespace orvanta {

namespace {

// At least one digit is required: "batch_12.json" matches, "batch_.json" and "batch_1a.json" do
// not. No quote can match, which is what lets find set a name between quotes without escaping it.
const QRegularExpression& backupNamePattern() {
    static const QRegularExpression re(
        QStringLiteral("^(?:sync_manifest\\.json|full_snapshot_[0-9]+\\.json|batch_[0-9]+\\.json)$"));
    return re;
}

// A missing member and one of another type both give empty text, so callers test for empty and a
// strange answer raises no type error here.
QString textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// The parser is told not to throw: broken text becomes a discarded value, which is not an object,
// so the one test catches both bad JSON and JSON of the wrong shape.
Json decodedAnswer(const DriveAnswer& a, const QString& step) {
    const Json j = Json::parse(a.body.toStdString(), nullptr, false);
    if (!j.is_object()) throw DriveAccessError(step + QStringLiteral(": the answer does not decode"));
    return j;
}

// A 3xx fails here too, since the exchange does not follow redirects; a 204 without a body passes.
void requireOk(const DriveAnswer& a, const QString& step) {
    if (a.status < 200 || a.status > 299)
        throw DriveAccessError(step + QStringLiteral(": HTTP ") + QString::number(a.status));
}

}  // namespace

DriveFiles::DriveFiles(std::shared_ptr<DriveAuthorisedClient> client) : client_(std::move(client)) {}

bool DriveFiles::isBackupName(const QString& name) {
    return backupNamePattern().match(name).hasMatch();
}

bool DriveFiles::isSnapshotName(const QString& name) {
    return isBackupName(name) && name.startsWith(QStringLiteral("full_snapshot_"));
}

bool DriveFiles::isBatchName(const QString& name) {
    return isBackupName(name) && name.startsWith(QStringLiteral("batch_"));
}

// Trailing slashes are cut first, so a base with or without one gives the same address. The
// address check runs on each call, before a request that would carry the access token is built.
QString DriveFiles::filesUrl() const {
    QString base = DeploymentSettings::instance().driveBackup.driveBase;
    while (base.endsWith(u'/')) base.chop(1);
    if (!DeploymentSettings::isPortalAddress(QUrl(base, QUrl::StrictMode)))
        throw DriveAccessError(QStringLiteral("The drive address must be an https address"));
    return base + QStringLiteral("/drive/v3/files");
}

QCoro::Task<std::optional<QString>> DriveFiles::find(QString name) {
    // This must stay ahead of the query, because the name becomes part of the search expression
    // below.
    if (!isBackupName(name))
        throw DriveAccessError(QStringLiteral("Not a backup file name: ") + name.left(80));
    QUrl url(filesUrl());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("name = '") + name +
                                                QStringLiteral("' and trashed = false"));
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("files(id, name)"));
    url.setQuery(query);
    DriveRequest request;
    request.url = url;
    const DriveAnswer a = co_await client_->send(request);
    const QString step = QStringLiteral("files.list /drive/v3/files");
    requireOk(a, step);
    const Json j = decodedAnswer(a, step);
    const auto files = j.find("files");
    if (files == j.end() || !files->is_array()) co_return std::nullopt;
    // The drive allows several files of one name; the first entry with a usable identifier is
    // taken.
    for (const Json& f : *files) {
        if (!f.is_object()) continue;
        const QString id = textMember(f, "id");
        if (!id.isEmpty()) co_return id;
    }
    co_return std::nullopt;
}

QCoro::Task<DriveFilePage> DriveFiles::listPage(QString pageToken) {
    QUrl url(filesUrl());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("nextPageToken, files(id, name)"));
    // An empty token asks for the first page; passing back nextPageToken until it comes empty
    // walks the whole space.
    if (!pageToken.isEmpty()) query.addQueryItem(QStringLiteral("pageToken"), pageToken);
    url.setQuery(query);
    DriveRequest request;
    request.url = url;
    const DriveAnswer a = co_await client_->send(request);
    const QString step = QStringLiteral("files.list /drive/v3/files");
    requireOk(a, step);
    const Json j = decodedAnswer(a, step);
    DriveFilePage page;
    page.nextPageToken = textMember(j, "nextPageToken");
    const auto files = j.find("files");
    // An entry without an identifier or a name stays in the page with that text empty, so callers
    // must allow for it.
    if (files != j.end() && files->is_array())
        for (const Json& f : *files)
            if (f.is_object()) page.files.push_back({textMember(f, "id"), textMember(f, "name")});
    co_return page;
}

QCoro::Task<void> DriveFiles::download(QString fileId, QString path) {
    DriveRequest request;
    // Encoding the identifier keeps a slash or question mark in it from changing the path or the
    // query.
    request.url = QUrl(filesUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)) +
                       QStringLiteral("?alt=media"));
    // The body goes to the file whatever the status, so after a raise the path may hold an error
    // answer instead of the content.
    request.saveTo = path;
    const DriveAnswer a = co_await client_->send(request);
    requireOk(a, QStringLiteral("files.get /drive/v3/files"));
}

QCoro::Task<void> DriveFiles::remove(QString fileId) {
    DriveRequest request;
    request.method = "DELETE";
    request.url = QUrl(filesUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
    const DriveAnswer a = co_await client_->send(request);
    requireOk(a, QStringLiteral("files.delete /drive/v3/files"));
}

QCoro::Task<Json> DriveFiles::readManifest() {
    const std::optional<QString> id = co_await find(manifestName());
    if (!id) {
        // The same four keys that a default DriveManifest starts with.
        Json empty = Json::object();
        empty["lastFullSnapshotFile"] = nullptr;
        empty["lastFullSnapshotAt"] = nullptr;
        empty["incrementalFiles"] = Json::array();
        empty["updatedAt"] = nullptr;
        co_return empty;
    }
    // The folder is deleted with this object, which lives in the coroutine across the download;
    // the text must be read before the function ends.
    QTemporaryDir dir;
    if (!dir.isValid()) throw DriveAccessError(QStringLiteral("No temporary folder for the manifest"));
    const QString path = dir.filePath(manifestName());
    co_await download(*id, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DriveAccessError(QStringLiteral("The manifest cannot be read"));
    const Json j = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!j.is_object()) throw DriveAccessError(QStringLiteral("The manifest does not decode"));
    co_return j;
}

}  // namespace orvanta
