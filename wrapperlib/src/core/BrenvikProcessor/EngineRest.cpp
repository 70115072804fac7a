/*
 * Counts quiet samples from block to block: AfterBlock adds a silent block's length or clears the
 * count at the first loud sample, and MayRest compares the count with a limit before the next
 * block. A changed rate or transport state starts the count again.
 */
#include "wrapperlib/src/core/BrenvikProcessor/EngineRest.h"

#include <cmath>

namespace Brenvik::WrapperLib
{

void EngineRest::SetSampleRate(double rate)
{
    // A rate of zero or less keeps the former limit; 44100 Hz gives 441000 samples.
    if (rate > 0.0)
        mQuietLimit = static_cast<int64_t>(std::ceil(kQuietSeconds * rate));
    Wake();
}

void EngineRest::FollowTransport(bool playing)
{
    if (playing != mPlaying)
        mQuietSamples = 0;
    mPlaying = playing;
}

bool EngineRest::MayRest(bool input)
{
    if (input)
        mQuietSamples = 0;
    mResting = mQuietSamples >= mQuietLimit;
    return mResting;
}

void EngineRest::AfterBlock(float* const* channels, int32_t channelCount, int32_t samples)
{
    if (samples <= 0)
        return;
    for (int32_t channel = 0; channel < channelCount; ++channel)
    {
        const float* samplesOf = channels != nullptr ? channels[channel] : nullptr;
        if (samplesOf == nullptr)
            continue;
        for (int32_t k = 0; k < samples; ++k)
        {
            if (std::fabs(samplesOf[k]) >= kSilentLevel)
            {
                mQuietSamples = 0;
                return;
            }
        }
    }
    mQuietSamples += samples;
}

} // namespace Brenvik::WrapperLib
