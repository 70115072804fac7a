#pragma once

#include <algorithm>
#include <cmath>

namespace Brenvik::JuceBrenvikLib
{

// What every on-screen keyboard offers: the velocity of a click on one of
// its keys. The keyboards play no MIDI themselves: each note is a parameter
// that a press sets to velocity / 127 and a release to 0.
class IKeyboard
{
public:
    virtual ~IKeyboard() = default;

    // The velocity (1 to 127) of a click position pixels below the top of a
    // key extent pixels high; each keyboard has its own rule for black keys.
    virtual int ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent) = 0;

    // The rule the keyboards share: the deeper the click, the louder; the
    // top edge still plays (1), the bottom edge and below give 127.
    static int VelocityFromRatio(float ratio)
    {
        if (std::isnan(ratio))
            return 127;
        return static_cast<int>(std::clamp(ratio, 1.0f / 127.0f, 1.0f) * 127.0f);
    }

    // The same for a click position pixels below the top of a key extent
    // pixels high. A key without height counts as clicked at its bottom
    // edge.
    static int VelocityFromPosition(float position, float extent)
    {
        if (!(extent > 0.0f))
            return 127;
        return VelocityFromRatio(position / extent);
    }

    // Notes n with n mod 12 in {1, 3, 6, 8, 10}.
    static bool IsBlackNote(int note)
    {
        const int step = ((note % 12) + 12) % 12;
        return step == 1 || step == 3 || step == 6 || step == 8 || step == 10;
    }
};

} // namespace Brenvik::JuceBrenvikLib
