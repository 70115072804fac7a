#pragma once

#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "basictools/log/CLog.h"

namespace Brenvik
{

// Log lines of threads that must not allocate, lock or write files (the host's
// audio thread, the slot worker). A line is formatted into a fixed record on
// the caller's stack, as the logger would format it, and queued in a
// preallocated ring; a thread that may block (the message thread's timer)
// drains the ring into the logger later. The ring takes lines from any
// number of threads without a lock (bounded queue with a sequence number per
// cell); a full ring drops the line and counts it.
class RealtimeLog
{
public:
    static constexpr size_t kCapacity = 256; // a power of two
    static constexpr size_t kCategorySize = 24;
    static constexpr size_t kTextSize = 472;

    struct Line
    {
        char category[kCategorySize];
        char text[kTextSize];
        uint32_t length;
        int32_t level;
        uint64_t threadId;
        int64_t timeMicroseconds; // system clock, since the epoch
    };

    // Appends parts as the logger's stream would print them, truncating at
    // the end of the record. Allocates nothing.
    class Writer
    {
    public:
        explicit Writer(Line& line) : mLine(line) {}

        void Append(std::string_view text)
        {
            const size_t room = kTextSize - mLine.length;
            const size_t count = text.size() < room ? text.size() : room;
            // An empty view may hold no address at all.
            if (count == 0)
                return;
            std::memcpy(mLine.text + mLine.length, text.data(), count);
            mLine.length += static_cast<uint32_t>(count);
        }
        void Append(const char* text)
        {
            Append(text != nullptr ? std::string_view(text) : std::string_view());
        }
        void Append(const std::string& text) { Append(std::string_view(text)); }
        void Append(char c) { Append(std::string_view(&c, 1)); }
        void Append(signed char c) { Append(static_cast<char>(c)); }
        void Append(unsigned char c) { Append(static_cast<char>(c)); }
        void Append(bool on) { Append(on ? '1' : '0'); }
        void Append(float value) { AppendFloating(value); }
        void Append(double value) { AppendFloating(value); }

        template <typename T>
        requires std::is_integral_v<T>
        void Append(T value)
        {
            char digits[24];
            const auto result = std::to_chars(digits, digits + sizeof(digits), value);
            Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
        }

        // An unscoped enumeration prints as its number.
        template <typename T>
        requires std::is_enum_v<T>
        void Append(T value) { Append(static_cast<std::underlying_type_t<T>>(value)); }

    private:
        // The stream's default: six significant digits, like printf's %g.
        template <typename T> void AppendFloating(T value)
        {
            char digits[32];
            const auto result =
                std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6);
            Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
        }

        Line& mLine;
    };

    RealtimeLog();
    RealtimeLog(const RealtimeLog&) = delete;
    RealtimeLog& operator=(const RealtimeLog&) = delete;

    // Any thread; call after the logger's gate passed. Allocates nothing,
    // never waits for another thread.
    template <typename... Parts> void Log(std::string_view category, int32_t level, const Parts&... parts)
    {
        Line line;
        Begin(line, category, level);
        Writer writer(line);
        (writer.Append(parts), ...);
        Push(line);
    }

    // False, and the line counted as dropped, when the ring is full.
    bool Push(const Line& line);

    // A thread that may block: hands every queued line to the logger, with
    // the time and thread it was logged from; the lines handed over. Dropped
    // lines are reported once per drain.
    size_t Drain();

    uint64_t DroppedLines() const { return mDropped.load(std::memory_order_relaxed); }

private:
    struct Cell
    {
        std::atomic<size_t> sequence{0};
        Line line;
    };

    static void Begin(Line& line, std::string_view category, int32_t level);
    bool Pop(Line& line);

    std::array<Cell, kCapacity> mCells;
    alignas(64) std::atomic<size_t> mWrite{0};
    alignas(64) std::atomic<size_t> mRead{0};
    alignas(64) std::atomic<uint64_t> mDropped{0};
};

// The process's ring (one per library that links this code).
RealtimeLog& RealtimeLogQueue();

// The ring's drain, for the message thread's periodic timers.
inline size_t DrainRealtimeLog()
{
    return RealtimeLogQueue().Drain();
}

} // namespace Brenvik

// BRENVIK_LOG for the audio thread and the slot worker: the same gate and the
// same text, with the same prefix in the same folders, queued instead of
// written.
#define BRENVIK_RT_LOG(category, level, ...)                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if constexpr (::Brenvik::LogsSourcePosition(__FILE__))                                               \
            BRENVIK_RT_LOG_BARE((category), (level), BRENVIK_LOG_POSITION_, __VA_ARGS__);                    \
        else                                                                                                 \
            BRENVIK_RT_LOG_BARE((category), (level), __VA_ARGS__);                                           \
    } while (0)

// The same with the source-position prefix in any folder.
#define BRENVIK_RT_LOG_AT(category, level, ...)                                                              \
    BRENVIK_RT_LOG_BARE((category), (level), BRENVIK_LOG_POSITION_, __VA_ARGS__)

// The parts alone, in any folder (see BRENVIK_LOG_BARE).
#define BRENVIK_RT_LOG_BARE(category, level, ...)                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (::Brenvik::Logger().ShouldLog((category), (level)))                                              \
            ::Brenvik::RealtimeLogQueue().Log((category), (level), __VA_ARGS__);                             \
    } while (0)
