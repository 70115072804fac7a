#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// Whether the engines may rest for a host block: no voice sounds and the
// effects' tails have died away, so rendering would only give silence that
// costs the host as much as playing. The output must have stayed below
// kSilentLevel for kQuietSeconds (longer than any gap inside an effect's
// tail: the delay's echoes lie at most 8 s apart) with no input meanwhile;
// then blocks rest until any input comes (MIDI, a parameter change, a value
// the controller sends, an engine change), which renders its block at once.
// Counted in samples, so the same at every block size. Audio thread.
class EngineRest
{
public:
    // -120 dBFS.
    static constexpr float kSilentLevel = 1.0e-6f;
    static constexpr double kQuietSeconds = 10.0;

    // Host set-up thread, while processing is stopped.
    void SetSampleRate(double rate);
    // Before a block: whether the host's transport plays; its start or
    // stop ends the rest, as a pattern synced to it may wait for either.
    void FollowTransport(bool playing);
    // Before a block: whether it may rest; input ends the rest.
    bool MayRest(bool input);
    // After a rendered block: what the channels hold, to follow the silence.
    void AfterBlock(float* const* channels, int32_t channelCount, int32_t samples);
    // The next block renders, and the silence is counted from there.
    void Wake() { mQuietSamples = 0; }
    bool IsResting() const { return mResting; }

private:
    int64_t mQuietSamples = 0;
    int64_t mQuietLimit = static_cast<int64_t>(kQuietSeconds * 48000.0);
    bool mResting = false;
    bool mPlaying = false;
};

} // namespace Brenvik::WrapperLib
