#pragma once
// A messenger for tests: install fake handlers in place of any plug-in and record the calls.
#include <QtCore/QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orvanta/messenger.h"
#include "utils/json.h"

namespace orvanta::test {

struct RecordedCall {
    std::string plugin;
    std::string method;
    Json args;
};

// Thrown by a fake's answer: the call fails with this code and message.
struct FakeChannelFailure {
    std::string code;
    std::string message;
};

class FakeChannels {
public:
    // Makes this messenger the one the application's channels use; restores none on exit.
    FakeChannels();
    ~FakeChannels();

    engine::Messenger& messenger() { return messenger_; }
    // Answers every method of `plugin` with `answer(method, args)`; recorded in calls().
    void fake(const std::string& plugin, std::function<Json(const std::string&, const Json&)> answer);
    // Fakes each of the given plug-ins with a handler that answers true to every method.
    void fakeAll(const std::vector<std::string>& plugins);
    // Fakes the secure store over `kept` (key to value): "save", "fetch" (null when absent),
    // "erase" and "hasKey" do what they say; every other method answers true.
    void fakeSecureStore(std::map<std::string, std::string>& kept);
    // Records the calls of `plugin` and keeps them waiting, as a slow printer or portal does,
    // until answerHeld() answers them.
    void holdAnswers(const std::string& plugin);
    // Answers every call held so far with true, in the order made; how many were answered.
    std::size_t answerHeld();
    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<std::string> callsTo(const std::string& plugin) const;

private:
    engine::Messenger messenger_;
    std::vector<RecordedCall> calls_;
    std::vector<engine::ReplyFn> held_;
};

}  // namespace orvanta::test
