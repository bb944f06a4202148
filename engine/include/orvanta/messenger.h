#pragma once
// Named message channels between the application and the platform plug-ins. Plain C++ (no Qt):
// the Windows host builds against it too. Every payload is JSON text.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvanta::engine {

// The answer to one method call: either a JSON result or an error code with a message.
struct ChannelReply {
    bool ok = true;
    std::string resultJson = "null";  // when ok
    std::string errorCode;            // when !ok, e.g. "not-implemented"
    std::string errorMessage;

    static ChannelReply success(std::string json) { return {true, std::move(json), {}, {}}; }
    static ChannelReply failure(std::string code, std::string message) {
        return {false, "null", std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() {
        return failure("not-implemented", "not implemented");
    }
};

using ReplyFn = std::function<void(ChannelReply)>;
// A method handler: (method, argumentsJson, reply). The reply may be called at once or later,
// exactly once. A handler must not throw.
using MethodHandler = std::function<void(const std::string& method, const std::string& argsJson,
                                         ReplyFn reply)>;
// An event sent by a plug-in to the application: (event name, JSON payload).
using EventListener = std::function<void(const std::string& event, const std::string& json)>;

class Messenger {
public:
    Messenger();
    ~Messenger();
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    // Installs (or replaces, or with an empty handler removes) the handler of a channel.
    void setMethodHandler(const std::string& channel, MethodHandler handler);
    bool hasHandler(const std::string& channel) const;

    // Calls a method on a channel. An unknown channel answers "not-implemented" at once;
    // an exception escaping a handler becomes an "internal" error. `reply` is called exactly
    // once: answers after the first are dropped with a line on std::clog.
    void invoke(const std::string& channel, const std::string& method,
                const std::string& argsJson, ReplyFn reply);

    // Events from plug-ins to the application, one listener per channel.
    void setEventListener(const std::string& channel, EventListener listener);
    void sendEvent(const std::string& channel, const std::string& event, const std::string& json);

private:
    std::map<std::string, MethodHandler> handlers_;
    std::map<std::string, EventListener> listeners_;
};

}  // namespace orvanta::engine
