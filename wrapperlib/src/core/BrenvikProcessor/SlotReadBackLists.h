#pragma once

#include <cstdint>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/EngineReportStamp.h"

namespace Brenvik::WrapperLib
{

// One engine value read back for the editor. Data values read into a
// buffer sized when the lists are built, so the audio thread never allocates.
struct ReadBackItem
{
    uint32_t paramId = 0; // the plug-in identifier, for the message thread
    uint32_t engineId = 0;
    bool isData = false;
    float value = 0.0f;
    std::vector<char> data;
    uint32_t size = 0; // returned by the last read
    // The engine parameter's value count (0 when it has none), which maps
    // its value back to the parameter's.
    int32_t valueCount = 0;
};

// The read-back items of one processor slot: the engine parameters read
// every time, and the editor-only ones read while the owner asks for them.
struct SlotReadBackLists
{
    std::vector<ReadBackItem> always;
    std::vector<ReadBackItem> onRequest;
    int32_t processorKind = -1;
    EngineReportStamp stamp;
};

} // namespace Brenvik::WrapperLib
