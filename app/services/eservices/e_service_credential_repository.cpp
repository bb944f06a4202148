#include "e_service_credential_repository.h"

#include <QtCore/QDebug>

#include "platform/message_channel.h"

namespace orvanta {

namespace {

Json keyArgs(const QString& key) {
    Json args = Json::object();
    args["key"] = key.toStdString();
    return args;
}

}  // namespace

QString EServiceCredentialRepository::_buildStorageKey(const QString& companyId,
                                                       EServiceType type) {
    return QStringLiteral("eservice_") + companyId + QLatin1Char('_') + serviceType(type);
}

QCoro::Task<bool> EServiceCredentialRepository::clearAllForCompany(QString companyId) {
    const MessageChannel store(QStringLiteral("secure_storage"));
    for (EServiceType type : kEServiceTypes) {
        const ChannelResult r = co_await store.call(QStringLiteral("erase"),
                                                    keyArgs(_buildStorageKey(companyId, type)));
        if (!r.ok) {
            // Only the store's error code: its message could repeat what it was handed.
            qDebug().noquote() << QStringLiteral("Error clearing credentials for company: ") +
                                      companyId + QStringLiteral(" (") + r.errorCode +
                                      QStringLiteral(")");
            co_return false;
        }
    }
    qDebug().noquote() << QStringLiteral("All e-service credentials cleared for company: ") +
                              companyId;
    co_return true;
}

}  // namespace orvanta
