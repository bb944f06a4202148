#include "plugin_support.h"

#include "plugin_order.h"

namespace orvanta::plugins {

PluginError notImplemented() { return {"not-implemented", "not implemented"}; }

std::string channelOf(const engine::PluginRegistrar* registrar) {
    return host::channelNameFor(registrar->pluginName());
}

engine::ChannelReply replyOf(const Json& result) {
    return engine::ChannelReply::success(result.dump());
}

namespace {
bool parseArgs(const std::string& text, Json& out) {
    if (text.empty()) {
        out = Json::object();
        return true;
    }
    out = Json::parse(text, nullptr, false);
    return !out.is_discarded();
}
}  // namespace

void installAsyncChannel(engine::PluginRegistrar* registrar, AsyncMethod method) {
    const std::string name = registrar->pluginName();
    registrar->messenger().setMethodHandler(
        channelOf(registrar),
        [name, method](const std::string& m, const std::string& argsJson, engine::ReplyFn reply) {
            if (m == "ping") {
                reply(replyOf(Json{{"plugin", name}}));
                return;
            }
            Json args;
            if (!parseArgs(argsJson, args)) {
                reply(engine::ChannelReply::failure("bad-arguments", "arguments are not JSON"));
                return;
            }
            try {
                method(m, args, reply);
            } catch (const PluginError& e) {
                reply(engine::ChannelReply::failure(e.code, e.message));
            } catch (const std::exception& e) {
                reply(engine::ChannelReply::failure("bad-arguments", e.what()));
            }
        });
}

void installSyncChannel(engine::PluginRegistrar* registrar, SyncMethod method) {
    installAsyncChannel(registrar, [method](const std::string& m, const Json& args,
                                            engine::ReplyFn reply) {
        reply(replyOf(method(m, args)));
    });
}

}  // namespace orvanta::plugins
