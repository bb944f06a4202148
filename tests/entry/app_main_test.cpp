// The start-up order with every step replaced by a recorder: each step notes when it begins and
// when it ends, so "awaited" shows as step N ending before step N+1 begins.
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <string>
#include <vector>

#include "entry/app_main.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

using Events = std::vector<std::string>;

// The list is held by pointer for as long as the coroutine runs, so it must outlive a step still
// running when a test ends. The throw sits between the two notes: a step that raises leaves "begin
// n" without "end n".
QCoro::Task<> recordStep(Events* events, int n, std::chrono::milliseconds takes, bool raises) {
    events->push_back("begin " + std::to_string(n));
    // Even 1 ms hands control back to the caller, so a step started but not awaited would let the
    // next "begin" in ahead of this "end".
    co_await QCoro::sleepFor(takes);
    if (raises) throw DataError(QStringLiteral("step failed"));
    events->push_back("end " + std::to_string(n));
}

QCoro::Task<bool> recordSlot(Events* events, bool free) {
    events->push_back("begin 6");
    co_await QCoro::sleepFor(1ms);
    events->push_back("end 6");
    co_return free;
}

// Step 13 runs far longer than the rest; step `raising` throws.
StartupSteps recordingSteps(Events& e, bool slotFree, int raising = 0) {
    auto step = [&e, raising](int n) {
        // Nothing starts here: the returned callable makes the coroutine when start-up calls it.
        // It passes its captures on as arguments, so a suspended step does not need the lambda to
        // stay alive.
        return
            [&e, n, raising]() { return recordStep(&e, n, n == 13 ? 200ms : 1ms, n == raising); };
    };
    StartupSteps s;
    s.initBindings = step(1);
    s.migrateData = step(2);
    s.initPaths = step(3);
    s.splitLegacyDatabase = step(4);
    s.setUpWindow = step(5);
    s.acquireWindowSlot = [&e, slotFree]() { return recordSlot(&e, slotFree); };
    s.showTooManyWindows = [&e]() { e.push_back("too many windows"); };
    s.initCloudClient = step(7);
    s.openPreferences = step(8);
    s.applyInstallerChoice = step(9);
    s.loadLanguage = step(10);
    s.refreshTaxNotifiers = step(11);
    s.migrateVoucherConfig = step(12);
    s.startDailyCheck = step(13);
    s.showRoot = [&e]() { e.push_back("root"); };
    return s;
}

// Both ends count: awaitedSteps(1, 2) gives begin 1, end 1, begin 2, end 2.
Events awaitedSteps(int from, int to) {
    Events out;
    for (int n = from; n <= to; ++n) {
        out.push_back("begin " + std::to_string(n));
        out.push_back("end " + std::to_string(n));
    }
    return out;
}

}  // namespace

TEST(AppMain, RunsTheStepsInOrderAndLeavesTheDailyCheckRunning) {
    Events e;
    QCoro::waitFor(AppMain::run(recordingSteps(e, true)));

    Events expected = awaitedSteps(1, 12);
    // Step 13 still has most of its 200 ms to go when the root is shown, so only its beginning is
    // noted by then.
    expected.push_back("begin 13");
    expected.push_back("root");
    EXPECT_EQ(e, expected) << "start-up must not wait for the daily check";

    // Waiting here runs the event loop, which lets the 200 ms timer fire, and keeps `e` alive
    // until step 13 has written its last note.
    QCoro::waitFor(QCoro::sleepFor(400ms));
    EXPECT_EQ(e.back(), "end 13") << "the daily check goes on after start-up has ended";
}

TEST(AppMain, WithoutAFreeSlotShowsOnlyTheTooManyWindowsPage) {
    Events e;
    QCoro::waitFor(AppMain::run(recordingSteps(e, false)));
    Events expected = awaitedSteps(1, 6);
    expected.push_back("too many windows");
    EXPECT_EQ(e, expected);
}

TEST(AppMain, AStepThatRaisesIsReportedAndStartUpGoesOn) {
    Events e;
    QCoro::waitFor(AppMain::run(recordingSteps(e, true, 8)));
    EXPECT_NE(std::find(e.begin(), e.end(), "begin 9"), e.end());
    EXPECT_EQ(std::find(e.begin(), e.end(), "end 8"), e.end());
    EXPECT_EQ(e.back(), "root");
    QCoro::waitFor(QCoro::sleepFor(400ms));  // the daily check ends before the test does
}
