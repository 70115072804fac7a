#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The sideways slide of a browser's columns: an eased move of the view
// position over a fixed time span. A new target while it runs keeps the
// first start and end times, so the slide never takes longer than one span.
// Times are steady-clock nanoseconds.
class MCBScrollAnimation
{
public:
    // "animation-duration-ms" and the curve named by "easing" (an unknown
    // name gives curve 0).
    MCBScrollAnimation(uint32_t durationMs, const std::string& easingName);

    // Heads for target from position at now; false when the duration is 0
    // and the caller moves at once.
    bool Start(int64_t now, int32_t position, int32_t target);

    struct Frame
    {
        int32_t position = 0;
        bool finished = false;
    };
    // The position at now; none before the start.
    std::optional<Frame> Tick(int64_t now);

    bool IsRunning() const { return mRunning; }
    int32_t GetTarget() const { return mTo; }
    int32_t GetEasingType() const { return mEasingType; }
    uint32_t GetDurationMs() const { return mDurationMs; }

private:
    uint32_t mDurationMs;
    int32_t mEasingType;
    bool mRunning = false;
    int32_t mFrom = 0;
    int32_t mTo = 0;
    int64_t mStartTime = 0;
    int64_t mEndTime = 0;
};

} // namespace Brenvik::JuceBrenvikLib
