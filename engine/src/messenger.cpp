#include "orvanta/messenger.h"

#include <exception>

namespace orvanta::engine {

Messenger::Messenger() = default;
Messenger::~Messenger() = default;

void Messenger::setMethodHandler(const std::string& channel, MethodHandler handler) {
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.erase(channel);
}

bool Messenger::hasHandler(const std::string& channel) const {
    return handlers_.count(channel) != 0;
}

void Messenger::invoke(const std::string& channel, const std::string& method,
                       const std::string& argsJson, ReplyFn reply) {
    auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
        reply(ChannelReply::notImplemented());
        return;
    }
    // Copy: a handler may replace itself while it runs.
    MethodHandler handler = it->second;
    try {
        handler(method, argsJson, reply);
    } catch (const std::exception& e) {
        reply(ChannelReply::failure("internal", e.what()));
    } catch (...) {
        reply(ChannelReply::failure("internal", "unknown error"));
    }
}

void Messenger::setEventListener(const std::string& channel, EventListener listener) {
    if (listener)
        listeners_[channel] = std::move(listener);
    else
        listeners_.erase(channel);
}

void Messenger::sendEvent(const std::string& channel, const std::string& event,
                          const std::string& json) {
    auto it = listeners_.find(channel);
    if (it == listeners_.end()) return;
    EventListener listener = it->second;
    listener(event, json);
}

}  // namespace orvanta::engine
