#pragma once

// The entry point of a fuzz target. In the fuzzing build (libFuzzer, one
// program per target) it is libFuzzer's own; in the test build every target
// is one entry of a single replay program, chosen by name on its command
// line, so that CI links one program rather than one per target.
#include <cstddef>
#include <cstdint>

#ifdef MORV_LIBFUZZER

#define MORV_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)

#else

namespace Brenvik::Fuzz
{
using Entry = int (*)(const uint8_t* data, size_t size);
// Called at start-up by each target; the replay program looks them up.
bool RegisterTarget(const char* name, Entry entry);
} // namespace Brenvik::Fuzz

#define MORV_FUZZ_TARGET(name)                                                                               \
    static int name##_Entry(const uint8_t* data, size_t size);                                               \
    [[maybe_unused]] static const bool name##_Registered =                                                   \
        ::Brenvik::Fuzz::RegisterTarget(#name, &name##_Entry);                                               \
    static int name##_Entry(const uint8_t* data, size_t size)

#endif
