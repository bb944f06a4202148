#include "e_service_credential_repository.h"

#include <QtCore/QDebug>

#include "platform/message_channel.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

MessageChannel credentialStore() { return MessageChannel(QStringLiteral("secure_storage")); }

// Built outside the coroutines: GCC cannot keep a braced list of string literals in a frame.
Json credentialKeyArgs(const QString& key) {
    Json args = Json::object();
    args["key"] = key.toStdString();
    return args;
}

// The store's answer, or DataError with the store's error code only: its message could repeat
// what it was handed.
Json credentialAnswer(const ChannelResult& r, const char* step) {
    if (!r.ok)
        throw DataError(QStringLiteral("The credential store could not ") + QLatin1String(step) +
                        QStringLiteral(" an e-service login (") + r.errorCode +
                        QStringLiteral(")."));
    return r.value;
}

// What went wrong in a stored value, without any of its text: the parser's kind of error and
// the byte where it stopped, or the key whose value had the wrong type.
QString decodeFault(const std::string& stored, const QString& companyId, EServiceType type,
                    std::optional<EServiceCredential>& out) {
    Json parsed;
    try {
        parsed = Json::parse(stored);
    } catch (const Json::parse_error& e) {
        return QStringLiteral("parse error at byte ") + QString::number(e.byte);
    }
    try {
        out = EServiceCredential::fromJson(parsed).withOwner(companyId, type);
    } catch (const DataError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

QString EServiceCredentialRepository::_buildStorageKey(const QString& companyId,
                                                       EServiceType type) {
    return QStringLiteral("eservice_") + companyId + QLatin1Char('_') + serviceType(type);
}

QCoro::Task<std::optional<EServiceCredential>> EServiceCredentialRepository::get(
    QString companyId, EServiceType type) {
    const QString key = _buildStorageKey(companyId, type);
    const Json args = credentialKeyArgs(key);
    const ChannelResult r = co_await credentialStore().call(QStringLiteral("fetch"), args);
    const Json value = credentialAnswer(r, "read");
    if (!value.is_string()) co_return std::nullopt;
    std::optional<EServiceCredential> credential;
    const QString fault = decodeFault(value.get<std::string>(), companyId, type, credential);
    if (!fault.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Error decoding credential: ") + key +
                                  QStringLiteral(": ") + fault;
        co_return std::nullopt;
    }
    co_return credential;
}

QCoro::Task<bool> EServiceCredentialRepository::exists(QString companyId, EServiceType type) {
    const Json args = credentialKeyArgs(_buildStorageKey(companyId, type));
    const ChannelResult r = co_await credentialStore().call(QStringLiteral("hasKey"), args);
    const Json value = credentialAnswer(r, "read");
    co_return value.is_boolean() && value.get<bool>();
}

QCoro::Task<void> EServiceCredentialRepository::save(EServiceCredential credential) {
    Json args = credentialKeyArgs(_buildStorageKey(credential.companyId(), credential.serviceType()));
    args["value"] = credential.toJson().dump();
    const ChannelResult r = co_await credentialStore().call(QStringLiteral("save"), args);
    credentialAnswer(r, "store");
}

QCoro::Task<bool> EServiceCredentialRepository::clearAllForCompany(QString companyId) {
    const MessageChannel store = credentialStore();
    bool allGone = true;
    for (EServiceType type : kEServiceTypes) {
        const Json args = credentialKeyArgs(_buildStorageKey(companyId, type));
        const ChannelResult r = co_await store.call(QStringLiteral("erase"), args);
        if (!r.ok) {
            // Only the store's error code: its message could repeat what it was handed.
            qDebug().noquote() << QStringLiteral("Error clearing credentials for company: ") +
                                      companyId + QStringLiteral(" (") + serviceType(type) +
                                      QStringLiteral(": ") + r.errorCode + QStringLiteral(")");
            allGone = false;
        }
    }
    if (allGone)
        qDebug().noquote() << QStringLiteral("All e-service credentials cleared for company: ") +
                                  companyId;
    co_return allGone;
}

}  // namespace orvanta
