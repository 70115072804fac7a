/*
 * Exercises the ring on one thread with hand-picked indexes, then between two threads, and finally
 * the registry's view of a record during and after its owner's life. The tests reach the ring
 * through the owner's record, as a consumer does, and push through the owner.
 */
#include "basictools/audio/StreamData.h"

#include <cstddef>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

std::vector<float> Ramp(float from, size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = from + static_cast<float>(i);
    return values;
}

TEST(StreamFifoTest, SamplesWrapAtTheCapacityAndAFullRingDropsTheRest)
{
    StreamDataOwner owner(8);
    StreamFifo& fifo = *owner.Record()->fifo;
    std::vector<float> out(8, -1.0f);

    // Moves both indexes to 5, so that the next push has to wrap.
    EXPECT_EQ(owner.Push(Ramp(0.0f, 5).data(), 5), 5u);
    EXPECT_EQ(fifo.Pop(out.data(), 5), 5u);
    EXPECT_EQ(fifo.readIndex.load(), 5u);
    // Seven fit (one slot stays free); they wrap past slot 7.
    EXPECT_EQ(owner.Push(Ramp(10.0f, 9).data(), 9), 7u);
    EXPECT_EQ(fifo.Readable(), 7u);
    // The write index is 5 + 7 - 8 = 4, behind the read index 5; Readable then counts 4 + 8 - 5 =
    // 7.
    EXPECT_LT(fifo.writeIndex.load(), fifo.readIndex.load());
    EXPECT_EQ(fifo.Pop(out.data(), 8), 7u);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 7), Ramp(10.0f, 7));
    EXPECT_EQ(fifo.Readable(), 0u);
    EXPECT_EQ(fifo.Pop(out.data(), 8), 0u);
    // A read that lands exactly on the capacity stores 0.
    StreamDataOwner exact(4);
    // Three samples fill the four slots' usable room and bring both indexes to 3; one more takes
    // slot 3, and 3 + 1 = 4 turns into 0.
    exact.Push(Ramp(0.0f, 3).data(), 3);
    exact.Record()->fifo->Pop(out.data(), 3);
    exact.Push(Ramp(0.0f, 1).data(), 1);
    exact.Record()->fifo->Pop(out.data(), 1);
    EXPECT_EQ(exact.Record()->fifo->readIndex.load(), 0u);
}

TEST(StreamFifoTest, AConsumerOnAnotherThreadReadsEverySampleInOrder)
{
    StreamDataOwner owner(64);
    StreamFifo& fifo = *owner.Record()->fifo;
    // Far more than the 63 samples the ring can hold, so it wraps about 312 times; whole numbers
    // of this size are exact in a float, so equality can be tested.
    constexpr size_t kTotal = 20000;
    std::thread producer(
        [&]
        {
            size_t sent = 0;
            while (sent < kTotal)
            {
                const float value = static_cast<float>(sent);
                // A full ring returns 0, so the same value is tried again and none is skipped.
                sent += owner.Push(&value, 1);
            }
        });
    std::vector<float> received;
    received.reserve(kTotal);
    float chunk[16];
    while (received.size() < kTotal)
    {
        // An empty ring gives 0 and appends nothing; the loop simply polls again.
        const size_t n = fifo.Pop(chunk, 16);
        received.insert(received.end(), chunk, chunk + n);
    }
    producer.join();
    EXPECT_EQ(received, Ramp(0.0f, kTotal));
}

TEST(StreamFifoTest, OnlyLiveOwnersRecordsAreReadable)
{
    const StreamData* gone = nullptr;
    StreamData stranger;
    {
        StreamDataOwner owner(16);
        gone = owner.Record();
        // Declared after the owner, so it is released first; the owner's destructor needs the same
        // mutex.
        const StreamDataRegistry::Reading reading;
        EXPECT_TRUE(reading.Contains(gone));
        EXPECT_FALSE(reading.Contains(&stranger));
        EXPECT_FALSE(reading.Contains(nullptr));
    }
    const StreamDataRegistry::Reading reading;
    // The address is only looked up, not followed: the record behind it no longer exists.
    EXPECT_FALSE(reading.Contains(gone));
}

} // namespace
} // namespace Brenvik
