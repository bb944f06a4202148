/*
 * Puts a table of named handlers behind a plug-in's channel. Synchronous tables are wrapped into
 * asynchronous ones, so a single dispatcher handles lookup, argument parsing and errors for both
 * kinds.
 */
#include "plugin_support.h"

#include <memory>

#include "plugin_order.h"

namespace orvanta::plugins {

PluginError notImplemented() { return {"not-implemented", "not implemented"}; }

std::string channelOf(const engine::PluginRegistrar* registrar) {
    return host::channelNameFor(registrar->pluginName());
}

// A null result becomes the text "null". dump() throws on strings that are not valid UTF-8.
engine::ChannelReply replyOf(const Json& result) {
    return engine::ChannelReply::success(result.dump());
}

namespace {
bool parseArgs(const std::string& text, Json& out) {
    // Empty text counts as no arguments and becomes {}, so handlers can look up names in it.
    if (text.empty()) {
        out = Json::object();
        return true;
    }
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    out = Json::parse(text, nullptr, false);
    return !out.is_discarded();
}
}  // namespace

void installAsyncChannel(engine::PluginRegistrar* registrar, AsyncMethodTable methods,
                         PluginError unknownMethod) {
    const std::string name = registrar->pluginName();
    auto table = std::make_shared<const AsyncMethodTable>(std::move(methods));
    Json names = Json::array();
    // The map is sorted, so entries "b" and "a" are listed as "a", "b".
    for (const auto& [method, handler] : *table) names.push_back(method);
    const Json pong{{"plugin", name}, {"methods", names}};
    registrar->messenger().setMethodHandler(
        channelOf(registrar), [pong, table, unknownMethod](const std::string& m,
                                                          const std::string& argsJson,
                                                          engine::ReplyFn reply) {
            // Tested before the table, so an entry named "ping" would not be reached.
            if (m == "ping") {
                reply(replyOf(pong));
                return;
            }
            const auto found = table->find(m);
            if (found == table->end()) {
                reply(engine::ChannelReply::failure(unknownMethod.code, unknownMethod.message));
                return;
            }
            Json args;
            if (!parseArgs(argsJson, args)) {
                reply(engine::ChannelReply::failure("bad-arguments", "arguments are not JSON"));
                return;
            }
            try {
                // The catches below use the same reply, so a handler should throw only before it
                // has answered. What it throws after returning, in later work, is not caught here.
                found->second(args, reply);
            } catch (const PluginError& e) {
                reply(engine::ChannelReply::failure(e.code, e.message));
            } catch (const std::exception& e) {
                reply(engine::ChannelReply::failure("bad-arguments", e.what()));
            }
        });
}

void installSyncChannel(engine::PluginRegistrar* registrar, SyncMethodTable methods,
                        PluginError unknownMethod) {
    AsyncMethodTable table;
    for (auto& [name, method] : methods)
        table.emplace(name, [method = std::move(method)](const Json& args, engine::ReplyFn reply) {
            // Runs inside the dispatcher's try block, so a throw from the method or from dump()
            // becomes an error answer.
            reply(replyOf(method(args)));
        });
    installAsyncChannel(registrar, std::move(table), std::move(unknownMethod));
}

}  // namespace orvanta::plugins
