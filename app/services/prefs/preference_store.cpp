#include "preference_store.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <chrono>
#include <thread>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/paths/desktop_paths.h"
#include "utils/money.h"

namespace orvanta {

// An SQLite file rather than a JSON file: each write is one small transaction that SQLite
// serialises between processes, so concurrent windows never lose each other's keys, and a crash
// mid-write leaves the previous state intact. The file is kept in the write-ahead log: readers
// never block a writer, and each write takes the write lock at its BEGIN IMMEDIATE, where the
// busy handler waits for another window's write instead of failing.

namespace {
std::unique_ptr<PreferenceStore>& slot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

QVariant decode(const QString& type, const QString& text) {
    if (type == QStringLiteral("bool")) return QVariant(text == QStringLiteral("1"));
    if (type == QStringLiteral("int")) return QVariant::fromValue<qint64>(text.toLongLong());
    if (type == QStringLiteral("double")) return QVariant(text.toDouble());
    if (type == QStringLiteral("list")) {
        QStringList out;
        for (const auto& v : QJsonDocument::fromJson(text.toUtf8()).array()) out << v.toString();
        return QVariant(out);
    }
    return QVariant(text);
}
}  // namespace

PreferenceStore& PreferenceStore::instance() {
    if (!slot()) {
        const QString folder = DesktopPaths::applicationSupportFolder();
        QDir().mkpath(folder);
        slot() = std::make_unique<PreferenceStore>(
            QDir(folder).filePath(QString::fromLatin1(kFileName)));
    }
    return *slot();
}

void PreferenceStore::resetForTests() {
    slot().reset();
}

PreferenceStore::PreferenceStore(const QString& filePath)
    : path_(filePath), db_(std::make_unique<SqliteDatabase>(filePath)) {
    db_->useWriteAheadLog();
    writeInTransaction([&] {
        db_->executeScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, "
            "type TEXT NOT NULL, value TEXT NOT NULL)"));
    });
    reload();
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::retryWhileBusy(const std::function<void()>& work) {
    // The busy handler waits at each lock request, but a write can still be answered busy at
    // once (a commit meeting another window's checkpoint, a read while a fresh write-ahead log is
    // being set up). Another window's write is never a reason to fail: try again while the
    // answer is busy, for far longer than any one write of another window takes.
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::seconds(kBusyRetrySeconds);
    for (;;) {
        try {
            work();
            return;
        } catch (const DataError&) {
            if (!db_->lastFailureWasBusy() || Clock::now() >= giveUp) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void PreferenceStore::writeInTransaction(const std::function<void()>& change, Commit commit) {
    if (commit == Commit::Durable) {
        retryWhileBusy([&] {
            SqlTransaction txn(*db_, TransactionMode::Immediate);
            change();
            txn.commit();
        });
        ++durableWrites_;
        return;
    }
    // In the write-ahead log a commit under synchronous = NORMAL is appended without a sync:
    // whole or absent after a power cut, never torn.
    db_->executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    try {
        retryWhileBusy([&] {
            SqlTransaction txn(*db_, TransactionMode::Immediate);
            change();
            txn.commit();
        });
    } catch (...) {
        db_->executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
        throw;
    }
    db_->executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
}

void PreferenceStore::reload() {
    std::vector<QVariantMap> rows;
    retryWhileBusy(
        [&] { rows = db_->query(QStringLiteral("SELECT key, type, value FROM preferences")); });
    view_.clear();
    for (const auto& row : rows) {
        view_[row.value(QStringLiteral("key")).toString()] =
            decode(row.value(QStringLiteral("type")).toString(),
                   row.value(QStringLiteral("value")).toString());
    }
}

QVariant PreferenceStore::get(const QString& key) const {
    auto it = view_.find(key);
    return it == view_.end() ? QVariant() : it->second;
}

bool PreferenceStore::contains(const QString& key) const {
    return view_.count(key) != 0;
}

QStringList PreferenceStore::keys() const {
    QStringList out;
    for (const auto& [k, v] : view_) out << k;
    return out;
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    const QVariant v = get(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}
std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    const QVariant v = get(key);
    if (v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toLongLong();
}
std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    const QVariant v = get(key);
    if (v.typeId() != QMetaType::Double) return std::nullopt;
    return v.toDouble();
}
std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const QVariant v = get(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    const QVariant v = get(key);
    if (v.typeId() != QMetaType::QStringList) return std::nullopt;
    return v.toStringList();
}

void PreferenceStore::write(const QString& key, const QString& type, const QString& text,
                            const QVariant& v, Commit commit) {
    writeInTransaction(
        [&] {
            db_->execute(QStringLiteral("INSERT INTO preferences (key, type, value) VALUES "
                                        "(?, ?, ?) ON CONFLICT(key) DO UPDATE SET type = "
                                        "excluded.type, value = excluded.value"),
                         {key, type, text});
        },
        commit);
    view_[key] = v;
}

void PreferenceStore::setBool(const QString& key, bool value) {
    write(key, QStringLiteral("bool"), value ? QStringLiteral("1") : QStringLiteral("0"),
          QVariant(value));
}
void PreferenceStore::setInt(const QString& key, qint64 value) {
    write(key, QStringLiteral("int"), QString::number(value), QVariant::fromValue(value));
}
void PreferenceStore::setIntUnsynced(const QString& key, qint64 value) {
    write(key, QStringLiteral("int"), QString::number(value), QVariant::fromValue(value),
          Commit::Unsynced);
}
void PreferenceStore::setDouble(const QString& key, double value) {
    write(key, QStringLiteral("double"), money::shortestText(value), QVariant(value));
}
void PreferenceStore::setString(const QString& key, const QString& value) {
    write(key, QStringLiteral("string"), value, QVariant(value));
}
void PreferenceStore::setStringList(const QString& key, const QStringList& value) {
    const QByteArray json =
        QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
    write(key, QStringLiteral("list"), QString::fromUtf8(json), QVariant(value));
}

void PreferenceStore::set(const QString& key, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            setBool(key, value.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            setInt(key, value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            setDouble(key, value.toDouble());
            break;
        case QMetaType::QStringList:
            setStringList(key, value.toStringList());
            break;
        default:
            setString(key, value.toString());
    }
}

void PreferenceStore::setFailureHookForTests(std::function<QString(const QString& sql)> hook) {
    db_->setFailureHook(std::move(hook));
}

void PreferenceStore::remove(const QString& key) {
    writeInTransaction(
        [&] { db_->execute(QStringLiteral("DELETE FROM preferences WHERE key = ?"), {key}); });
    view_.erase(key);
}

}  // namespace orvanta
