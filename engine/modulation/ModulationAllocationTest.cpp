// Counts heap allocations while the modulation modules render. The counting
// operator new replaces the global one for this test binary and counts only
// while switched on.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/modulation/ModulationManager.h"

namespace
{

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* CountedAllocate(std::size_t size, std::size_t alignment)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* memory = alignment > alignof(std::max_align_t)
                       ? std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)
                       : std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

[[gnu::noinline]] void* operator new(std::size_t size)
{
    return CountedAllocate(size, alignof(std::max_align_t));
}
[[gnu::noinline]] void* operator new[](std::size_t size)
{
    return CountedAllocate(size, alignof(std::max_align_t));
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment)
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

namespace Brenvik::Processor
{
namespace
{

using dsp::IGenerator;

constexpr uint32_t kBlock = 48;

TEST(ModulationAllocationTest, RenderingAndParameterChangesAllocateNothing)
{
    std::vector<uint32_t> voices;
    voices.reserve(16);
    for (uint32_t v = 0; v < 16; ++v)
        voices.push_back(v);
    ModulationManager manager(voices);
    manager.SetSampleRate(48000.0f, kBlock);
    ModulationMatrix& matrix = manager.Matrix();
    for (uint32_t v = 0; v < 16; ++v)
        matrix.PrepareVoice(v);
    for (uint32_t route = 0; route < ModulationMatrix::kRouteCount; route += 7)
        manager.SetParameter(route, 0.8f);

    gAllocations = 0;
    gCounting = true;
    for (int block = 0; block < 300; ++block)
    {
        if (block % 50 == 10)
        {
            const float on = block % 100 == 10 ? 1.0f : 0.0f;
            manager.SetParameter(ModulationManager::kVibratoOsc1, on);
            manager.SetParameter(ModulationManager::kKeyRetrig, on);
            manager.SetParameter(ModulationManager::kModDispersion, 0.5f);
            manager.SetParameterValue(ModulationManager::kModDispersionSeed, static_cast<float>(block % 7));
            manager.SetParameterValue(ModulationManager::kVibratoWave, static_cast<float>(block % 3));
            manager.SetParameter(ModulationMatrix::kRouteCount + 5, on);
            manager.SetParameter(ModulationMatrix::kParameterCount + LFO::kWaveform,
                                 static_cast<float>(block % 7) / 7.0f);
            manager.SetParameter(ModulationMatrix::kParameterCount + IGenerator::kMidiSync, on);
            // Per-sample LFOs fill whole blocks.
            manager.SetParameter(ModulationMatrix::kParameterCount + LFO::kParameterCount +
                                     IGenerator::kControlRate,
                                 1.0f - on);
            matrix.SetCurrentVoice(block % 16);
            matrix.SetSourceGlobal(6, on > 0.5f, true);
            matrix.ClearVoice(static_cast<uint32_t>(block % 16));
            matrix.PrepareVoice(static_cast<uint32_t>(block % 16));
            manager.ResetState();
        }
        for (uint32_t v = 0; v < 16; ++v)
            matrix.GetVoiceSourceBuffer(v, 0).second[0] = static_cast<float>(block % 11) * 0.1f;
        dsp::ProcessContext context;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
        context.playing = block > 100 ? 1 : 0;
        context.position = static_cast<float>(block) * 0.002f;
        dsp::ProcessSubModule(manager, context);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

} // namespace
} // namespace Brenvik::Processor
