#pragma once
// Test programs hold the cases of many source files; one ctest entry runs the cases of its own
// files, named by `--test-files=<path>,<path>` (paths below tests/). Called after gtest has read
// its flags: the cases kept are those of the named files that the given --gtest_filter (if any)
// also keeps. Without the option every case runs. False, with the reason printed, when the
// option names files that hold no case.
namespace orvanta::testing_support {

bool keepCasesOfNamedFiles(int argc, char** argv);

}  // namespace orvanta::testing_support
