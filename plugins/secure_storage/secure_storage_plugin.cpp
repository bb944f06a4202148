/*
 * Saves, reads, checks and erases secrets in the desktop's credential store through QtKeychain.
 * Each method checks its arguments, creates the job for its operation and hands it to run(), which
 * applies the common settings and starts it. The reply goes out when the job reports that it has
 * finished, after the call itself has returned. Store errors pass through failureOf(), which turns
 * them into the plug-in's own codes.
 */
#include "secure_storage_plugin.h"

#include <qt6keychain/keychain.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include "plugin_support.h"

namespace orvanta::plugins {

namespace {

// Entries are filed under this name together with their key, so changing it would put values
// already saved out of reach.
const QString kServiceName = QStringLiteral("Orvanta");

// Callers run this before creating a job, so a bad key throws without leaving an unstarted job
// behind.
QString keyOf(const Json& args) {
    const auto it = args.find("key");
    if (it == args.end() || !it->is_string() || it->get<std::string>().empty())
        throw PluginError{"bad-arguments", "key must be non-empty text"};
    return QString::fromStdString(it->get<std::string>());
}

// Whether the credential store of the desktop session (the Secret Service) is on the bus.
bool storeReachable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no interface to ask, so both are tested before the query.
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

// Call this only for a job that failed: a job without an error would fall to the default case and
// be reported as "storage-failed". An OtherError also ends there when the store is on the bus.
engine::ChannelReply failureOf(const QKeychain::Job& job) {
    const std::string message = job.errorString().toStdString();
    // The store's library reports a missing bus or service only as some other error.
    if (job.error() == QKeychain::OtherError && !storeReachable())
        return engine::ChannelReply::failure("unavailable", message);
    switch (job.error()) {
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            return engine::ChannelReply::failure("unavailable", message);
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            return engine::ChannelReply::failure("denied", message);
        default:
            return engine::ChannelReply::failure("storage-failed", message);
    }
}

// Starts `job` and answers through `onDone` when it finishes; the job deletes itself.
template <typename JobT, typename OnDone>
void run(JobT* job, const QString& key, OnDone onDone) {
    // A store that cannot be reached is an error, never a settings file in the clear.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    // The signal passes the base Job, while handlers need the concrete type, for instance to read
    // textData(). The cast holds because the sender is this same job. Connecting before start()
    // ensures that the signal is not missed.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [onDone](QKeychain::Job* finished) { onDone(*static_cast<JobT*>(finished)); });
    job->start();
}

}  // namespace

void registerSecureStoragePlugin(engine::PluginRegistrar* registrar) {
    // "fetch" answers the value, "hasKey" whether there is one.
    const auto read = [](bool contains) -> AsyncMethod {
        // One reader serves both methods, since presence is found by reading the entry. With
        // contains set, the value is read but only true or false is answered.
        return [contains](const Json& args, engine::ReplyFn reply) {
            const QString key = keyOf(args);
            run(new QKeychain::ReadPasswordJob(kServiceName), key,
                [reply, contains](const QKeychain::ReadPasswordJob& done) {
                    // An absent entry is an ordinary answer, so it is tested before the general
                    // error check: false for "hasKey", null for "fetch".
                    if (done.error() == QKeychain::EntryNotFound)
                        return reply(contains ? replyOf(false) : replyOf(nullptr));
                    if (done.error() != QKeychain::NoError) return reply(failureOf(done));
                    reply(contains ? replyOf(true) : replyOf(done.textData().toStdString()));
                });
        };
    };
    installAsyncChannel(
        registrar,
        {
            {"save",
             [](const Json& args, engine::ReplyFn reply) {
                 const QString key = keyOf(args);
                 const auto value = args.find("value");
                 if (value == args.end() || !value->is_string())
                     throw PluginError{"bad-arguments", "value must be text"};
                 auto* job = new QKeychain::WritePasswordJob(kServiceName);
                 // The text has to be in place before run() starts the job.
                 job->setTextData(QString::fromStdString(value->get<std::string>()));
                 run(job, key, [reply](const QKeychain::WritePasswordJob& done) {
                     reply(done.error() == QKeychain::NoError ? replyOf(true) : failureOf(done));
                 });
             }},
            {"fetch", read(false)},
            {"hasKey", read(true)},
            {"erase",
             [](const Json& args, engine::ReplyFn reply) {
                 const QString key = keyOf(args);
                 run(new QKeychain::DeletePasswordJob(kServiceName), key,
                     [reply](const QKeychain::DeletePasswordJob& done) {
                         // A key with no entry counts as erased, so erasing the same key twice
                         // answers true both times.
                         const bool gone = done.error() == QKeychain::NoError ||
                                           done.error() == QKeychain::EntryNotFound;
                         reply(gone ? replyOf(true) : failureOf(done));
                     });
             }},
        });
}

}  // namespace orvanta::plugins
