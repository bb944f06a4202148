/*
 * Turns the messenger's callbacks into awaitable results and parsed events. call() sends the
 * arguments as JSON text, a ReplyWaiter holds the reply until the coroutine goes on, and
 * toResult() parses it. All channels share one messenger, which must be set before onEvent(), or
 * nothing is registered.
 */
#include "message_channel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <qcoro/qcorosignal.h>

#include <memory>

#include "orvanta/messenger.h"

namespace orvanta {

namespace {
engine::Messenger* g_messenger = nullptr;

// Carries one reply from the messenger's callback to the awaiting coroutine.
class ReplyWaiter : public QObject {
    Q_OBJECT
public:
    bool done = false;
    engine::ChannelReply reply;
    void finish(engine::ChannelReply r) {
        // The reply is stored before the signal, because the coroutine reads it as soon as it
        // resumes.
        reply = std::move(r);
        done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

ChannelResult toResult(const engine::ChannelReply& r) {
    ChannelResult out;
    out.ok = r.ok;
    if (r.ok) {
        // With exceptions turned off, malformed text gives a discarded value. A reply that was ok
        // but holds "{" thus ends as a "bad-reply" error.
        out.value = Json::parse(r.resultJson, nullptr, false);
        if (out.value.is_discarded()) {
            out.ok = false;
            out.errorCode = QStringLiteral("bad-reply");
            out.errorMessage = QStringLiteral("reply is not JSON");
        }
    } else {
        out.errorCode = QString::fromStdString(r.errorCode);
        out.errorMessage = QString::fromStdString(r.errorMessage);
    }
    return out;
}
}  // namespace

MessageChannel::MessageChannel(QString pluginName) : plugin_(std::move(pluginName)) {}

QString MessageChannel::channelName() const { return QStringLiteral("orvanta/") + plugin_; }

// Listeners registered with an earlier messenger are not carried over to the new one.
void MessageChannel::setMessenger(engine::Messenger* messenger) { g_messenger = messenger; }
engine::Messenger* MessageChannel::messenger() { return g_messenger; }

QCoro::Task<ChannelResult> MessageChannel::call(QString method, Json args) const {
    engine::Messenger* m = g_messenger;
    if (!m) co_return toResult(engine::ChannelReply::notImplemented());
    auto waiter = std::make_unique<ReplyWaiter>();
    // The waiter dies with the coroutine, but the messenger may keep the callback longer. A late
    // reply then finds a null pointer and is dropped.
    QPointer<ReplyWaiter> guard(waiter.get());
    m->invoke(channelName().toStdString(), method.toStdString(), args.dump(),
              [guard](engine::ChannelReply r) {
                  if (guard) guard->finish(std::move(r));
              });
    // The plug-in may answer inside invoke(). The signal has then already gone, and waiting for it
    // would never end.
    if (!waiter->done) co_await qCoro(waiter.get(), &ReplyWaiter::finished);
    co_return toResult(waiter->reply);
}

void MessageChannel::onEvent(
    std::function<void(const QString& event, const Json& payload)> listener) const {
    if (!g_messenger) return;
    g_messenger->setEventListener(
        channelName().toStdString(),
        [listener](const std::string& event, const std::string& json) {
            Json payload = Json::parse(json, nullptr, false);
            // An event with an unreadable payload is still delivered, with null in its place.
            if (payload.is_discarded()) payload = nullptr;
            listener(QString::fromStdString(event), payload);
        });
}

}  // namespace orvanta

#include "message_channel.moc"
