#pragma once
// The key-value preference store shared by up to four windows (processes). Typed values keep their
// type across restarts. Each window works on its own view of the store, read when the store is
// opened; a write changes only the keys it writes, in the file at once, so two windows writing
// different keys never lose each other's values.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "services/paths/desktop_paths.h"

namespace orvanta {

class SqliteDatabase;

class PreferenceStore {
  public:
    // File name of the store inside the application-support folder.
    static constexpr const char* kFileName = DesktopPaths::kPreferencesFileName;

    // The process-wide store, opened on first use in DesktopPaths::applicationSupportFolder().
    // RAISES DataError when the file cannot be opened.
    static PreferenceStore& instance();
    // Closes the store; the next instance() opens it again from the folder then in force (tests,
    // and the start-up after the folders are set up).
    static void resetForTests();

    explicit PreferenceStore(const QString& filePath);
    ~PreferenceStore();

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    // The value with its stored type (bool, qint64, double, QString, QStringList); invalid when
    // absent.
    QVariant get(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;  // sorted

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    // As setInt, for a number the program heals from elsewhere after a crash (a bill counter,
    // never below one past the highest number in the books): the commit does not wait for the
    // disk. The write stays whole or absent after a power cut, and the next durable write of
    // this store takes it to the disk too.
    void setIntUnsynced(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    // Writes a value of one of the five types above.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // The writes of this view whose commit waited for the disk.
    qint64 durableWrites() const { return durableWrites_; }

    // Reads the file again, taking other windows' writes into this view.
    void reload();
    const QString& filePath() const { return path_; }

    // Test seam: `hook` is called before each statement on the store's file with its SQL text;
    // a non-empty answer makes the statement fail with it (SqliteDatabase::setFailureHook).
    void setFailureHookForTests(std::function<QString(const QString& sql)> hook);

  private:
    enum class Commit { Durable, Unsynced };
    void write(const QString& key, const QString& type, const QString& text, const QVariant& v,
               Commit commit = Commit::Durable);
    // Runs `change` in its own BEGIN IMMEDIATE transaction, again while it is answered busy.
    // RAISES DataError.
    void writeInTransaction(const std::function<void()>& change,
                            Commit commit = Commit::Durable);
    // Runs `work` again while it fails on another connection's lock, for at most
    // kBusyRetrySeconds. RAISES DataError (any other failure at once).
    void retryWhileBusy(const std::function<void()>& work);
    static constexpr int kBusyRetrySeconds = 60;

    QString path_;
    std::unique_ptr<SqliteDatabase> db_;
    std::map<QString, QVariant> view_;
    qint64 durableWrites_ = 0;
};

}  // namespace orvanta
