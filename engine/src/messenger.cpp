#include "orvanta/messenger.h"

#include <exception>
#include <iostream>
#include <memory>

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
    // The caller hears one answer: the first. A handler that answers again (or answers and then
    // throws) is a fault of the handler; its later answers are dropped and said on the log.
    auto answered = std::make_shared<bool>(false);
    ReplyFn once = [answered, reply, channel, method](ChannelReply r) {
        if (*answered) {
            std::clog << "Orvanta: a second answer to " << channel << " " << method
                      << " was dropped" << std::endl;
            return;
        }
        *answered = true;
        reply(std::move(r));
    };
    try {
        handler(method, argsJson, once);
    } catch (const std::exception& e) {
        once(ChannelReply::failure("internal", e.what()));
    } catch (...) {
        once(ChannelReply::failure("internal", "unknown error"));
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
