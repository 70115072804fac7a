#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/framework/AlignedBuffer.h"

namespace Brenvik::dsp
{

// Circular buffer of the most recent samples of one signal, read at a
// distance of D samples back. A reset is O(1): instead of clearing the
// storage it marks every position silent until it is written again, so no
// audio from before the reset is ever heard.
//
// Distance 1 is the most recently written sample; distance 0 and the line
// length both address the oldest one, which the next write replaces.
// Distances wrap modulo the length, whatever their sign or size.
template <typename T> class DelayLineBase
{
public:
    virtual ~DelayLineBase() = default;

    // N zero samples, all silent. Owners size the line for the longest
    // distance they read plus a margin of 5; the memory of a stretch is
    // taken when the line first writes there, so the line of an effect that
    // never runs holds none. Not for the audio thread.
    void Resize(int32_t length)
    {
        storage = Storage();
        storage.resize(length > 0 ? static_cast<size_t>(length) : 0u);
        size = length > 0 ? length : 0;
        writeIndex = 0;
        allpassState = T(0);
        writtenLimit = 0;
        silentEnd = size;
    }

    // Audio thread.
    void Reset()
    {
        writeIndex = 0;
        allpassState = T(0);
        writtenLimit = 0;
        silentEnd = size;
        silenceValue = T(0);
    }

    // Audio thread. An unsized line ignores writes. Readers call these once
    // per tap and sample, so they are always inlined.
    [[gnu::always_inline]] void Write(T x)
    {
        if (size == 0)
            return;
        storage[writeIndex] = x;
        if (writeIndex == writtenLimit && writeIndex < silentEnd)
            writtenLimit = writeIndex + 1;
        if (++writeIndex == size)
            writeIndex = 0;
    }

    // Audio thread. An unsized line reads silence.
    [[gnu::always_inline]] T Read(int32_t distance) const
    {
        if (size == 0)
            return silenceValue;
        const int32_t i = Position(distance);
        return i < writtenLimit || i >= silentEnd ? storage[i] : silenceValue;
    }

    // True once every position was written since the last reset; from then
    // on until the next reset, reads need no silence test and writes no
    // bookkeeping, which the Written variants skip.
    bool WrittenThrough() const { return size > 0 && writtenLimit >= silentEnd; }

    // Audio thread; only while WrittenThrough().
    [[gnu::always_inline]] T ReadWritten(int32_t distance) const { return storage[Position(distance)]; }

    // Audio thread; only while WrittenThrough().
    [[gnu::always_inline]] void WriteWritten(T x)
    {
        storage[writeIndex] = x;
        if (++writeIndex == size)
            writeIndex = 0;
    }

    // Audio thread. count writes of +0 into a line that holds nothing else:
    // the position and the written region move on as they would; the
    // samples themselves stay as they are.
    void PassSilence(uint32_t count)
    {
        if (size == 0)
            return;
        if (WrittenThrough())
        {
            writeIndex = static_cast<int32_t>((static_cast<int64_t>(writeIndex) + count) % size);
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            Write(T(0));
    }

    // The run of +0 among the count newest samples (distance 1 up) and the
    // run before them: after them, or the whole run when all count are +0.
    // Audio thread.
    int64_t ZeroRun(int64_t before, uint32_t count) const
    {
        for (uint32_t d = 1; d <= count; ++d)
        {
            const T x = Read(static_cast<int32_t>(d));
            if (!(x == T(0)) || std::signbit(x))
                return d - 1;
        }
        return before + count;
    }

    // Read or ReadWritten, Write or WriteWritten, picked at compile time.
    template <bool kWritten> [[gnu::always_inline]] T ReadAs(int32_t distance) const
    {
        if constexpr (kWritten)
            return ReadWritten(distance);
        else
            return Read(distance);
    }

    template <bool kWritten> [[gnu::always_inline]] void WriteAs(T x)
    {
        if constexpr (kWritten)
            WriteWritten(x);
        else
            Write(x);
    }

    // 4-point, 5th-order osculating interpolation at distance + fraction, f
    // in [0, 1). The newest tap lies one sample closer than the distance.
    // Audio thread.
    [[gnu::always_inline]] T ReadInterpolated(int32_t distance, T f) const
    {
        const T ym1 = Read(distance - 1);
        const T y0 = Read(distance);
        const T y1 = Read(distance + 1);
        const T y2 = Read(distance + 2);
        const T c0 = y0;
        const T c1 = T(0.5) * (y1 - ym1);
        const T c2 = T(0.5) * (ym1 + y1) - y0;
        const T c3 = T(4.5) * (y1 - y0) - T(1.5) * (y2 - ym1);
        const T c4 = T(2.5) * (y2 - ym1) - T(7.5) * (y1 - y0);
        const T c5 = T(3) * (y1 - y0) - (y2 - ym1);
        return ((((c5 * f + c4) * f + c3) * f + c2) * f + c1) * f + c0;
    }

    // First-order all-pass fractional read; it keeps one state, so a line
    // serves one reader that reads once per sample. Audio thread; kWritten
    // only while WrittenThrough().
    template <bool kWritten = false> [[gnu::always_inline]] T ReadAllpass(int32_t distance, T f)
    {
        const T y = (ReadAs<kWritten>(distance) - allpassState) * (T(1) - f) / (T(1) + f) +
                    ReadAs<kWritten>(distance + 1);
        allpassState = y;
        return y;
    }

    // Writes into the past (a look-ahead that corrects samples already
    // written). A position inside the silent region becomes readable; the
    // smaller side of the split is filled with silence. Audio thread.
    void WriteAt(int32_t distance, T x)
    {
        if (size == 0)
            return;
        const int32_t q = Position(distance);
        storage[q] = x;
        if (q < writtenLimit || q >= silentEnd)
            return;
        if (q - writtenLimit <= silentEnd - q - 1)
        {
            for (int32_t i = writtenLimit; i < q; ++i)
                storage[i] = silenceValue;
            writtenLimit = q + 1;
        }
        else
        {
            for (int32_t i = q + 1; i < silentEnd; ++i)
                storage[i] = silenceValue;
            silentEnd = q;
        }
    }

    int32_t Size() const { return size; }

    using Storage = std::vector<T, ZeroPagesAllocator<T>>;
    Storage storage;
    int32_t size = 0;
    int32_t writeIndex = 0;
    T allpassState = T(0);
    int32_t writtenLimit = 0;
    int32_t silentEnd = 0;
    T silenceValue = T(0);

private:
    // True modulo of writeIndex - distance; a distance within the length
    // needs at most one correction, far ones fall back to a division.
    [[gnu::always_inline]] int32_t Position(int32_t distance) const
    {
        const int64_t p = static_cast<int64_t>(writeIndex) - distance;
        if (static_cast<uint64_t>(p) < static_cast<uint64_t>(size))
            return static_cast<int32_t>(p);
        if (static_cast<uint64_t>(p + size) < static_cast<uint64_t>(size))
            return static_cast<int32_t>(p + size);
        return FarPosition(p);
    }

    [[gnu::noinline]] int32_t FarPosition(int64_t p) const
    {
        p %= size;
        if (p < 0)
            p += size;
        return static_cast<int32_t>(p);
    }
};

} // namespace Brenvik::dsp
