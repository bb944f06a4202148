#pragma once
// The application's side of the engine's named message channels.
#include <QtCore/QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace orvanta::engine {
class Messenger;
}

namespace orvanta {

using Json = nlohmann::ordered_json;

struct ChannelResult {
    bool ok = false;
    Json value;         // the result when ok
    QString errorCode;  // "not-implemented", "unavailable", ...
    QString errorMessage;
};

// One plug-in's channel. Calls never throw: an error comes back in the result.
class MessageChannel {
public:
    explicit MessageChannel(QString pluginName);

    // Calls `method` with `args` and resumes when the plug-in answers. With no messenger in
    // force (no engine), the answer is "not-implemented".
    QCoro::Task<ChannelResult> call(QString method, Json args = Json::object()) const;

    // Listens for the plug-in's events (one listener per channel; a later one replaces it).
    void onEvent(std::function<void(const QString& event, const Json& payload)> listener) const;

    const QString& pluginName() const { return plugin_; }
    QString channelName() const;

    // The messenger every channel uses: the engine's, set by the application's entry; tests set
    // one of their own. Not owned.
    static void setMessenger(engine::Messenger* messenger);
    static engine::Messenger* messenger();

private:
    QString plugin_;
};

}  // namespace orvanta
