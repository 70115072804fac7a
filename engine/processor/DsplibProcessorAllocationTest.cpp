// Counts heap allocations while the engine library renders. The counting
// operator new replaces the global one for the whole test binary and for the
// engine library it loads, and counts only while switched on.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/testing/EngineDriver.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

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
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return memory;
    throw std::bad_alloc();
}

void SwitchCounting(bool entering)
{
    gCounting.store(entering, std::memory_order_relaxed);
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

namespace Brenvik::Processor {
namespace {

using engine::testing::EngineDriver;

TEST(DsplibProcessorAllocationTest, RenderingAllocatesNothing)
{
    EngineDriver driver;
    ASSERT_TRUE(driver.Loaded()) << driver.Error();

    // The counter sees the engine library's own allocations.
    gAllocations = 0;
    SwitchCounting(true);
    IProcessor* probe = driver.Factory()->CreateProcessor();
    SwitchCounting(false);
    delete probe;
    ASSERT_GT(gAllocations.load(), 0) << "the counting operator new is not in use";

    driver.SetSampleRate(44100.0f);
    driver.SetAudioThreadHook(&SwitchCounting);
    gAllocations = 0;
    for (int round = 0; round < 20; ++round)
    {
        for (uint32_t id = 2341; id < 2490; id += 7)
            driver.SendParameter(id, static_cast<float>(round % 3) * 0.5f);
        driver.SendParameter(2490, 36.0f);
        driver.SendParameter(2347, round % 2 == 0 ? 1.0f : 0.0f);
        driver.SendMidi(0x90, 60 + round, 100);
        driver.SendMidi(0xA0, 60 + round, 50);
        driver.Render(4);
    }
    EXPECT_EQ(gAllocations.load(), 0);
}

} // namespace
} // namespace Brenvik::Processor
