#pragma once

#include <cmath>
#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

namespace Brenvik::vst3host
{

// A transport playing from the start of the timeline at a fixed tempo in
// 4/4. Moved and read on the audio thread only.
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    void SetTimeline(double sampleRate, double tempo)
    {
        mSampleRate = sampleRate;
        mTempo = tempo;
        mSample = 0;
    }
    void MoveTo(int64_t sample) { mSample = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double seconds = static_cast<double>(mSample) / mSampleRate;
        const double quarters = seconds * mTempo / 60.0;
        PositionInfo position;
        position.setTimeInSamples(mSample);
        position.setTimeInSeconds(seconds);
        position.setBpm(mTempo);
        position.setTimeSignature(TimeSignature{4, 4});
        position.setPpqPosition(quarters);
        position.setPpqPositionOfLastBarStart(std::floor(quarters / 4.0) * 4.0);
        position.setIsPlaying(true);
        return position;
    }

private:
    double mSampleRate = 48000.0;
    double mTempo = 120.0;
    int64_t mSample = 0;
};

} // namespace Brenvik::vst3host
