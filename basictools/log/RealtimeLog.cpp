/*
 * Carries log lines through a ring of 256 cells from threads that must not block to the logger.
 * Writers claim a position on mWrite and readers one on mRead, but the line itself is handed over
 * by the cell's sequence: stored with release after the copy, loaded with acquire before the next
 * one. Positions keep counting up, and the mask turns them into a cell index.
 */
#include "basictools/log/RealtimeLog.h"

#include <unistd.h>

#include <chrono>

namespace Brenvik
{

namespace
{

static_assert((RealtimeLog::kCapacity & (RealtimeLog::kCapacity - 1)) == 0, "the ring wraps with a mask");
// With 256 cells the mask is 255, so position 259 falls in cell 3.
constexpr size_t kMask = RealtimeLog::kCapacity - 1;

// Built when the library loads, so that no thread builds it on first use.
RealtimeLog gQueue;

} // namespace

RealtimeLog& RealtimeLogQueue()
{
    return gQueue;
}

RealtimeLog::RealtimeLog()
{
    // Each cell starts free for the position equal to its index. Were all of them zero, position 1
    // would see 0 - 1 = -1 and the ring would seem full after one line.
    for (size_t index = 0; index < kCapacity; ++index)
        mCells[index].sequence.store(index, std::memory_order_relaxed);
}

void RealtimeLog::Begin(Line& line, std::string_view category, int32_t level)
{
    // Leaves a byte for the terminator, so a category keeps at most 23 characters.
    const size_t length = category.size() < kCategorySize - 1 ? category.size() : kCategorySize - 1;
    std::memcpy(line.category, category.data(), length);
    line.category[length] = '\0';
    line.length = 0;
    line.level = level;
    // Thread and time are taken here because the drain runs later and may run on another thread.
    line.threadId = static_cast<uint64_t>(::gettid());
    line.timeMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
}

// A cell is free for the writer whose position equals its sequence, and
// holds a line for the reader when its sequence is that position + 1.
bool RealtimeLog::Push(const Line& line)
{
    size_t position = mWrite.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = mCells[position & kMask];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence - position);
        if (difference == 0)
        {
            // A failed exchange loads the current value into position, and the loop tries again
            // with it.
            if (mWrite.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                cell.line = line;
                // Must follow the copy: this store lets a reader take the line, and earlier it
                // could copy a half-written one.
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            mDropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            // Another writer has claimed this position since it was loaded.
            position = mWrite.load(std::memory_order_relaxed);
        }
    }
}

bool RealtimeLog::Pop(Line& line)
{
    size_t position = mRead.load(std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = mCells[position & kMask];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence - (position + 1));
        if (difference == 0)
        {
            if (mRead.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                line = cell.line;
                // Frees the cell for the writer one lap later: cell 3, read at position 3, gets
                // 259.
                cell.sequence.store(position + kCapacity, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            // Empty, or the writer that claimed this cell has not published it yet; later lines
            // wait behind it, which keeps the order of positions.
            return false;
        }
        else
        {
            position = mRead.load(std::memory_order_relaxed);
        }
    }
}

size_t RealtimeLog::Drain()
{
    CLog& logger = Logger();
    size_t count = 0;
    Line line;
    while (Pop(line))
    {
        // Counted before the gate, so the result includes lines the logger's present levels hold
        // back.
        ++count;
        if (!logger.ShouldLog(line.category, line.level))
            continue;
        const CLog::LineOrigin origin{
            std::chrono::system_clock::time_point(std::chrono::microseconds(line.timeMicroseconds)),
            line.threadId};
        logger.WriteText(line.category, line.level, std::string(line.text, line.length), origin);
    }
    // Reads and clears in one step, so a drop counted meanwhile is kept for the next drain.
    const uint64_t dropped = mDropped.exchange(0, std::memory_order_relaxed);
    if (dropped != 0)
        BRENVIK_LOG("process", kLogWarning, dropped,
                    " lines of the audio thread's log were dropped: queue full");
    return count;
}

} // namespace Brenvik
