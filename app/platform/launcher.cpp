/*
 * Sends requests to the plug-in and awaits each reply. openCalculator() only logs a failure, while
 * openWebAddress() throws it, so its callers must expect a DataError.
 */
#include "launcher.h"

#include <QtCore/QDebug>

#include "message_channel.h"
#include "utils/data_error.h"

namespace orvanta {

QCoro::Task<> Launcher::openCalculator(QString program) {
    const MessageChannel channel(QString::fromLatin1(kPlugin));
    const Json args{{"program", program.toStdString()}};
    const ChannelResult r = co_await channel.call(QStringLiteral("openCalculator"), args);
    if (!r.ok)
        qDebug().noquote() << QStringLiteral("Launcher.openCalculator error: ") + r.errorCode +
                                  QStringLiteral(" ") + r.errorMessage;
}

QCoro::Task<bool> Launcher::openWebAddress(QUrl url) {
    const MessageChannel channel(QString::fromLatin1(kPlugin));
    const Json args{{"url", url.toString(QUrl::FullyEncoded).toStdString()}};
    const ChannelResult r = co_await channel.call(QStringLiteral("openWebAddress"), args);
    if (!r.ok) throw DataError(r.errorCode + QStringLiteral(" ") + r.errorMessage);
    // A successful reply that is not a JSON boolean counts as false; get<bool>() alone would throw
    // on it.
    co_return r.value.is_boolean() && r.value.get<bool>();
}

}  // namespace orvanta
