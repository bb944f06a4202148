// The pending-row upload and the full snapshot of DriveBackupService: everything goes through
// the company's drive outbox, so a process that ends at any step leaves the next one what it
// needs to finish the same file.
#include "drive_backup_service.h"

#include <QtCore/QDebug>
#include <QtCore/QFileDevice>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <map>

#include "platform/message_channel.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_http.h"
#include "services/cloud/drive_manifest.h"
#include "services/cloud/drive_outbox.h"
#include "utils/data_error.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "utils/json.h"
#include "utils/left_running.h"

namespace orvanta {

namespace {

// One hook for the whole process, built on first use, so a hook set through setStepHookForTests is
// seen by each service and by the free functions here.
DriveBackupService::StepHook& syncStepHook() {
    static DriveBackupService::StepHook hook;
    return hook;
}

// Names the points between two durable changes, such as a session saved or a file sent. With no
// hook set the call does nothing; a hook that throws ends the run at exactly that step.
void syncStep(const char* step) {
    if (syncStepHook()) syncStepHook()(step);
}

std::chrono::milliseconds& oldFilesGrace() {
    // Ten minutes: 10 * 60 * 1000 = 600,000 ms. _finishOutbox measures it from the moment a
    // snapshot was listed.
    static std::chrono::milliseconds grace{10 * 60 * 1000};
    return grace;
}

const QString& syncPrefix() {
    static const QString prefix = QStringLiteral("DriveSyncService._runPendingSync");
    return prefix;
}

const QString& snapshotPrefix() {
    static const QString prefix = QStringLiteral("DriveSyncService.uploadFullSnapshot");
    return prefix;
}

void syncDebug(const QString& line) { qDebug().noquote() << line; }

// Local time with milliseconds, as every time in the backup's files.
QString syncNowText() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")); }

QByteArray syncJsonText(const Json& j) {
    // Writes compact JSON. Bytes that are not valid UTF-8 become the replacement character,
    // because the default handler would throw and one bad text in the books would then stop the
    // upload.
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The epoch milliseconds a backup file name carries; 0 for any other name.
qint64 syncNameMillis(const QString& name) {
    // At most 18 digits are accepted, so the number always fits a qint64, whose largest value has
    // 19 digits, and the conversion cannot overflow.
    static const QRegularExpression re(QStringLiteral("^(?:batch|full_snapshot)_([0-9]{1,18})\\.json$"));
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// "<prefix><ms>.json" for now, later than every name the manifest and the outbox hold, so that
// two files of one millisecond never share a name.
QString syncNewName(const QString& prefix, const DriveManifest& manifest,
                    const std::vector<DriveOutboxRecord>& records) {
    // Example: the manifest names full_snapshot_5000.json and batch_5200.json and the clock says
    // 5100. The highest is 5200, so the new file gets 5201. Names therefore keep rising even when
    // the clock was set back. With no earlier file the clock alone decides.
    qint64 last = 0;
    if (const auto snapshot = manifest.lastFullSnapshotFile()) last = syncNameMillis(*snapshot);
    for (const QString& name : manifest.incrementalFiles()) last = std::max(last, syncNameMillis(name));
    for (const DriveOutboxRecord& r : records) last = std::max(last, syncNameMillis(r.name));
    const qint64 ms = std::max(Clock::epochMillis(), last + 1);
    return prefix + QString::number(ms) + QStringLiteral(".json");
}

// Why a run stops without sending, for its debug line.
QString syncHeldText(const DriveManifest& manifest, DriveSyncStop held) {
    if (held == DriveSyncStop::otherComputer)
        return QStringLiteral("the backup is written from another computer; nothing is sent");
    // Any stop other than otherComputer ends up here, so callers test for DriveSyncStop::none
    // before they ask for a text. The identifier comes from the drive and is cut to 64 characters
    // for the log.
    return QStringLiteral("the drive account holds the backup of another company (") +
           manifest.companyId().value_or(QString()).left(64) + QStringLiteral("); nothing is sent");
}

// A run stopped because the backup is not this computer's or company's to write: nothing more
// is sent and the rows wait for the user's choice.
class SyncHeld : public DriveAccessError {
  public:
    // Derives from DriveAccessError, so a handler for SyncHeld has to stand before the one for its
    // base. In the other order the stop would be taken for an ordinary drive error, and the
    // pending upload would arm a retry.
    SyncHeld(const DriveManifest& manifest, DriveSyncStop stop)
        : DriveAccessError(syncHeldText(manifest, stop)), stop_(stop) {}
    DriveSyncStop stop() const { return stop_; }

  private:
    DriveSyncStop stop_;
};

// ---- reading the rows -------------------------------------------------------------------------

struct SyncLogRow {
    qint64 id = 0;
    QString batchId;
    QString table;
    // The log names a row by number, by text key, or by neither. dataOf uses the number when both
    // are there and gives no data when both are missing.
    std::optional<qint64> recordId;
    std::optional<QString> recordKey;
    QString operation;
    QString companyId;
};

// Ordering by id keeps the order in which changes were logged; syncBatchFile takes the order of
// batches and of the entries inside them from it.
std::vector<SyncLogRow> syncPendingRows(SqliteDatabase& db, const QString& companyId) {
    std::vector<SyncLogRow> rows;
    SqlStatement st(db, QStringLiteral(
                            "SELECT id, batch_id, table_name, record_id, record_key, operation, "
                            "company_id FROM sync_log WHERE company_id = ? AND sync_status = "
                            "'PENDING' ORDER BY id"));
    st.bind(1, companyId);
    while (st.step()) {
        SyncLogRow r;
        r.id = st.int64(0);
        r.batchId = st.text(1);
        r.table = st.text(2);
        // The NULL checks keep a missing key apart from a stored 0 or an empty text, which are
        // values that dataOf would look up.
        if (!st.isNull(3)) r.recordId = st.int64(3);
        if (!st.isNull(4)) r.recordKey = st.text(4);
        r.operation = st.text(5);
        r.companyId = st.text(6);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The type of the value actually stored decides the JSON type, not the declared type of the
// column, so integers stay integers and are not passed through a double. NULL becomes JSON null.
Json syncColumnValue(const SqlStatement& st, int i) {
    const QVariant v = st.value(i);
    if (!v.isValid() || v.isNull()) return nullptr;
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: return v.toLongLong();
        case QMetaType::Double: return v.toDouble();
        case QMetaType::QByteArray: return v.toByteArray().toStdString();
        default: return v.toString().toStdString();
    }
}

// The current rows behind the log rows, one prepared statement per table and key.
class SyncRowReader {
  public:
    explicit SyncRowReader(SqliteDatabase& db) : db_(db) {
        // Names in sync_log come from the data: only the catalogue's own tables are read.
        for (const QVariantMap& r : db.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            tables_.insert(r.value(QStringLiteral("name")).toString());
    }

    // Reads the row as it is now, not as it was when logged: if log rows 5 and 6 both update
    // record 12, both entries carry the same latest values. The result is null for deletions, for
    // log rows without a key, for tables that cannot be read and for rows that no longer exist.
    Json dataOf(const SyncLogRow& row) {
        if (row.operation == QStringLiteral("DELETE") || row.operation == QStringLiteral("DELETE_COMPANY"))
            return nullptr;
        if (!row.recordId && !row.recordKey) return nullptr;
        if (!tables_.contains(row.table)) {
            // Each refused table is remembered, so a log with a thousand rows for it gives one
            // debug line.
            if (!refused_.contains(row.table)) {
                refused_.insert(row.table);
                syncDebug(syncPrefix() + QStringLiteral(": the log names table \"") + row.table.left(64) +
                          QStringLiteral("\", which is not one of the books; its data is left out"));
            }
            return nullptr;
        }
        // A ledger logged without a number is found by its account code. The company is part of
        // that lookup because the code alone could match the ledger of another company: key "1000"
        // logged for company "c1" binds both values.
        const bool byLedgerCode = !row.recordId && row.table == QStringLiteral("ledgers");
        SqlStatement* st = statementFor(row.table, byLedgerCode);
        if (!st) return nullptr;
        // Statements are reused, and the return below for a row that is not found leaves one
        // stepped. SQLite refuses to bind to a statement in that state, so it is reset first.
        st->reset();
        if (byLedgerCode) {
            st->bind(1, row.companyId);
            st->bind(2, *row.recordKey);
        } else if (row.recordId) {
            st->bind(1, *row.recordId);
        } else {
            st->bind(1, *row.recordKey);
        }
        if (!st->step()) return nullptr;
        Json data = Json::object();
        for (int i = 0; i < st->columnCount(); ++i) data[st->columnName(i).toStdString()] = syncColumnValue(*st, i);
        // Ends the read as soon as the values are copied; a cached statement left on its row would
        // keep SQLite's read transaction open.
        st->reset();
        return data;
    }

  private:
    SqlStatement* statementFor(const QString& table, bool byLedgerCode) {
        // The suffix keeps the two lookups of the ledgers table apart, since one batch can need it
        // by id and by account code.
        const QString key = table + (byLedgerCode ? QStringLiteral("#code") : QStringLiteral("#id"));
        auto it = statements_.find(key);
        // A stored null is an answer too: a table found to have no usable key is not examined or
        // reported a second time.
        if (it != statements_.end()) return it->second.get();
        const QStringList columns = db_.tableColumns(table);
        const bool keyed = byLedgerCode ? columns.contains(QStringLiteral("account_code")) &&
                                              columns.contains(QStringLiteral("company_id"))
                                        : columns.contains(QStringLiteral("id"));
        std::unique_ptr<SqlStatement> st;
        if (keyed) {
            const QString where = byLedgerCode ? QStringLiteral(" WHERE company_id = ? AND account_code = ?")
                                               : QStringLiteral(" WHERE id = ?");
            // SQL cannot take a table name as a bound parameter, so it is quoted into the text.
            // dataOf has already checked it against the catalogue; the key values are bound.
            st = std::make_unique<SqlStatement>(
                db_, QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + where + QStringLiteral(" LIMIT 1"));
        } else {
            syncDebug(syncPrefix() + QStringLiteral(": table \"") + table.left(64) +
                      QStringLiteral("\" has no key to read its rows by; their data is left out"));
        }
        // The pointer is taken before ownership moves into the map. It stays valid for the life of
        // the reader, because entries are never removed.
        SqlStatement* raw = st.get();
        statements_.emplace(key, std::move(st));
        return raw;
    }

    SqliteDatabase& db_;
    QSet<QString> tables_;
    QSet<QString> refused_;
    std::map<QString, std::unique_ptr<SqlStatement>> statements_;
};

// {"batches": [...]}: the rows grouped by batch_id, batches in the order of their first rows.
QByteArray syncBatchFile(SqliteDatabase& db, const std::vector<SyncLogRow>& rows) {
    SyncRowReader reader(db);
    Json batches = Json::array();
    // Maps a batch id to its position in the array. A position survives the array growing, which a
    // pointer to an element would not. Log rows with batch ids A, B, A give two batches: A with
    // two entries, then B with one.
    QHash<QString, std::size_t> index;
    for (const SyncLogRow& row : rows) {
        auto it = index.find(row.batchId);
        if (it == index.end()) {
            Json batch = Json::object();
            batch["batchId"] = row.batchId.toStdString();
            batch["entries"] = Json::array();
            batches.push_back(std::move(batch));
            it = index.insert(row.batchId, batches.size() - 1);
        }
        Json entry = Json::object();
        entry["table"] = row.table.toStdString();
        entry["recordId"] = row.recordId ? Json(*row.recordId) : Json(nullptr);
        entry["recordKey"] = row.recordKey ? Json(row.recordKey->toStdString()) : Json(nullptr);
        entry["operation"] = row.operation.toStdString();
        entry["companyId"] = row.companyId.toStdString();
        entry["data"] = reader.dataOf(row);
        batches[*it]["entries"].push_back(std::move(entry));
    }
    Json file = Json::object();
    file["batches"] = std::move(batches);
    return syncJsonText(file);
}

// ---- marking ----------------------------------------------------------------------------------

void syncMarkRows(SqliteDatabase& db, const std::vector<qint64>& ids) {
    // One transaction for all ids, so the rows of an uploaded file are marked together. Marking a
    // row twice changes nothing, which lets a later run repeat this after an interruption.
    SqlTransaction txn(db);
    SqlStatement st(db, QStringLiteral("UPDATE sync_log SET sync_status = 'SYNCED' WHERE id = ?"));
    for (qint64 id : ids) {
        st.reset();
        st.bind(1, id);
        st.step();
    }
    // Reported before the commit: a run that ends here has marked nothing for good, and the outbox
    // record that lists the ids is still there to repeat the marking.
    syncStep("marking");
    txn.commit();
}

void syncMarkUpTo(SqliteDatabase& db, const QString& companyId, std::optional<qint64> highest) {
    // No highest id means the company had no log rows when the snapshot was taken, so there is
    // nothing to mark.
    if (!highest) return;
    SqlTransaction txn(db);
    // The snapshot covers every logged change up to this id, whatever unsynced status it has, not
    // only PENDING. With a highest id of 40, row 41, logged while the snapshot was going up, stays
    // pending for the next batch.
    db.execute(QStringLiteral("UPDATE sync_log SET sync_status = 'SYNCED' WHERE company_id = ? AND "
                              "sync_status <> 'SYNCED' AND id <= ?"),
               {companyId, *highest});
    syncStep("marking");
    txn.commit();
}

// Called from the error handlers of _runPendingSync, where a second exception would leave the run
// altogether. A DataError therefore counts as no pending rows, and no retry is armed on its
// account.
int syncPendingCount(SqliteDatabase& db, const QString& companyId) {
    try {
        const auto n = db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM sync_log WHERE company_id = ? AND sync_status = 'PENDING'"),
            {companyId});
        return n ? n->toInt() : 0;
    } catch (const DataError&) {
        return 0;
    }
}

// Whether the manifest calls for a periodic snapshot: none yet, 100 batches, or a week since.
bool syncSnapshotDue(const DriveManifest& manifest) {
    if (!manifest.lastFullSnapshotFile()) return true;
    // A count of 100 is already enough. _finishOutbox appends to the manifest in memory as well,
    // so a run that adds a batch to 99 finds the snapshot due at once.
    if (manifest.incrementalFiles().size() >= 100) return true;
    const std::optional<QString> at = manifest.lastFullSnapshotAt();
    // A snapshot without a time is not due by age; the number of batches can still call for the
    // next one.
    if (!at) return false;
    QDateTime taken = QDateTime::fromString(*at, Qt::ISODateWithMs);
    if (!taken.isValid()) {
        syncDebug(syncPrefix() + QStringLiteral(" error: the manifest's snapshot time does not read"));
        return false;
    }
    // Seven days are 604,800,000 ms, and an age of exactly that much counts as due.
    return taken.msecsTo(Clock::now()) >= qint64(7) * 24 * 3600 * 1000;
}

QCoro::Task<QString> syncNetworkKind() {
    const MessageChannel channel(QStringLiteral("connectivity"));
    const QString method = QStringLiteral("networkKind");
    const Json args = Json::object();
    const ChannelResult answer = co_await channel.call(method, args);
    // A failed call or an answer that is not text gives "unknown". The upload stops only for
    // "offline", so a broken channel does not keep the backup from trying.
    co_return answer.ok && answer.value.is_string() ? QString::fromStdString(answer.value.get<std::string>())
                                                    : QStringLiteral("unknown");
}

}  // namespace

void DriveBackupService::setStepHookForTests(StepHook hook) { syncStepHook() = std::move(hook); }

void DriveBackupService::setOldFilesGraceForTests(std::chrono::milliseconds grace) {
    // With a grace of zero the age test in _finishOutbox never holds a snapshot back, so the
    // replaced files are deleted in the run that lists it.
    oldFilesGrace() = grace;
}

// ---- the outbox -------------------------------------------------------------------------------

QCoro::Task<void> DriveBackupService::_sendRecord(DriveClient& client, DriveOutbox& outbox,
                                                  DriveOutboxRecord& record) {
    // Stages run from written to sent to listed. Past the first one the drive already has the
    // file, and sending it again would create a second copy.
    if (record.stage != DriveOutboxRecord::Stage::written) co_return;
    DriveUpload upload;
    upload.name = record.name;
    upload.size = record.size;
    upload.session = record.session;
    // An empty session means no upload was opened yet. The new one is saved before any byte goes,
    // so a process that ends halfway can continue the same upload later.
    if (upload.session.isEmpty()) {
        upload = co_await client.openUpload(record.name, record.size);
        record.session = upload.session;
        outbox.save(record);
        syncStep("session");
    }
    // A session the drive forgot is replaced; the new one is recorded before a byte goes.
    std::function<void(const DriveUpload&)> onNewSession = [&outbox, &record](const DriveUpload& fresh) {
        record.session = fresh.session;
        outbox.save(record);
    };
    const QString path = outbox.bytesPath(record);
    const QString fileId = co_await client.continueUploadFile(upload, path, onNewSession);
    syncStep("sent");
    // Thrown before the record changes: it stays at written with its session, and a later run
    // takes it up from there.
    if (fileId.isEmpty()) throw DriveAccessError(QStringLiteral("the created file carries no identifier"));
    record.fileId = fileId;
    record.session.clear();
    record.stage = DriveOutboxRecord::Stage::sent;
    // The identifier, the cleared session and the new stage are stored in one save, so no later
    // run finds a sent record without its file id.
    outbox.save(record);
}

// Puts the manifest on the drive between two ownership checks. The drive's copy is read again
// because the caller's may be as old as the upload that came before. Returning normally means that
// the manifest read back is the one written; every other outcome throws, which leaves the outbox
// record at sent.
QCoro::Task<void> DriveBackupService::_writeManifest(DriveClient& client, DriveManifest& manifest,
                                                     BackupOwner owner) {
    const DriveManifestFile current = co_await client.readManifestFile();
    // A claiming owner skips this check, since replacing another writer's manifest is what it came
    // for. The check after the write applies to it as well.
    if (!owner.claim) {
        const DriveSyncStop held = _heldBy(current.manifest, owner);
        if (held != DriveSyncStop::none) throw SyncHeld(current.manifest, held);
    }
    // Identifier, writer and time are set on the caller's object and not on a copy, so the
    // comparison at the end covers them too.
    manifest.setCompanyId(owner.companyId);
    manifest.setWriterId(owner.writer);
    manifest.setUpdatedAt(syncNowText());
    syncStep("checked");
    co_await client.writeManifest(manifest, current.fileId);
    syncStep("listed");
    // Another computer may have written between the read and the write, or after it: the
    // manifest that stands is the one read now.
    const DriveManifestFile standing = co_await client.readManifestFile();
    const DriveSyncStop held = _heldBy(standing.manifest, owner);
    if (held != DriveSyncStop::none) throw SyncHeld(standing.manifest, held);
    // Catches a change that the ownership check lets through. It is an ordinary drive error, not a
    // held backup, so the pending upload may try again.
    if (standing.manifest.toText() != manifest.toText())
        throw DriveAccessError(QStringLiteral("the manifest changed while it was written"));
}

// Deletes files a listed snapshot has replaced. The manifest is read outside the try below on
// purpose: if it cannot be read or is held by someone else, the exception keeps the outbox record,
// and a later run can still delete.
QCoro::Task<void> DriveBackupService::_removeReplaced(DriveClient& client,
                                                      const DriveOutboxRecord& record,
                                                      BackupOwner owner) {
    const DriveManifestFile standing = co_await client.readManifestFile();
    const DriveSyncStop held = _heldBy(standing.manifest, owner);
    if (held != DriveSyncStop::none) throw SyncHeld(standing.manifest, held);
    QSet<QString> named;
    if (const auto snapshot = standing.manifest.lastFullSnapshotFile()) named.insert(*snapshot);
    for (const QString& name : standing.manifest.incrementalFiles()) named.insert(name);
    // A file goes only if the manifest standing now does not name it. Example: the record replaced
    // full_snapshot_100.json and batch_200.json, but the manifest names batch_200.json again; only
    // full_snapshot_100.json is deleted. The manifest file and the snapshot itself are never
    // candidates.
    QSet<QString> doomed;
    for (const QString& name : record.replaced)
        if (DriveClient::isBackupName(name) && name != DriveClient::manifestName() &&
            name != record.name && !named.contains(name))
            doomed.insert(name);
    if (doomed.isEmpty()) co_return;
    // Failures are ignored: the manifest no longer names these files. One listing of the
    // space finds them all.
    try {
        std::vector<QString> ids;
        QString pageToken;
        // The first page is asked for with an empty token, and an empty token in the answer marks
        // the last one. Identifiers are collected first, so nothing is deleted while the listing
        // is still being walked.
        do {
            const DriveFilePage page = co_await client.listPage(pageToken);
            // Matching is by name but deletion by identifier, so several files that share a doomed
            // name are all collected.
            for (const DriveFileEntry& f : page.files)
                if (!f.id.isEmpty() && doomed.contains(f.name)) ids.push_back(f.id);
            pageToken = page.nextPageToken;
        } while (!pageToken.isEmpty());
        for (const QString& id : ids) {
            // Each deletion has its own handler, so one that fails does not keep the others from
            // going.
            try {
                co_await client.remove(id);
            } catch (const std::exception& e) {
                syncDebug(snapshotPrefix() + QStringLiteral(": an old file was not deleted: ") +
                          QString::fromUtf8(e.what()));
            }
        }
    } catch (const std::exception& e) {
        syncDebug(snapshotPrefix() + QStringLiteral(": the old files were not listed: ") +
                  QString::fromUtf8(e.what()));
    }
}

// Takes every record from its saved stage to the end: sent, listed in the manifest, log rows
// marked, record removed. Each stage is saved before the next begins, so a run that was cut off
// repeats little. The manifest is changed in place, and callers use it afterwards for new names
// and for the snapshot decision.
QCoro::Task<void> DriveBackupService::_finishOutbox(DriveClient& client, DriveOutbox& outbox,
                                                    DriveManifest& manifest, SqliteDatabase& db,
                                                    BackupOwner owner, QString account) {
    std::vector<DriveOutboxRecord> records = outbox.records();
    // A record for another drive account (the company was linked anew) is not this backup's:
    // its rows stay pending and go up again.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&outbox, &account](const DriveOutboxRecord& r) {
                                     if (r.account == account) return false;
                                     outbox.remove(r);
                                     return true;
                                 }),
                  records.end());
    // Starts at the last snapshot, because it already contains the changes of every record before
    // it. With batch A, snapshot B and batch C it starts at B: A is never sent, and C follows B.
    // Without a snapshot it starts at the first record. This relies on the outbox giving its
    // records oldest first.
    std::size_t from = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].kind == DriveOutboxRecord::Kind::snapshot) from = i;
    for (std::size_t i = from; i < records.size(); ++i) {
        DriveOutboxRecord& record = records[i];
        co_await _sendRecord(client, outbox, record);
        if (record.kind == DriveOutboxRecord::Kind::batch) {
            if (record.stage == DriveOutboxRecord::Stage::sent) {
                // A process may have ended after the manifest was written but before the stage was
                // saved. The name is then already there and must not be added twice.
                if (!manifest.incrementalFiles().contains(record.name)) {
                    manifest.appendIncrementalFile(record.name);
                    co_await _writeManifest(client, manifest, owner);
                }
                record.stage = DriveOutboxRecord::Stage::listed;
                outbox.save(record);
            }
            // Marking comes before removal because the record holds the only list of ids in this
            // file. Removed first, an interruption would leave the rows pending and send them a
            // second time.
            syncMarkRows(db, record.logIds);
            outbox.remove(record);
            continue;
        }
        // A snapshot: the manifest names it alone first, then the files it replaces go.
        if (record.stage == DriveOutboxRecord::Stage::sent) {
            // As with a batch, a manifest that already names this snapshot was written by an
            // earlier, interrupted run, and only the stage is left to save.
            if (manifest.lastFullSnapshotFile() != record.name) {
                // The list of replaced files is built once and saved before the manifest is
                // overwritten, since the new manifest no longer names them. A repeated run uses
                // the saved list.
                if (!record.replacedKnown) {
                    QStringList replaced;
                    if (const auto old = manifest.lastFullSnapshotFile()) replaced << *old;
                    replaced << manifest.incrementalFiles();
                    // A snapshot before this one may still wait to delete what it replaced.
                    for (std::size_t j = 0; j < i; ++j)
                        replaced << records[j].name << records[j].replaced;
                    replaced.removeDuplicates();
                    // The snapshot's own name must not stand in the list of files to delete.
                    replaced.removeAll(record.name);
                    record.replaced = replaced;
                    record.replacedKnown = true;
                    outbox.save(record);
                }
                DriveManifest fresh;
                // The time is that of reading the books, not of the listing, which may come much
                // later when the upload was interrupted. The weekly snapshot is counted from it.
                fresh.setLastFullSnapshot(record.name, record.takenAt.isEmpty() ? syncNowText() : record.takenAt);
                fresh.setIncrementalFiles({});
                co_await _writeManifest(client, fresh, owner);
                // Taken over only after the write succeeded, so a failure leaves the caller's
                // manifest as it was.
                manifest = fresh;
            }
            record.stage = DriveOutboxRecord::Stage::listed;
            // The grace for the old files runs from here. It is saved with the stage, so it also
            // runs across restarts.
            record.listedAt = Clock::epochMillis();
            outbox.save(record);
        }
        // The records before the snapshot are superseded: never listed, their rows marked by it
        // (again after a process that ended before it got this far).
        for (std::size_t j = 0; j < i; ++j) outbox.remove(records[j]);
        syncMarkUpTo(db, owner.companyId, record.highestLogId);
        // The old files stay while another computer's write, checked before this snapshot was
        // listed, may still land and name them again; a later run deletes them.
        if (Clock::epochMillis() - record.listedAt < oldFilesGrace().count()) continue;
        co_await _removeReplaced(client, record, owner);
        // Reached even when single deletions failed, so those files are not tried again from this
        // record.
        outbox.remove(record);
    }
}

// ---- the pending-row upload --------------------------------------------------------------------

QCoro::Task<void> DriveBackupService::uploadPendingChanges(QString companyId) {
    // One upload or snapshot per company at a time: two runs over the same outbox could send the
    // same record twice.
    if (_isBusy(companyId)) co_return;
    std::shared_ptr<SqliteDatabase> db;
    QString account;
    try {
        db = DatabaseHelper::instance().database();
        account = _accountOf(companyId);
    } catch (const std::exception& e) {
        syncDebug(syncPrefix() + QStringLiteral(" error: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Entered before the first wait, so a second call made meanwhile finds the company busy.
    _syncingCompanies.insert(companyId);
    const Lifeline::Watch watch = _watch();
    const RunOutcome outcome = co_await _runPendingSync(companyId, db, account, watch);
    // A service gone meanwhile: what is not marked stays pending for the next run.
    if (watch.expired()) co_return;
    // Released before the snapshot starts and before _workEnded is told, so neither finds this
    // upload still registered.
    _syncingCompanies.erase(companyId);
    // An outcome with neither flag, such as a held backup or a refused sign-in, leaves the retry
    // state as it is.
    if (outcome.retry) _armRetry(companyId);
    else if (outcome.done) _clearRetry(companyId);
    // Not awaited, so the caller does not wait for the snapshot. A QCoro task runs at once up to
    // its first wait, so the company is already registered as snapshotting when _workEnded is
    // called.
    if (outcome.snapshotDue) startLeftRunning(_runPeriodicSnapshotGuarded(companyId), snapshotPrefix());
    _workEnded(companyId);
}

// One upload run: network, account, ownership, records left over, then a new batch. The database
// is held by shared pointer, which keeps it alive through every wait. Errors become flags in the
// outcome, which the caller turns into a retry, a cleared retry or a snapshot.
QCoro::Task<DriveBackupService::RunOutcome> DriveBackupService::_runPendingSync(
    QString companyId, std::shared_ptr<SqliteDatabase> db, QString account, Lifeline::Watch watch) {
    RunOutcome outcome;
    try {
        const QString kind = co_await syncNetworkKind();
        if (watch.expired()) co_return outcome;
        if (kind == QStringLiteral("offline")) {
            syncDebug(syncPrefix() + QStringLiteral(": offline; the rows wait"));
            // A retry is worth arming only when rows wait; without any, the next change starts a
            // run anyway.
            outcome.retry = syncPendingCount(*db, companyId) > 0;
            co_return outcome;
        }
        const std::optional<QString> linked(account);
        std::unique_ptr<DriveClient> client = co_await _driveApiForCompany(companyId, false, linked);
        if (watch.expired()) co_return outcome;
        if (!client) {
            syncDebug(syncPrefix() + QStringLiteral(": no usable drive account; the rows wait"));
            co_return outcome;
        }
        DriveManifest manifest = co_await client->readManifest();
        if (watch.expired()) co_return outcome;
        const BackupOwner owner = _ownerFor(companyId);
        // Asked before the outbox is touched, so a held backup leaves both its records and the
        // pending rows as they are.
        const DriveSyncStop held = _heldBy(manifest, owner);
        if (held != DriveSyncStop::none) {
            syncDebug(syncPrefix() + QStringLiteral(": ") + syncHeldText(manifest, held));
            _recordStop(companyId, held);
            co_return outcome;
        }
        // A manifest without a company identifier counts as still carrying the old one. Restored
        // from A, a manifest naming A or nobody leads to a snapshot, while one naming another
        // company goes on to the normal upload.
        if (!owner.restoredFrom.isEmpty() &&
            manifest.companyId().value_or(owner.restoredFrom) == owner.restoredFrom) {
            // The backup still carries the identifier the books were restored from: a snapshot
            // of the books as they are replaces it before a batch goes on top.
            outcome.done = true;
            outcome.snapshotDue = true;
            co_return outcome;
        }
        DriveOutbox outbox(companyId);
        // Noted beforehand, because finishing can empty the outbox, and the snapshot decision
        // below needs to know that there was work.
        const bool hadOutbox = !outbox.records().empty();
        // Leftover records come before the pending rows are read: finishing marks their rows as
        // synced. Read earlier, the same rows would be packed into a second batch.
        co_await _finishOutbox(*client, outbox, manifest, *db, owner, account);
        if (watch.expired()) co_return outcome;

        const std::vector<SyncLogRow> rows = syncPendingRows(*db, companyId);
        if (!rows.empty()) {
            DriveOutboxRecord record;
            record.kind = DriveOutboxRecord::Kind::batch;
            record.account = account;
            record.name = syncNewName(QStringLiteral("batch_"), manifest, outbox.records());
            record.logIds.reserve(rows.size());
            // These ids are exactly the rows in the file, so a row logged during the upload is not
            // marked by it.
            for (const SyncLogRow& r : rows) record.logIds.push_back(r.id);
            const QByteArray bytes = syncBatchFile(*db, rows);
            // The bytes and the ids are in the outbox before anything is sent; from here the new
            // batch takes the same path as one left by an earlier run.
            outbox.add(record, bytes);
            co_await _finishOutbox(*client, outbox, manifest, *db, owner, account);
        }
        outcome.done = true;
        // A run that found nothing to do does not ask for a snapshot, even when the last one is
        // more than a week old.
        outcome.snapshotDue = (hadOutbox || !rows.empty()) && syncSnapshotDue(manifest);
        _recordStop(companyId, DriveSyncStop::none);
    } catch (const SyncHeld& e) {
        // Another computer or company took the backup during the run: no retry, the rows wait.
        syncDebug(syncPrefix() + QStringLiteral(": ") + e.message());
        _recordStop(companyId, e.stop());
    } catch (const DriveAccessError& e) {
        syncDebug(syncPrefix() + QStringLiteral(" error: ") + e.message());
        // A full drive is recorded for the user and still goes on to the retry below, unlike a
        // refused sign-in.
        if (e.kind() == DriveAccessError::Kind::driveFull) _recordStop(companyId, DriveSyncStop::driveFull);
        // A refused sign-in is not tried again by itself: the next save asks once more.
        if (e.kind() == DriveAccessError::Kind::signInRefused) {
            _recordStop(companyId, DriveSyncStop::signInRefused);
            co_return outcome;
        }
        outcome.retry = syncPendingCount(*db, companyId) > 0;
    } catch (const std::exception& e) {
        syncDebug(syncPrefix() + QStringLiteral(" error: ") + QString::fromUtf8(e.what()));
        outcome.retry = syncPendingCount(*db, companyId) > 0;
    }
    co_return outcome;
}

// ---- the full snapshot -------------------------------------------------------------------------

QCoro::Task<void> DriveBackupService::_runPeriodicSnapshotGuarded(QString companyId) {
    // A snapshot already running for this company makes a second one pointless.
    if (_snapshottingCompanies.count(companyId)) co_return;
    _snapshottingCompanies.insert(companyId);
    const Lifeline::Watch watch = _watch();
    auto body = [this, companyId](CompanyLease& lease) -> QCoro::Task<bool> {
        // This reason keeps _snapshot from opening a browser. It is called directly because this
        // function does its own bookkeeping in _snapshottingCompanies.
        const QString reason = QStringLiteral("periodic");
        co_return co_await lease.carry(_snapshot(companyId, reason));
    };
    try {
        co_await DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        syncDebug(snapshotPrefix() + QStringLiteral(" error: ") + QString::fromUtf8(e.what()));
    }
    if (watch.expired()) co_return;
    _snapshottingCompanies.erase(companyId);
    _workEnded(companyId);
}

// Returns false when the company is busy, without queueing the request. A periodic call neither
// checks for that nor registers itself.
QCoro::Task<bool> DriveBackupService::uploadFullSnapshot(QString companyId, QString reason) {
    const bool periodic = reason == QStringLiteral("periodic");
    if (!periodic) {
        if (_isBusy(companyId)) co_return false;
        _snapshottingCompanies.insert(companyId);
    }
    const Lifeline::Watch watch = _watch();
    const bool ok = co_await _snapshot(companyId, reason);
    // Only the call that registered the company releases it, so a periodic one cannot clear the
    // entry of another run.
    if (!periodic && !watch.expired()) {
        _snapshottingCompanies.erase(companyId);
        _workEnded(companyId);
    }
    co_return ok;
}

// Writes the whole company into the outbox and lets _finishOutbox send and list it. Failures
// derived from std::exception are logged and give false, and a snapshot already in the outbox
// stays there for a later run to finish.
QCoro::Task<bool> DriveBackupService::_snapshot(QString companyId, QString reason) {
    // A service gone while this waits is not touched again: nothing more goes up.
    const Lifeline::Watch watch = _watch();
    try {
        // The database in force now: the awaits below come back without it.
        std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
        const QString account = _accountOf(companyId);
        const std::optional<QString> linked(account);
        // In the background no browser opens: only a snapshot the user asked for signs in.
        const bool interactive = reason != QStringLiteral("periodic");
        std::unique_ptr<DriveClient> client = co_await _driveApiForCompany(companyId, interactive, linked);
        if (watch.expired()) co_return false;
        if (!client) {
            syncDebug(snapshotPrefix() + QStringLiteral(": no usable drive account"));
            co_return false;
        }
        DriveManifest manifest = co_await client->readManifest();
        if (watch.expired()) co_return false;
        // Only the reason "take_over" makes the owner a claiming one, which skips the check below
        // and the first one in _writeManifest.
        const BackupOwner owner = _ownerFor(companyId, reason == QStringLiteral("take_over"));
        if (!owner.claim) {
            const DriveSyncStop held = _heldBy(manifest, owner);
            if (held != DriveSyncStop::none) throw SyncHeld(manifest, held);
        }

        DriveOutbox outbox(companyId);
        DriveOutboxRecord record;
        record.kind = DriveOutboxRecord::Kind::snapshot;
        record.account = account;
        record.name = syncNewName(QStringLiteral("full_snapshot_"), manifest, outbox.records());
        record.takenAt = syncNowText();
        // Read before the rows are written out. A change logged in between gets a higher id and
        // stays pending: it may go up twice, once in the snapshot and once in a batch, but it is
        // not lost.
        const auto highest = db->scalar(QStringLiteral("SELECT MAX(id) FROM sync_log WHERE company_id = ?"),
                                        {companyId});
        // MAX over no rows is NULL, not 0. The id then stays unset, and syncMarkUpTo marks
        // nothing.
        if (highest && highest->isValid() && !highest->isNull()) record.highestLogId = highest->toLongLong();
        // The rows as text straight into the outbox, a piece at a time.
        outbox.add(record, [&db, &companyId](QFileDevice& file) {
            CompanyDataExchange::writeCompany(*db, companyId, file);
        });
        // The new snapshot is the last in the outbox, so records still waiting there are
        // superseded and not sent.
        co_await _finishOutbox(*client, outbox, manifest, *db, owner, account);
        if (watch.expired()) co_return false;
        // The backup is the books here now, under the identifier they have.
        _recordStop(companyId, DriveSyncStop::none);
        // Cleared only once the manifest on the drive carries the present identifier. Cleared
        // earlier, a failed snapshot would let _runPendingSync put batches on top of the backup
        // the books were restored from.
        _setRestoredFrom(companyId, QString());
        co_return true;
    } catch (const SyncHeld& e) {
        syncDebug(snapshotPrefix() + QStringLiteral(" error: ") + e.message());
        _recordStop(companyId, e.stop());
    } catch (const DriveAccessError& e) {
        syncDebug(snapshotPrefix() + QStringLiteral(" error: ") + e.message());
        if (e.kind() == DriveAccessError::Kind::driveFull) _recordStop(companyId, DriveSyncStop::driveFull);
        if (e.kind() == DriveAccessError::Kind::signInRefused)
            _recordStop(companyId, DriveSyncStop::signInRefused);
    } catch (const std::exception& e) {
        syncDebug(snapshotPrefix() + QStringLiteral(" error: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> DriveBackupService::takeOverBackup(QString companyId) {
    const QString reason = QStringLiteral("take_over");
    // The reason text alone carries the claim. Apart from that it is an ordinary requested
    // snapshot, which may open the sign-in and gives false when the company is busy.
    co_return co_await uploadFullSnapshot(companyId, reason);
}

}  // namespace orvanta
