#pragma once

#include <cstddef>
#include <cstdint>

namespace Brenvik::Processor
{

// Reports the records a queue dropped since its last drain, as one line.
void ReportDroppedOutputRecords(uint64_t dropped);

// A fixed-capacity queue of records for the host, filled and drained on the
// audio thread: adding is a bounds test and a copy, never an allocation.
template <typename Record, size_t Capacity> class OutputPacketManager
{
public:
    static constexpr size_t kCapacity = Capacity;

    // Audio thread. A record beyond the capacity is dropped and counted; the
    // drop is reported at the next drain so that a flood costs no log lines.
    void AddPacket(const Record& record)
    {
        if (count < Capacity)
            records[count++] = record;
        else
            ++dropped;
    }

    // Audio thread. Hands out the queued records (null when there are none)
    // and empties the queue; the records stay readable until the next add.
    Record* Drain(uint64_t& drainedCount)
    {
        drainedCount = count;
        count = 0;
        if (dropped > 0)
        {
            ReportDroppedOutputRecords(dropped);
            dropped = 0;
        }
        return drainedCount > 0 ? records : nullptr;
    }

    uint64_t Count() const { return count; }
    uint64_t Dropped() const { return dropped; }
    const Record& operator[](size_t index) const { return records[index]; }

private:
    uint64_t count = 0;
    Record records[Capacity];
    uint64_t dropped = 0;
};

} // namespace Brenvik::Processor
