#pragma once
// Every fuzz target defines this entry; libFuzzer calls it with generated inputs, and the
// corpus runner of the ci build calls it with the files of the target's seed corpus.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A property the code under test broke: stops the run with the input kept.
#define FUZZ_REQUIRE(condition)                                                              \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            __builtin_fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, \
                              __LINE__);                                                     \
            __builtin_trap();                                                                \
        }                                                                                    \
    } while (0)
