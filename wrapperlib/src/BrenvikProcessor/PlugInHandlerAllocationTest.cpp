// Counts heap allocations while the engine host renders host blocks. The
// counting operator new replaces the global one for the whole test binary
// and the engine library it loads, and counts only while switched on.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/BrenvikProcessor/fixtures/LoadedEngine.h"

namespace
{

// Off except around the measured calls, so allocations made by gtest and the test's own set-up do
// not reach the total.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

// Allocates with malloc and adds one to the total while counting is on. malloc(0) may return null,
// which would look like a failed allocation here, so a request for 0 bytes takes 1.
void* CountedAllocate(std::size_t size)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become 163 / 64 * 64 = 128. Size 0 stays 0 and is replaced by one
    // whole alignment unit below.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so the bad_alloc has to be caught here; letting it out would end
    // the process.
    try
    {
        return CountedAllocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return CountedAllocateAligned(size, alignment);
}
// free takes memory from both malloc and aligned_alloc, so each delete below can forward to it,
// whichever new the block came from.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

namespace Brenvik::WrapperLib
{
namespace
{

using Processor::MidiEvent;
using Processor::ParamChange;

TEST(PlugInHandlerAllocationTest, RenderingHostBlocksAllocatesNothing)
{
    testing::FakeEngineLibrary fake;
    FakeEngineConfig config = fake.DefaultConfig();
    config.parameterCount = 64;
    config.quiet = 1;
    config.outputChangesPerBlock = 20;
    config.outputPacketsPerBlock = 2;
    config.outputEventsPerBlock = 3;
    config.outputEventsAnswer = 1;
    fake.Configure(config);
    testing::LoadedEngine engine(fake.Path());
    ASSERT_TRUE(engine.handler->Initialize(false));
    float rate = 48000.0f;
    ASSERT_TRUE(engine.handler->SetUpProcessing(rate));

    // The counter sees allocations made in the engine library.
    gAllocations = 0;
    // An object created by the engine library must raise the counter. Without this check the final
    // expectation of 0 could pass merely because the library uses another operator new.
    gCounting = true;
    Processor::IProcessor* probe = engine.factories.processorFactory->CreateProcessor();
    gCounting = false;
    delete probe;
    ASSERT_GT(gAllocations.load(), 0) << "the counting operator new is not in use";

    ProcessDataWithBuffers data;
    // Large enough for the longest block below, 4000 frames, and allocated before counting starts.
    std::vector<float> left(4096);
    std::vector<float> right(4096);
    float* outputs[2] = {left.data(), right.data()};
    data.outputs = outputs;
    data.outputCount = 2;
    data.playing = 1;
    data.sampleRate = 48000.0f;
    const char text[] = "data";

    gAllocations = 0;
    uint32_t round = 0;
    // Ten block lengths, each rendered four times, give rounds 0 to 39. The lengths jump up and
    // down and include odd ones such as 7 and 333, so storage that grows on first need would show
    // up as an allocation.
    for (const uint32_t frames : {32u, 64u, 100u, 16u, 512u, 4000u, 7u, 48u, 1024u, 333u})
    {
        for (int repeat = 0; repeat < 4; ++repeat, ++round)
        {
            data.frameCount = frames;
            data.outParamChangeCount = 0;
            data.midiOutCount = 0;
            data.paramChangeCount = 0;
            // Ramps, points after the block start, parameters that stop.
            for (int32_t id = 0; id < 48; id += 3)
            {
                // Each parameter pauses one round in five. Round 0 skips ids 0, 15, 30 and 45,
                // which leaves 12 ids with three points each, plus the point of id 50: 37 changes.
                if ((round + static_cast<uint32_t>(id)) % 5 == 0)
                    continue;
                data.paramChanges[data.paramChangeCount++] = ParamChange{id, 0, 0.1f};
                data.paramChanges[data.paramChangeCount++] =
                    ParamChange{id, static_cast<int32_t>(frames / 2), 0.6f};
                data.paramChanges[data.paramChangeCount++] =
                    ParamChange{id, static_cast<int32_t>(frames - 1), 0.9f};
            }
            data.paramChanges[data.paramChangeCount++] =
                ParamChange{50, static_cast<int32_t>(frames / 3), 0.4f};
            data.midiEventCount = 2;
            data.midiEvents[0] = MidiEvent{{0x90, 60, 100}, {}, 3};
            data.midiEvents[1] = MidiEvent{{0x80, 60, 0}, {}, 3};
            // The note-off lies past the block's end, at offset 37 for 32 frames.
            SetMidiEventOffset(data.midiEvents[1], static_cast<int32_t>(frames + 5));
            data.DataIn().items[0] = Processor::OutputPacket{3, {}, sizeof(text), text};
            data.DataIn().count = round % 2;

            // Only the render call is counted. The flag goes off before the assertion, which may
            // allocate by itself.
            gCounting = true;
            const bool rendered = engine.handler->Process(data);
            gCounting = false;
            ASSERT_TRUE(rendered);
        }
    }
    EXPECT_EQ(gAllocations.load(), 0);
}

} // namespace
} // namespace Brenvik::WrapperLib
