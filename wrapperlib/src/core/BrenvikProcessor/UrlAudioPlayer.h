#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <juce_audio_formats/juce_audio_formats.h>

#include "wrapperlib/src/core/BrenvikProcessor/SpscRing.h"

namespace Brenvik::WrapperLib
{

// Plays a short MP3 preview from a URL on top of the plug-in's output.
// Decoding runs on two streaming threads; the audio thread only takes over
// a ready stream, ramps its gain once per block and adds it to the output.
//
// Streams change hands without locks: the message thread publishes a newly
// opened stream in `pendingSource`, the audio thread takes it from there and
// hands every stream it stops reading (replaced, or faded out) back through
// a retired queue. Only the message thread frees a stream, and only once the
// audio thread gave it back or never took it, so no stream is freed while
// the audio thread may read it, and the audio thread never frees.
class UrlAudioPlayer
{
public:
    UrlAudioPlayer();
    ~UrlAudioPlayer();
    UrlAudioPlayer(const UrlAudioPlayer&) = delete;
    UrlAudioPlayer& operator=(const UrlAudioPlayer&) = delete;

    // Sizes the mix buffer for the host's largest block; streams opened from
    // now on play at hostRate. The host calls it while no block is being
    // processed.
    void Prepare(int32_t maxBlockSize, double hostRate);
    // Message thread. A new address replaces the stored one and, while a
    // preview plays, opens its stream at once.
    void SetUrl(const std::string& url);
    // Message thread. true opens the stored address (blocking until the
    // stream answers) and fades it in; false fades the preview out.
    void Open(bool play);
    // Audio thread: adds the preview to the first output bus.
    void Process(float* const* outputs, int32_t channelCount, int32_t sampleCount);
    // Message thread: frees the streams the audio thread gave back. True
    // once no stream is left (the preview faded out, or never opened): the
    // caller's release timer may stop.
    bool ReleaseStreams();
    // Message thread: whether the stream opened last, not yet taken over by
    // the audio thread, is decoded to its end; false without one. A test
    // that reads a whole preview waits for it instead of guessing the
    // decoder's pace.
    bool IsOpenedStreamDecoded() const;

    // Audio-thread state, for the thread that calls Process.
    float GetGain() const { return gain.current; }
    bool IsPlaying() const { return playing.load(std::memory_order_acquire) != 0; }

    // The rate the gain ramp's length is counted in.
    static constexpr double kRampRate = 48000.0;
    static constexpr int32_t kReadAheadSamples = 100000;
    static constexpr int32_t kConnectionTimeoutMs = 5000;

    struct Stream;

private:
    // Linear ramp of the output gain, one step per block.
    struct SmoothedGain
    {
        float current = 0.0f;
        float target = 0.0f;
        int32_t stepsLeft = 0;
        float step = 0.0f;
        int32_t stepsPerRamp = 0;

        void SetTarget(float value);
        // The gain of the next block.
        float Next();
    };

    void FreeStream(Stream* stream);

    // Two, so that a new stream is not decoded behind the one it replaces.
    juce::TimeSliceThread currentThread{"Streaming Thread"};
    juce::TimeSliceThread pendingThread{"Streaming Temp Thread"};
    // Message thread: the thread of the last published stream; the next
    // stream goes on the other one.
    juce::TimeSliceThread* mLastThread = &currentThread;
    // Message thread: streams opened so far, and those not freed yet.
    uint64_t mGeneration = 0;
    int32_t mAliveStreams = 0;

    // The stream being mixed; audio thread only.
    Stream* currentSource = nullptr;
    // Published by the message thread, taken by the audio thread.
    std::atomic<Stream*> pendingSource{nullptr};
    // Streams the audio thread stopped reading, freed by the message thread.
    static constexpr size_t kRetiredCapacity = 8;
    SpscRing<Stream*, kRetiredCapacity> mRetired;

    std::atomic<uint8_t> playing{0};
    // The generation of the stream to fade out, 0 for none.
    std::atomic<uint64_t> stopRequested{0};

    juce::AudioBuffer<float> buffer;
    juce::MP3AudioFormat format;
    std::string url;
    SmoothedGain gain;
    int32_t blockSize = 0;
    // Read by Open on the message thread.
    std::atomic<double> sampleRate{0.0};
    double rampSeconds = 0.0005;
};

} // namespace Brenvik::WrapperLib
