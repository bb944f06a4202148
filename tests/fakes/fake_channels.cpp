/*
 * Registers its own messenger as the process's message channel and gives each faked plug-in a
 * handler under "orvanta/" plus its name. A handler records the call, then either replies at once
 * from a supplied function or stores the reply until answerHeld() sends true to the waiting
 * callers.
 */
#include "fakes/fake_channels.h"

#include "platform/message_channel.h"

namespace orvanta::test {

FakeChannels::FakeChannels() { MessageChannel::setMessenger(&messenger_); }
FakeChannels::~FakeChannels() {
    // Clears the registration only while it is still this object's, so a messenger set later stays
    // in place.
    if (MessageChannel::messenger() == &messenger_) MessageChannel::setMessenger(nullptr);
}

void FakeChannels::fake(const std::string& plugin,
                        std::function<Json(const std::string&, const Json&)> answer) {
    messenger_.setMethodHandler(
        "orvanta/" + plugin,
        [this, plugin, answer](const std::string& method, const std::string& args,
                               engine::ReplyFn reply) {
            // With exceptions off, malformed arguments parse to a discarded value. The call is
            // recorded before the answer runs, so failed calls are listed too.
            Json a = Json::parse(args, nullptr, false);
            calls_.push_back({plugin, method, a});
            Json answered;
            // Only FakeChannelFailure becomes a failure reply; any other exception leaves the
            // handler before a reply is sent.
            try {
                answered = answer(method, a);
            } catch (const FakeChannelFailure& f) {
                reply(engine::ChannelReply::failure(f.code, f.message));
                return;
            }
            reply(engine::ChannelReply::success(answered.dump()));
        });
}

void FakeChannels::fakeAll(const std::vector<std::string>& plugins) {
    for (const auto& p : plugins) fake(p, [](const std::string&, const Json&) { return Json(true); });
}

// The handler holds a reference to the map, so the map must outlive its use. Fetching an absent
// key answers null, and a method not named here answers true.
void FakeChannels::fakeSecureStore(std::map<std::string, std::string>& kept) {
    fake("secure_storage", [&kept](const std::string& method, const Json& args) -> Json {
        const std::string key = args.value("key", std::string());
        if (method == "save") {
            kept[key] = args.at("value").get<std::string>();
            return true;
        }
        if (method == "erase") {
            kept.erase(key);
            return true;
        }
        if (method == "hasKey") return kept.count(key) > 0;
        if (method == "fetch") return kept.count(key) ? Json(kept.at(key)) : Json(nullptr);
        return true;
    });
}

void FakeChannels::holdAnswers(const std::string& plugin) {
    messenger_.setMethodHandler(
        "orvanta/" + plugin,
        [this, plugin](const std::string& method, const std::string& args, engine::ReplyFn reply) {
            calls_.push_back({plugin, method, Json::parse(args, nullptr, false)});
            held_.push_back(std::move(reply));
        });
}

std::size_t FakeChannels::answerHeld() {
    // An answer may lead to a new call, held in its turn: only the ones held now are answered.
    std::vector<engine::ReplyFn> now = std::move(held_);
    held_.clear();
    for (engine::ReplyFn& reply : now) reply(engine::ChannelReply::success(Json(true).dump()));
    return now.size();
}

std::vector<std::string> FakeChannels::callsTo(const std::string& plugin) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.plugin == plugin) out.push_back(c.method);
    return out;
}

}  // namespace orvanta::test
