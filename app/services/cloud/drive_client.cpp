/*
 * Finds, lists, downloads, deletes and creates backup files in the drive's appDataFolder space
 * over HTTP, and rewrites the manifest there. Addresses are built from the deployment settings,
 * except that of an upload session, which the drive hands out. The status of an answer is checked
 * before its body is decoded, and failures surface as thrown errors. A new file goes through
 * openUpload(), which yields a session, and then through _send(), the loop that both
 * continueUpload variants feed with a read callback. Downloads and uploads share one chunk length.
 * readManifestFile() supplies the identifier with which writeManifest() updates the existing file
 * instead of creating another.
 */
#include "drive_client.h"

#include <qcoro/qcorotimer.h>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include "services/cloud/drive_http.h"
#include "services/config/deployment_settings.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// A name that matches cannot contain a quote, and find() relies on that when it puts the name
// between single quotes in its query. Widening the pattern means escaping the name there.
const QRegularExpression& backupNamePattern() {
    static const QRegularExpression re(
        QStringLiteral("^(?:sync_manifest\\.json|full_snapshot_[0-9]+\\.json|batch_[0-9]+\\.json)$"));
    return re;
}

// A missing member and one that is not a string both give an empty string, so callers test
// isEmpty() and need no type check of their own.
QString textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// The longest answer of the drive's file listing or file creation that is read.
constexpr std::size_t kMaxListingBytes = std::size_t(16) << 20;

// What comes back is an object in every case, since an answer that is too long, malformed or of
// another JSON type throws. Callers can therefore look up members at once.
Json decodedAnswer(const DriveAnswer& a, const QString& step) {
    const Json j = OutsideJson::parseOrDiscarded(std::string_view(a.body.constData(), std::size_t(a.body.size())),
                                                 kMaxListingBytes);
    if (!j.is_object()) throw DriveAccessError(step + QStringLiteral(": the answer does not decode"));
    return j;
}

// Accepts 200 to 299 only. The 308 of a running upload would throw here, which is why _send()
// sorts its statuses itself.
void requireOk(const DriveAnswer& a, const QString& step) {
    if (a.status < 200 || a.status > 299) throw driveRefusal(a, step);
}

// Hands out a reference to the one stored value: chunkSize() reads it and setChunkSizeForTests()
// writes through it, so a change reaches downloads as well as uploads. The initial value is
// 8388608 bytes.
qint64& uploadChunkSize() {
    static qint64 bytes = qint64(8) * 1024 * 1024;
    return bytes;
}

// The place of a piece in its file, from a "Content-Range: bytes <first>-<last>/<total>" header.
struct PieceRange {
    bool valid = false;
    qint64 first = 0;
    // Inclusive, as in the header: a piece holds last - first + 1 bytes, and the next one starts
    // at last + 1.
    qint64 last = 0;
    qint64 total = 0;
};

PieceRange pieceRange(const DriveAnswer& a) {
    static const QRegularExpression form(QStringLiteral("^bytes ([0-9]{1,18})-([0-9]{1,18})/([0-9]{1,18})$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(a.header("content-range").trimmed()));
    PieceRange r;
    if (!m.hasMatch()) return r;
    r.first = m.captured(1).toLongLong();
    r.last = m.captured(2).toLongLong();
    r.total = m.captured(3).toLongLong();
    // Positions count from 0, so the last one must lie below the total: "bytes 0-99/250" is valid,
    // "bytes 0-250/250" is not. As first <= last holds too, a valid piece has at least one byte,
    // and the download loop advances with each piece it accepts.
    r.valid = r.first <= r.last && r.last < r.total;
    return r;
}

// How many bytes a session holds, from a "Range: bytes=0-<last>" header (none: nothing);
// -1 when the header is not of that form.
qint64 heldBytes(const DriveAnswer& a) {
    const QByteArray range = a.header("range").trimmed();
    if (range.isEmpty()) return 0;
    if (!range.startsWith("bytes=0-")) return -1;
    bool ok = false;
    // The prefix is 8 characters long. "bytes=0-8388607" gives last = 8388607 and so 8388608 bytes
    // held; "bytes=0--5" parses as -5 and is refused by the sign test.
    const qint64 last = range.mid(8).toLongLong(&ok);
    return ok && last >= 0 ? last + 1 : -1;
}

// A session address is only ever the drive's own: the token goes with every request to it.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.isValid() && a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QStringLiteral("https") ? 443 : 80) ==
               b.port(b.scheme() == QStringLiteral("https") ? 443 : 80) &&
           a.userInfo().isEmpty();
}

// A success status alone does not finish an upload: the identifier is what the caller gets back,
// so an answer without one is an error.
QString createdId(const DriveAnswer& a, const QString& step) {
    const Json j = decodedAnswer(a, step);
    const QString id = textMember(j, "id");
    if (id.isEmpty()) throw DriveAccessError(step + QStringLiteral(": the created file carries no identifier"));
    return id;
}

}  // namespace

DriveClient::DriveClient(std::shared_ptr<DriveAuthorisedClient> client) : client_(std::move(client)) {}

bool DriveClient::isBackupName(const QString& name) {
    return backupNamePattern().match(name).hasMatch();
}

// The whole pattern is tested before the prefix, so "full_snapshot_x.json" is refused although it
// starts correctly.
bool DriveClient::isSnapshotName(const QString& name) {
    return isBackupName(name) && name.startsWith(QStringLiteral("full_snapshot_"));
}

bool DriveClient::isBatchName(const QString& name) {
    return isBackupName(name) && name.startsWith(QStringLiteral("batch_"));
}

QString DriveClient::filesUrl() const {
    QString base = DeploymentSettings::instance().driveBackup.driveBase;
    while (base.endsWith(u'/')) base.chop(1);
    if (!DeploymentSettings::isPortalAddress(QUrl(base, QUrl::StrictMode)))
        throw DriveAccessError(QStringLiteral("The drive address must be an https address"));
    return base + QStringLiteral("/drive/v3/files");
}

QCoro::Task<std::optional<QString>> DriveClient::find(QString name) {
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
    // The first entry with an identifier wins. If the space holds several files of the same name,
    // the others are not reported.
    for (const Json& f : *files) {
        if (!f.is_object()) continue;
        const QString id = textMember(f, "id");
        if (!id.isEmpty()) co_return id;
    }
    co_return std::nullopt;
}

QCoro::Task<DriveFilePage> DriveClient::listPage(QString pageToken) {
    QUrl url(filesUrl());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("nextPageToken, files(id, name)"));
    // The token is the nextPageToken of the page before. Leaving it empty asks for the first page.
    if (!pageToken.isEmpty()) query.addQueryItem(QStringLiteral("pageToken"), pageToken);
    url.setQuery(query);
    DriveRequest request;
    request.url = url;
    const DriveAnswer a = co_await client_->send(request);
    const QString step = QStringLiteral("files.list /drive/v3/files");
    requireOk(a, step);
    const Json j = decodedAnswer(a, step);
    DriveFilePage page;
    // An absent token reads as empty, which ends the caller's paging. Entries below are kept even
    // when their identifier or name is missing, so either field can be empty.
    page.nextPageToken = textMember(j, "nextPageToken");
    const auto files = j.find("files");
    if (files != j.end() && files->is_array())
        for (const Json& f : *files)
            if (f.is_object()) page.files.push_back({textMember(f, "id"), textMember(f, "name")});
    co_return page;
}

QCoro::Task<void> DriveClient::download(QString fileId, QString path) {
    // The identifier is percent-encoded so that it stays a single path segment: a slash in it
    // becomes %2F.
    const QUrl url(filesUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)) +
                   QStringLiteral("?alt=media"));
    const QString step = QStringLiteral("files.get /drive/v3/files");
    // Taken once, so that the piece length stays the same for the whole download.
    const qint64 piece = uploadChunkSize();
    qint64 from = 0;
    for (;;) {
        DriveRequest request;
        request.url = url;
        request.saveTo = path;
        request.saveFrom = from;
        // Both ends of a range are inclusive, hence the -1: with 8 MiB pieces the first request
        // asks for bytes=0-8388607 and the second for bytes=8388608-16777215. The end may lie past
        // the end of the file; the answer's own range tells what came.
        request.headers.insert("Range", "bytes=" + QByteArray::number(from) + '-' +
                                            QByteArray::number(from + piece - 1));
        const DriveAnswer a = co_await client_->send(request);
        // An empty file has no first byte to send.
        if (a.status == 416 && from == 0) co_return;
        requireOk(a, step);
        if (a.status != 206) {
            // The whole file came: right as the answer to the first piece, not after pieces.
            if (from > 0)
                throw DriveAccessError(step + QStringLiteral(": the whole file came for a piece"));
            co_return;
        }
        const PieceRange got = pieceRange(a);
        if (!got.valid || got.first != from)
            throw DriveAccessError(step + QStringLiteral(": a piece that does not follow the bytes before it"));
        // Advances by what arrived, not by what was asked for, so a shorter piece leaves no gap.
        // For a file of 10000000 bytes the second piece ends at 9999999, `from` becomes 10000000
        // and the loop ends.
        from = got.last + 1;
        if (from >= got.total) co_return;
    }
}

QCoro::Task<void> DriveClient::remove(QString fileId) {
    DriveRequest request;
    request.method = "DELETE";
    request.url = QUrl(filesUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
    const DriveAnswer a = co_await client_->send(request);
    // A repeat may find the file gone by the try that got no answer.
    if (a.status == 404 && a.repeated) co_return;
    requireOk(a, QStringLiteral("files.delete /drive/v3/files"));
}

QCoro::Task<DriveManifest> DriveClient::readManifest() {
    DriveManifestFile file = co_await readManifestFile();
    co_return std::move(file.manifest);
}

QCoro::Task<DriveManifestFile> DriveClient::readManifestFile() {
    const QString name = manifestName();
    const std::optional<QString> id = co_await find(name);
    if (!id) co_return DriveManifestFile{DriveManifest(), std::nullopt};
    // The folder lives in the coroutine's frame: it outlasts the awaited download and is removed
    // with its content when this coroutine ends, also by an exception.
    QTemporaryDir dir;
    if (!dir.isValid()) throw DriveAccessError(QStringLiteral("No temporary folder for the manifest"));
    const QString path = dir.filePath(manifestName());
    co_await download(*id, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DriveAccessError(QStringLiteral("The manifest cannot be read"));
    co_return DriveManifestFile{DriveManifest::fromText(file.readAll()), id};
}

// ---- uploads --------------------------------------------------------------------------------

qint64 DriveClient::chunkSize() { return uploadChunkSize(); }

void DriveClient::setChunkSizeForTests(qint64 bytes) { uploadChunkSize() = bytes; }

QString DriveClient::uploadUrl() const {
    // Same treatment of the setting as in filesUrl(), with the upload path. The result is also the
    // origin that session addresses are compared with.
    QString base = DeploymentSettings::instance().driveBackup.driveBase;
    while (base.endsWith(u'/')) base.chop(1);
    if (!DeploymentSettings::isPortalAddress(QUrl(base, QUrl::StrictMode)))
        throw DriveAccessError(QStringLiteral("The drive address must be an https address"));
    return base + QStringLiteral("/upload/drive/v3/files");
}

QCoro::Task<DriveUpload> DriveClient::openUpload(QString name, qint64 size) {
    if (!isBackupName(name))
        throw DriveAccessError(QStringLiteral("Not a backup file name: ") + name.left(80));
    if (size < 0) throw DriveAccessError(QStringLiteral("An upload cannot have a negative length"));
    const QUrl base(uploadUrl());
    QUrl url = base;
    url.setQuery(QStringLiteral("uploadType=resumable"));
    Json metadata = Json::object();
    metadata["name"] = name.toStdString();
    // Places the file in the space that find() and listPage() search; without this parent they
    // would not see it.
    metadata["parents"] = Json::array({"appDataFolder"});
    DriveRequest request;
    request.method = "POST";
    request.url = url;
    request.body = QByteArray::fromStdString(metadata.dump());
    request.contentType = "application/json; charset=UTF-8";
    request.headers.insert("X-Upload-Content-Type", "application/octet-stream");
    request.headers.insert("X-Upload-Content-Length", QByteArray::number(size));
    const DriveAnswer a = co_await client_->send(request);
    const QString step = QStringLiteral("files.create (session) ") + endpointPath(base);
    requireOk(a, step);
    // A missing or malformed header gives an invalid address, which sameOrigin() refuses, so no
    // session without a usable address leaves this method.
    const QUrl session(QString::fromLatin1(a.header("location")), QUrl::StrictMode);
    if (!sameOrigin(session, base))
        throw DriveAccessError(step + QStringLiteral(": the drive gave no upload address of its own"));
    // The address is kept fully encoded because _send() parses it again in strict mode. The true
    // marks the session as fresh, so _send() starts with bytes instead of a question.
    co_return DriveUpload{name, size, session.toString(QUrl::FullyEncoded), true};
}

QCoro::Task<QString> DriveClient::continueUpload(DriveUpload upload, QByteArray bytes,
                                                 std::function<void(const DriveUpload&)> onNewSession) {
    // The session was opened for a fixed length, and _send() computes its ranges from upload.size,
    // not from the bytes it is given. A mismatch must stop here.
    if (bytes.size() != upload.size)
        throw DriveAccessError(QStringLiteral("upload ") + upload.name +
                               QStringLiteral(": the bytes are not the upload's length"));
    auto read = [bytes](qint64 from, qint64 length) { return bytes.mid(from, length); };
    co_return co_await _send(std::move(upload), std::move(read), std::move(onNewSession));
}

QCoro::Task<QString> DriveClient::continueUploadFile(DriveUpload upload, QString path,
                                                     std::function<void(const DriveUpload&)> onNewSession) {
    // A file that does not exist has size 0 here, so it fails this test for any upload that is not
    // empty.
    if (QFileInfo(path).size() != upload.size)
        throw DriveAccessError(QStringLiteral("upload ") + upload.name +
                               QStringLiteral(": the file is not the upload's length"));
    // The file is opened anew for each chunk, so no handle stays open while a request is awaited.
    // If the file shrinks meanwhile, the read comes up short and throws rather than sending fewer
    // bytes than the range announces.
    auto read = [path, name = upload.name](qint64 from, qint64 length) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
            throw DriveAccessError(QStringLiteral("upload ") + name + QStringLiteral(": the file cannot be read"));
        QByteArray chunk = file.read(length);
        if (chunk.size() != length)
            throw DriveAccessError(QStringLiteral("upload ") + name + QStringLiteral(": the file cannot be read"));
        return chunk;
    };
    co_return co_await _send(std::move(upload), std::move(read), std::move(onNewSession));
}

QCoro::Task<QString> DriveClient::upload(QString name, QByteArray bytes) {
    // Taken before `bytes` is moved from below.
    const qint64 size = bytes.size();
    DriveUpload session = co_await openUpload(std::move(name), size);
    // Left empty, so _send() tells nobody when it replaces the session.
    std::function<void(const DriveUpload&)> unheard;
    co_return co_await continueUpload(std::move(session), std::move(bytes), std::move(unheard));
}

// Each pass sends one request, either a chunk or a question about what the session holds, and the
// answer sets `offset` and `ask` for the next pass. With 8 MiB chunks a fresh upload of 20971520
// bytes sends 0-8388607, 8388608-16777215 and 16777216-20971519; the 200 or 201 to the last one
// carries the identifier.
QCoro::Task<QString> DriveClient::_send(DriveUpload upload, std::function<QByteArray(qint64, qint64)> read,
                                        std::function<void(const DriveUpload&)> onNewSession) {
    const QUrl base(uploadUrl());
    const std::vector<std::chrono::milliseconds>& waits = DriveAuthorisedClient::retryDelays();
    const QString step = QStringLiteral("upload ") + upload.name + QStringLiteral(" ") + endpointPath(base);
    // Also the index of the next wait. With three delays the tries wait with 0, 1 and 2, and the
    // fourth fruitless one in a row throws.
    std::size_t fruitless = 0;  // tries in a row that moved nothing
    // Counts over the whole upload and is not reset by progress: three replacements are allowed,
    // and the fourth loss throws.
    int renewed = 0;
    bool ask = !upload.fresh;   // the next request asks what the session holds
    qint64 offset = 0;
    while (true) {
        // Parsed and checked in every pass, since the address may come from a caller's store or
        // from a renewal further down, and the request must not go to another origin.
        const QUrl session(upload.session, QUrl::StrictMode);
        if (!sameOrigin(session, base))
            throw DriveAccessError(step + QStringLiteral(": the upload address is not the drive's"));
        DriveRequest request;
        request.method = "PUT";
        request.url = session;
        qint64 sent = 0;
        if (ask) {
            // The "*" in place of a range makes this a question: no body goes with it and `sent`
            // stays 0.
            request.headers.insert("Content-Range", "bytes */" + QByteArray::number(upload.size));
        } else {
            sent = std::min(chunkSize(), upload.size - offset);
            request.body = read(offset, sent);
            request.contentType = "application/octet-stream";
            request.headers.insert("Content-Range", "bytes " + QByteArray::number(offset) + '-' +
                                                        QByteArray::number(offset + sent - 1) + '/' +
                                                        QByteArray::number(upload.size));
        }
        const DriveAnswer a = co_await client_->sendOnce(request);
        // Can answer a question as well as a chunk: the file may have been completed by a request
        // whose answer never arrived.
        if (a.status == 200 || a.status == 201) co_return createdId(a, step);
        if (a.status == 308) {
            const qint64 held = heldBytes(a);
            if (held < 0 || held > upload.size)
                throw DriveAccessError(step + QStringLiteral(": the drive's range cannot be read"));
            // Progress gives back the full set of waits. A question that merely confirms the known
            // offset does not, so chunks that keep failing at the same place use up the waits even
            // though the questions between them are answered.
            if (held > offset || (!ask && held == offset + sent)) fruitless = 0;
            if (held == upload.size || (!ask && held <= offset)) {
                // Everything is there but the file is not, or the chunk moved nothing: ask again
                // after a wait.
                if (fruitless >= waits.size())
                    throw DriveAccessError(step + QStringLiteral(": the drive takes no more of the file"));
                co_await QCoro::sleepFor(DriveAuthorisedClient::retryPause(fruitless++));
                ask = true;
                offset = held;
                continue;
            }
            // The drive's count decides, not what was sent. If a chunk sent from 8388608 leaves
            // the session holding 12582912 bytes, the next chunk starts at 12582912, and the part
            // that was not kept is read again.
            offset = held;
            ask = false;
            continue;
        }
        if (a.status == 404 || a.status == 410) {
            // The session is gone (expired or never known): a new one, the same name and bytes.
            if (++renewed > 3)
                throw DriveAccessError(step + QStringLiteral(": the drive keeps losing the session"));
            const QString name = upload.name;
            upload = co_await openUpload(name, upload.size);
            // Called before the next pass sends anything, so a caller that stores sessions can
            // replace the dead address first. The new session holds nothing, so sending restarts
            // at 0 without a question. `fruitless` is left as it is.
            if (onNewSession) onNewSession(upload);
            offset = 0;
            ask = false;
            continue;
        }
        if (driveAnswerBusy(a)) {
            if (fruitless >= waits.size()) throw driveRefusal(a, step);
            co_await QCoro::sleepFor(DriveAuthorisedClient::retryPause(fruitless++));
            // Part of the chunk may have arrived, so its end is unknown. The next pass asks, and
            // the held count then replaces `offset`.
            ask = true;
            continue;
        }
        throw driveRefusal(a, step);
    }
}

QCoro::Task<QString> DriveClient::writeManifest(DriveManifest manifest, std::optional<QString> existingId) {
    const QByteArray text = manifest.toText();
    // Without an identifier a new file is created each time, even if a manifest already exists.
    // Callers should pass the identifier from readManifestFile() to avoid a second one.
    if (!existingId) {
        const QString name = manifestName();
        co_return co_await upload(name, text);
    }
    const QUrl base(uploadUrl());
    DriveRequest request;
    request.method = "PATCH";
    // Replaces the content under the same identifier, which is why that identifier is the result.
    // If the file no longer exists, the refusal is thrown; there is no fallback to creating a new
    // one.
    request.url = QUrl(base.toString() + QLatin1Char('/') +
                       QString::fromLatin1(QUrl::toPercentEncoding(*existingId)) +
                       QStringLiteral("?uploadType=media"));
    request.body = text;
    request.contentType = "application/octet-stream";
    const DriveAnswer a = co_await client_->sendOnce(request);
    const QString step = QStringLiteral("files.update ") + endpointPath(base);
    if (a.status < 200 || a.status > 299) throw driveRefusal(a, step);
    co_return *existingId;
}

}  // namespace orvanta
