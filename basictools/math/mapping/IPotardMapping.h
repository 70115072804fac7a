#pragma once

#include <cstdint>

namespace Brenvik::MappingTools
{

// One knob curve on the unit interval: knob position (0 to 1) to curve
// value and back. Curves are immutable after construction, so one object
// may be read from the audio and the message thread at once.
class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;

    virtual float Map(float x) const = 0;
    virtual float Unmap(float y) const = 0;
    virtual float GetFirstParameter() const { return 0.0f; }
    virtual float GetSecondParameter() const { return 0.0f; }

    // Maps count values in place. Runs on the audio thread: never allocates.
    virtual void MapBlock(float* values, std::uint32_t count) const
    {
        for (std::uint32_t i = 0; i < count; ++i)
            values[i] = Map(values[i]);
    }

    // True when Map already yields the plain value, so no range scaling.
    virtual bool IsAbsolute() const { return false; }

protected:
    IPotardMapping() = default;
    IPotardMapping(const IPotardMapping&) = default;
    IPotardMapping& operator=(const IPotardMapping&) = default;
};

// A curve that lives outside the holder (held by pointer, owned elsewhere).
class IPotardMappingCustom : public IPotardMapping
{
public:
    virtual float GetMinValue() const = 0;
    virtual float GetMaxValue() const = 0;
};

} // namespace Brenvik::MappingTools
