#pragma once
// Small helpers every plug-in uses to answer on its channel.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "orvanta/engine.h"

namespace orvanta::plugins {

using Json = nlohmann::ordered_json;

// A synchronous method: returns the result, or throws PluginError for an error answer.
using SyncMethod = std::function<Json(const std::string& method, const Json& args)>;
// An asynchronous method: replies later through `reply`.
using AsyncMethod =
    std::function<void(const std::string& method, const Json& args, engine::ReplyFn reply)>;

struct PluginError {
    std::string code;
    std::string message;
};

// Thrown by a SyncMethod for a method it does not know.
PluginError notImplemented();

// Installs `method` on the channel of the registrar's plug-in. Every channel answers "ping"
// with {"plugin": name}; malformed JSON arguments answer "bad-arguments".
void installSyncChannel(engine::PluginRegistrar* registrar, SyncMethod method);
void installAsyncChannel(engine::PluginRegistrar* registrar, AsyncMethod method);

// Channel name of a plug-in.
std::string channelOf(const engine::PluginRegistrar* registrar);

engine::ChannelReply replyOf(const Json& result);

}  // namespace orvanta::plugins
