#pragma once
// The tests' engine for the Windows host: it stands behind the engine's public header, makes a
// plain child window as its view, draws a "frame" on the message loop's next turn after a redraw
// is forced, and answers a monitor DPI the test sets. These controls say what it answers and
// record what it saw; a test process sets them directly, a started host through the environment
// (ORVANTA_TEST_ENGINE_DPI, _VIEW=0, _CLOSE_AFTER_FRAME=1 and _REPORT=<file>).
#include <cstdint>
#include <string>
#include <vector>

#include "orvanta/engine.h"

namespace orvanta::test_engine {

struct Controls {
    // What the engine answers.
    unsigned monitorDpi = 96;
    bool createEngine = true;
    bool createView = true;
    unsigned handledMessage = 0;  // a top-level message the engine claims; 0 for none
    std::intptr_t handledResult = 0;
    bool closeAfterFirstFrame = false;
    std::wstring reportFile;  // where a started host reports what the engine saw

    // What it saw.
    std::uintptr_t lastMonitor = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    engine::EngineProject project;
    std::vector<std::string> registrarNames;  // in the order they were asked for
    std::vector<unsigned> offeredMessages;
    int fontReloads = 0;
    int framesDrawn = 0;
    int liveControllers = 0;
    std::uintptr_t viewWindow = 0;
};

// The process's controls, read from the environment on first use.
Controls& controls();
// Back to the defaults (the environment is not read again).
void resetControls();

}  // namespace orvanta::test_engine
