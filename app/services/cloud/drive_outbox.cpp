/*
 * Keeps files bound for the drive in a company folder until their upload is finished, as a pair on
 * disk: the bytes, and a JSON record of how far they got. add() picks the next number, commits the
 * bytes and then the record; save() replaces the record as its stage moves on; remove() takes the
 * record away first and the bytes second. A process that ends between two such steps therefore
 * leaves bytes without a record, which records() clears away on its next read. The folder itself
 * is the only state, so a new DriveOutbox on the same folder carries on from it.
 */
#include "drive_outbox.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <algorithm>

#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "utils/json.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// 64 shifted by 20 bits is 67,108,864 bytes, the limit handed to the parser for one record's text.
constexpr std::size_t kMaxRecordBytes = std::size_t(64) << 20;

// These texts are stored on disk and compared again in recordFrom, so changing one here alone
// makes existing records read back as `written`.
const char* stageName(DriveOutboxRecord::Stage stage) {
    switch (stage) {
        case DriveOutboxRecord::Stage::written: return "written";
        case DriveOutboxRecord::Stage::sent: return "sent";
        case DriveOutboxRecord::Stage::listed: return "listed";
    }
    return "written";
}

// An absent key and a value of another type both give an empty text, so a caller that needs the
// value has only emptiness to check.
QString outboxText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// Writes `bytes` beside `path` and renames it over `path`.
void writeWhole(const QString& path, QByteArrayView bytes) {
    // A failed open or a short write stops the chain before commit(). The QSaveFile then drops its
    // temporary file, and a record already at `path` keeps its earlier content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() ||
        !file.commit())
        throw DataError(QStringLiteral("The drive outbox cannot be written: ") + file.errorString());
}

// The keys must match those recordFrom looks up: a field added on one side only is lost when the
// record is next read.
Json recordJson(const DriveOutboxRecord& r) {
    Json j = Json::object();
    j["sequence"] = r.sequence;
    j["kind"] = r.kind == DriveOutboxRecord::Kind::snapshot ? "snapshot" : "batch";
    j["name"] = r.name.toStdString();
    j["account"] = r.account.toStdString();
    j["size"] = r.size;
    j["stage"] = stageName(r.stage);
    j["session"] = r.session.toStdString();
    j["fileId"] = r.fileId.toStdString();
    j["logIds"] = Json::array();
    for (qint64 id : r.logIds) j["logIds"].push_back(id);
    // An empty optional is stored as null, which recordFrom does not take for an integer, so "no
    // rows" comes back as an empty optional and not as id 0.
    j["highestLogId"] = r.highestLogId ? Json(*r.highestLogId) : Json(nullptr);
    j["takenAt"] = r.takenAt.toStdString();
    j["replaced"] = Json::array();
    for (const QString& name : r.replaced) j["replaced"].push_back(name.toStdString());
    j["replacedKnown"] = r.replacedKnown;
    j["listedAt"] = r.listedAt;
    return j;
}

// RAISES DataError when the object is not a record.
DriveOutboxRecord recordFrom(const Json& j) {
    // Only the sequence, the name and, past the first stage, the file identifier are demanded; a
    // missing value elsewhere falls back to a default. The DataError raised here is what makes
    // records() set the file aside.
    if (!j.is_object()) throw DataError(QStringLiteral("not an object"));
    DriveOutboxRecord r;
    const auto sequence = j.find("sequence");
    if (sequence == j.end() || !sequence->is_number_integer())
        throw DataError(QStringLiteral("no sequence"));
    r.sequence = sequence->get<qint64>();
    r.kind = outboxText(j, "kind") == QStringLiteral("snapshot") ? DriveOutboxRecord::Kind::snapshot
                                                                 : DriveOutboxRecord::Kind::batch;
    r.name = outboxText(j, "name");
    if (r.name.isEmpty()) throw DataError(QStringLiteral("no name"));
    r.account = outboxText(j, "account");
    r.size = j.value("size", qint64(0));
    const QString stage = outboxText(j, "stage");
    // An unknown or missing stage counts as `written`, the earliest one, so the record never
    // claims more progress than its text states.
    r.stage = stage == QStringLiteral("listed") ? DriveOutboxRecord::Stage::listed
              : stage == QStringLiteral("sent") ? DriveOutboxRecord::Stage::sent
                                                : DriveOutboxRecord::Stage::written;
    r.session = outboxText(j, "session");
    r.fileId = outboxText(j, "fileId");
    // A record with stage "sent" and an empty fileId is refused: nothing would tell which file on
    // the drive it stands for.
    if (r.stage != DriveOutboxRecord::Stage::written && r.fileId.isEmpty())
        throw DataError(QStringLiteral("sent without a file identifier"));
    const auto ids = j.find("logIds");
    if (ids != j.end() && ids->is_array())
        for (const Json& id : *ids)
            if (id.is_number_integer()) r.logIds.push_back(id.get<qint64>());
    const auto highest = j.find("highestLogId");
    if (highest != j.end() && highest->is_number_integer()) r.highestLogId = highest->get<qint64>();
    r.takenAt = outboxText(j, "takenAt");
    const auto replaced = j.find("replaced");
    if (replaced != j.end() && replaced->is_array())
        for (const Json& name : *replaced)
            if (name.is_string()) r.replaced << QString::fromStdString(name.get<std::string>());
    r.replacedKnown = j.value("replacedKnown", false);
    const auto listedAt = j.find("listedAt");
    if (listedAt != j.end() && listedAt->is_number_integer()) r.listedAt = listedAt->get<qint64>();
    return r;
}

}  // namespace

DriveOutbox::DriveOutbox(const QString& companyId)
    : folder_(QDir(CompanyDataStore::folderPath(companyId)).filePath(QStringLiteral("drive_outbox"))) {}

// The `true` only selects the private constructor that takes the folder as given; a lone QString
// would be taken for a company id.
DriveOutbox DriveOutbox::inFolder(const QString& folder) { return DriveOutbox(folder, true); }

QString DriveOutbox::recordPath(qint64 sequence) const {
    // Padding to ten digits makes name order equal number order: sequence 12 gives
    // "0000000012.record", which sorts after "0000000009.record".
    return QDir(folder_).filePath(QString::number(sequence).rightJustified(10, u'0') +
                                  QStringLiteral(".record"));
}

QString DriveOutbox::bytesPath(const DriveOutboxRecord& record) const {
    return QDir(folder_).filePath(QString::number(record.sequence).rightJustified(10, u'0') +
                                  QStringLiteral(".bytes"));
}

// Reading also tidies the folder: it renames records it cannot use and deletes stray bytes. It
// must not run between the two writes of an add(), whose bytes have no record yet.
std::vector<DriveOutboxRecord> DriveOutbox::records() const {
    std::vector<DriveOutboxRecord> out;
    const QDir dir(folder_);
    if (!dir.exists()) return out;
    for (const QString& file : dir.entryList({QStringLiteral("*.record")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        try {
            if (!f.open(QIODevice::ReadOnly)) throw DataError(f.errorString());
            DriveOutboxRecord r = recordFrom(OutsideJson::parse(f.readAll(), kMaxRecordBytes));
            f.close();
            if (!QFile::exists(bytesPath(r))) throw DataError(QStringLiteral("its bytes are missing"));
            out.push_back(std::move(r));
        } catch (const DataError& e) {
            // Closed before the rename below, because Windows does not rename a file that is still
            // open.
            f.close();
            qDebug().noquote() << QStringLiteral("DriveSyncService: outbox record ") + file +
                                      QStringLiteral(" set aside: ") + e.message();
            // QFile::rename does not overwrite, so an earlier file of that name has to go first.
            QFile::remove(dir.filePath(file + QStringLiteral(".unreadable")));
            QFile::rename(dir.filePath(file), dir.filePath(file + QStringLiteral(".unreadable")));
        }
    }
    std::sort(out.begin(), out.end(),
              [](const DriveOutboxRecord& a, const DriveOutboxRecord& b) { return a.sequence < b.sequence; });
    // Bytes whose record was never written (a process ended between the two).
    for (const QString& file : dir.entryList({QStringLiteral("*.bytes")}, QDir::Files)) {
        // The number is the part before the first dot: "0000000012.bytes" gives 12.
        const qint64 sequence = file.section(u'.', 0, 0).toLongLong();
        const bool named = std::any_of(out.begin(), out.end(), [sequence](const DriveOutboxRecord& r) {
            return r.sequence == sequence;
        });
        // Bytes stay while a record file of their number still exists, even one that was not
        // loaded, as when its rename failed. Once the record has been set aside its path is free,
        // and the bytes go.
        if (!named && !QFile::exists(recordPath(sequence))) QFile::remove(dir.filePath(file));
    }
    return out;
}

DriveOutboxRecord DriveOutbox::add(DriveOutboxRecord record, QByteArrayView bytes) {
    // The lambda holds a view and not a copy of the bytes, which is enough because the other add()
    // calls it before returning.
    return add(std::move(record), [bytes](QFileDevice& file) {
        if (file.write(bytes.data(), bytes.size()) != bytes.size())
            throw DataError(QStringLiteral("The drive outbox cannot be written: ") + file.errorString());
    });
}

DriveOutboxRecord DriveOutbox::add(DriveOutboxRecord record,
                                   const std::function<void(QFileDevice&)>& write) {
    if (!QDir().mkpath(folder_))
        throw DataError(QStringLiteral("The drive outbox folder cannot be made"));
    // Set-aside records and lone bytes count too, so their numbers are not given out again while
    // they lie there. With "0000000003.record" and "0000000004.record.unreadable" the highest is 4
    // and the new record gets 5; an empty folder gives 1.
    qint64 last = 0;
    const QDir dir(folder_);
    for (const QString& file : dir.entryList({QStringLiteral("*.record"), QStringLiteral("*.bytes"),
                                              QStringLiteral("*.unreadable")},
                                             QDir::Files))
        last = std::max(last, file.section(u'.', 0, 0).toLongLong());
    record.sequence = last + 1;
    {
        QSaveFile file(bytesPath(record));
        if (!file.open(QIODevice::WriteOnly))
            throw DataError(QStringLiteral("The drive outbox cannot be written: ") + file.errorString());
        // If `write` raises, the QSaveFile is destroyed without a commit, so neither bytes nor a
        // record appear under the new number.
        write(file);
        // Taken from the open file, since `write` does not report how much it wrote, and before
        // the record is saved, so that the stored size is the real one.
        record.size = file.size();
        if (!file.commit())
            throw DataError(QStringLiteral("The drive outbox cannot be written: ") + file.errorString());
    }
    save(record);
    return record;
}

// The sequence alone decides which file is replaced, so the record should come from add() or
// records() with its number unchanged.
void DriveOutbox::save(const DriveOutboxRecord& record) const {
    writeWhole(recordPath(record.sequence), QByteArray::fromStdString(recordJson(record).dump()));
}

void DriveOutbox::clear() const {
    QDir dir(folder_);
    if (!dir.exists()) return;
    // This takes set-aside files as well; with the folder empty, the next add() starts again at 1.
    for (const QString& file : dir.entryList(QDir::Files)) dir.remove(file);
}

void DriveOutbox::remove(const DriveOutboxRecord& record) const {
    // The opposite order could leave a record whose bytes are missing, which records() would set
    // aside as unreadable instead of simply forgetting.
    QFile::remove(recordPath(record.sequence));
    QFile::remove(bytesPath(record));
}

}  // namespace orvanta
