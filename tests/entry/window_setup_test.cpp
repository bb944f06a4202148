// Step 5 through a fake window-control plug-in: the calls and their order.
#include <gtest/gtest.h>

#include <map>

#include "entry/window_setup.h"
#include "fakes/fake_channels.h"

using namespace orvanta;

namespace {

// Runs the window setup against a fake plug-in and compares the recorded calls with a full
// expected list, once for a normal window and once for one in every odd state. The lists share a
// head and a tail and differ only in the middle.
struct Case {
    const char* name;
    bool windowInOddState;  // full screen, maximised and minimised at once
    std::vector<std::string> calls;
};

}  // namespace

TEST(WindowSetup, CallsThePlugInInOrder) {
    const std::vector<std::string> head = {"watchState", "readyToShow",
                                           "hideNativeTitleBar", "isInFullScreen"};
    const std::vector<std::string> tail = {"pixelRatio", "setSmallestSize", "retitle",
                                           "maximise",         "reveal",           "takeFocus"};
    auto join = [&](std::vector<std::string> middle) {
        std::vector<std::string> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"normal window", false, join({"isMaximised", "isMinimised"})},
        {"full screen, maximised, minimised", true,
         join({"leaveFullScreen", "isMaximised", "leaveMaximised", "isMinimised", "leaveMinimised"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeChannels fakes;
        const bool odd = c.windowInOddState;
        // Questions, known by their "is" prefix, get the state of the case, and the same answer
        // even after a "leave" call. The ratio of 1.5 must come back in the arguments of
        // setSmallestSize.
        fakes.fake("window_control", [odd](const std::string& m, const Json&) -> Json {
            if (m == "pixelRatio") return 1.5;
            if (m.rfind("is", 0) == 0) return odd;
            return true;
        });
        // Blocks until the coroutine is done, so the recorded calls are complete when compared.
        QCoro::waitFor(WindowSetup::run());
        EXPECT_EQ(fakes.callsTo("window_control"), c.calls);

        const std::map<std::string, Json> expectedArgs = {
            {"hideNativeTitleBar", Json::object()},
            {"leaveFullScreen", Json::object()},
            {"setSmallestSize", {{"width", 1100}, {"height", 680}, {"pixelRatio", 1.5}}},
            {"retitle", {{"title", "Orvanta"}}},
        };
        for (const auto& call : fakes.calls()) {
            auto it = expectedArgs.find(call.method);
            // Methods without an entry are skipped here; a missing call already fails the list
            // comparison above.
            if (it != expectedArgs.end()) {
                EXPECT_EQ(call.args, it->second) << call.method;
            }
        }
    }
}
