#pragma once
// Small helpers every plug-in uses to answer on its channel.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "orvanta/engine.h"

namespace orvanta::plugins {

using Json = nlohmann::ordered_json;

// A method that answers at once: returns the result, or throws PluginError for an error answer.
using SyncMethod = std::function<Json(const Json& args)>;
// A method that answers through `reply`, now or later; it may throw PluginError instead.
using AsyncMethod = std::function<void(const Json& args, engine::ReplyFn reply)>;

// A channel's methods by name: the names in its table are all the channel answers (besides
// "ping"), so the table is also what the channel says it serves.
using SyncMethodTable = std::map<std::string, SyncMethod>;
using AsyncMethodTable = std::map<std::string, AsyncMethod>;

struct PluginError {
    std::string code;
    std::string message;
};

// The error answered for a method a channel does not have.
PluginError notImplemented();

// Installs the table on the channel of the registrar's plug-in. A method not in the table
// answers `unknownMethod`. Every channel answers "ping" with {"plugin": name, "methods": the
// table's names in order}; malformed JSON arguments answer "bad-arguments".
void installSyncChannel(engine::PluginRegistrar* registrar, SyncMethodTable methods,
                        PluginError unknownMethod = notImplemented());
void installAsyncChannel(engine::PluginRegistrar* registrar, AsyncMethodTable methods,
                         PluginError unknownMethod = notImplemented());

// Channel name of a plug-in.
std::string channelOf(const engine::PluginRegistrar* registrar);

engine::ChannelReply replyOf(const Json& result);

}  // namespace orvanta::plugins
