#include "launcher.h"

#include <QtCore/QDebug>

#include "message_channel.h"
#include "services/config/deployment_settings.h"

namespace orvanta {

QCoro::Task<> Launcher::openCalculator() {
    const MessageChannel channel(QString::fromLatin1(kPlugin));
    const Json args{{"program", DeploymentSettings::instance().calculatorProgram.toStdString()}};
    const ChannelResult r = co_await channel.call(QStringLiteral("openCalculator"), args);
    if (!r.ok)
        qDebug().noquote() << QStringLiteral("Launcher.openCalculator error: ") + r.errorCode +
                                  QStringLiteral(" ") + r.errorMessage;
}

}  // namespace orvanta
