#pragma once

#include <cstdint>
#include <memory>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"

namespace Brenvik::WrapperLib
{

// One engine as a processor slot or a cache entry holds it, with the
// settings last applied to it. Moving leaves the source empty.
struct SlotEngine
{
    std::unique_ptr<PlugInHandler> handler;
    int32_t processorId = -1;
    bool needsBinding = true;
    float sampleRate = 0.0f;
    uint32_t maxBlockSize = 0;
    bool maxBlockSizeSet = false;

    SlotEngine() = default;
    SlotEngine(SlotEngine&& other) noexcept { *this = std::move(other); }
    SlotEngine& operator=(SlotEngine&& other) noexcept
    {
        if (this != &other)
        {
            handler = std::move(other.handler);
            processorId = other.processorId;
            needsBinding = other.needsBinding;
            sampleRate = other.sampleRate;
            maxBlockSize = other.maxBlockSize;
            maxBlockSizeSet = other.maxBlockSizeSet;
            other.Clear();
        }
        return *this;
    }
    SlotEngine(const SlotEngine&) = delete;
    SlotEngine& operator=(const SlotEngine&) = delete;

    bool IsEmpty() const { return handler == nullptr; }

    // Back to the empty state; the engine, if any, is destroyed here.
    void Clear()
    {
        handler.reset();
        processorId = -1;
        needsBinding = true;
        sampleRate = 0.0f;
        maxBlockSize = 0;
        maxBlockSizeSet = false;
    }
};

} // namespace Brenvik::WrapperLib
