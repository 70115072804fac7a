#include "wrapperlib/src/core/BrenvikProcessor/UrlAudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kDecodeChunk = 2048;
// Open waits for a quarter second of audio at most this long, so that the
// first blocks are not a cache miss.
constexpr auto kPrefillLimit = std::chrono::milliseconds(2000);

} // namespace

// One opened preview: its reader, converted to the host's rate and decoded
// ahead by a streaming thread into a ring the audio thread reads without a
// lock.
struct UrlAudioPlayer::Stream : public juce::TimeSliceClient
{
    struct Frame
    {
        float left;
        float right;
    };

    // Message thread.
    Stream(std::unique_ptr<juce::AudioFormatReader> source, double outputRate,
           juce::TimeSliceThread& streamingThread, uint64_t streamGeneration)
        : thread(streamingThread), generation(streamGeneration),
          // A reader that reports no rate is taken to be at the host's.
          ratio(source->sampleRate > 0.0 ? source->sampleRate / outputRate : 1.0),
          total(static_cast<juce::int64>(std::ceil(static_cast<double>(source->lengthInSamples) / ratio))),
          readerSource(source.release(), true)
    {
        resampler.setResamplingRatio(ratio);
        resampler.prepareToPlay(kDecodeChunk, outputRate);
    }

    // Streaming thread.
    int useTimeSlice() override
    {
        if (written >= total)
        {
            ended.store(true, std::memory_order_release);
            return 200;
        }
        const size_t room = Ring::kCapacity - ring.Size();
        if (room < static_cast<size_t>(kDecodeChunk))
            return 10;
        const auto count = static_cast<int>(std::min<juce::int64>(kDecodeChunk, total - written));
        // A mono stream fills both channels.
        resampler.getNextAudioBlock(juce::AudioSourceChannelInfo(&chunk, 0, count));
        const float* left = chunk.getReadPointer(0);
        const float* right = chunk.getReadPointer(1);
        for (int k = 0; k < count; ++k)
            ring.Push({left[k], right[k]});
        written += count;
        return 0;
    }

    // Audio thread: a missing frame (the decoder fell behind, or the end)
    // reads as silence.
    void Read(juce::AudioBuffer<float>& into, int count)
    {
        float* left = into.getWritePointer(0);
        float* right = into.getWritePointer(1);
        for (int k = 0; k < count; ++k)
        {
            Frame frame{0.0f, 0.0f};
            ring.Pop(frame);
            left[k] = frame.left;
            right[k] = frame.right;
        }
    }

    using Ring = SpscRing<Frame, static_cast<size_t>(kReadAheadSamples)>;

    juce::TimeSliceThread& thread;
    // Orders stop requests against starts.
    const uint64_t generation;
    // Source samples per output sample.
    const double ratio;
    // Output frames of the whole stream.
    const juce::int64 total;
    juce::AudioFormatReaderSource readerSource;
    juce::ResamplingAudioSource resampler{&readerSource, false, 2};
    juce::AudioBuffer<float> chunk{2, kDecodeChunk};
    juce::int64 written = 0;
    std::atomic<bool> ended{false};
    Ring ring;
};

void UrlAudioPlayer::SmoothedGain::SetTarget(float value)
{
    if (value == target)
        return;
    if (stepsPerRamp <= 0)
    {
        current = value;
        target = value;
        return;
    }
    target = value;
    stepsLeft = stepsPerRamp;
    step = (target - current) / static_cast<float>(stepsPerRamp);
}

float UrlAudioPlayer::SmoothedGain::Next()
{
    if (stepsLeft <= 0)
        return target;
    --stepsLeft;
    current = stepsLeft == 0 ? target : current + step;
    return current;
}

UrlAudioPlayer::UrlAudioPlayer() = default;

UrlAudioPlayer::~UrlAudioPlayer()
{
    // No block is processed any more: every stream is the message thread's.
    FreeStream(pendingSource.exchange(nullptr, std::memory_order_acq_rel));
    Stream* retired = nullptr;
    while (mRetired.Pop(retired))
        FreeStream(retired);
    FreeStream(currentSource);
    currentSource = nullptr;
    pendingThread.stopThread(-1);
    currentThread.stopThread(-1);
}

void UrlAudioPlayer::Prepare(int32_t maxBlockSize, double hostRate)
{
    blockSize = std::max<int32_t>(maxBlockSize, 0);
    sampleRate.store(hostRate > 0.0 && std::isfinite(hostRate) ? hostRate : kRampRate,
                     std::memory_order_release);
    buffer.setSize(2, blockSize, false, false, false);
    // Per block, not per sample: 24 blocks whatever the rate and block size.
    gain.stepsPerRamp = static_cast<int32_t>(std::floor(rampSeconds * kRampRate));
    gain.current = gain.target;
    gain.stepsLeft = 0;
}

void UrlAudioPlayer::SetUrl(const std::string& newUrl)
{
    if (newUrl == url)
        return;
    url = newUrl;
    if (playing.load(std::memory_order_acquire) != 0)
        Open(true);
}

void UrlAudioPlayer::Open(bool play)
{
    if (!play)
    {
        stopRequested.store(mGeneration, std::memory_order_release);
        return;
    }

    int statusCode = -1;
    const juce::URL address(juce::String::fromUTF8(url.c_str()));
    std::unique_ptr<juce::InputStream> input =
        address.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                      .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                      .withStatusCode(&statusCode));
    if (input == nullptr)
    {
        stopRequested.store(mGeneration, std::memory_order_release);
        return;
    }

    // The format takes the stream, and frees it when it refuses it.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(input.release(), true));
    if (reader == nullptr || reader->lengthInSamples < 1)
    {
        BRENVIK_LOG("web", kLogError, "Cannot read audio stream from url ", url,
                    " | Error code: ", statusCode);
        stopRequested.store(mGeneration, std::memory_order_release);
        return;
    }

    juce::TimeSliceThread& thread = mLastThread == &currentThread ? pendingThread : currentThread;
    const double outputRate = sampleRate.load(std::memory_order_acquire);
    auto stream = std::make_unique<Stream>(std::move(reader), outputRate > 0.0 ? outputRate : kRampRate,
                                           thread, mGeneration + 1);
    const auto wanted = static_cast<size_t>(std::min<int64_t>(
        std::min<int64_t>(static_cast<int64_t>(kRampRate) / 4, kReadAheadSamples / 2), stream->total));
    if (!thread.isThreadRunning())
        thread.startThread();
    thread.addTimeSliceClient(stream.get());
    const auto limit = std::chrono::steady_clock::now() + kPrefillLimit;
    while (stream->ring.Size() < wanted && !stream->ended.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < limit)
    {
        thread.moveToFrontOfQueue(stream.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ++mGeneration;
    mLastThread = &thread;
    ++mAliveStreams;
    // A stream the audio thread never took is still ours to free.
    if (Stream* untaken = pendingSource.exchange(stream.release(), std::memory_order_acq_rel))
    {
        FreeStream(untaken);
        --mAliveStreams;
    }
}

void UrlAudioPlayer::Process(float* const* outputs, int32_t channelCount, int32_t sampleCount)
{
    // Takes a published stream only when the replaced one can be handed
    // back; otherwise the start (and any later stop) waits for a block.
    bool startWaits = false;
    if (pendingSource.load(std::memory_order_acquire) != nullptr)
    {
        if (currentSource == nullptr || mRetired.Size() < kRetiredCapacity)
        {
            if (Stream* incoming = pendingSource.exchange(nullptr, std::memory_order_acq_rel))
            {
                if (currentSource != nullptr)
                    mRetired.Push(currentSource);
                currentSource = incoming;
                gain.SetTarget(1.0f);
            }
        }
        else
        {
            startWaits = true;
        }
    }

    // A stop applies to the stream that was newest when it was asked for:
    // it waits for that stream to be taken over, and a stream started after
    // it outlives it.
    if (!startWaits)
    {
        const uint64_t stop = stopRequested.load(std::memory_order_acquire);
        const uint64_t current = currentSource != nullptr ? currentSource->generation : 0;
        uint64_t expected = stop;
        if (stop != 0 && stop <= current &&
            stopRequested.compare_exchange_strong(expected, 0, std::memory_order_acq_rel) && stop == current)
            gain.SetTarget(0.0f);
    }

    if (currentSource != nullptr)
    {
        playing.store(1, std::memory_order_release);
        const float g = gain.Next();
        // Not prepared: no buffer to read into, the preview stays silent.
        for (int32_t done = 0; blockSize > 0 && done < sampleCount; done += blockSize)
        {
            const int32_t count = std::min(blockSize, sampleCount - done);
            currentSource->Read(buffer, count);
            const float* left = buffer.getReadPointer(0);
            const float* right = buffer.getReadPointer(1);
            if (outputs == nullptr || outputs[0] == nullptr || (channelCount >= 2 && outputs[1] == nullptr))
                continue;
            if (channelCount >= 2)
            {
                float* outLeft = outputs[0] + done;
                float* outRight = outputs[1] + done;
                for (int32_t k = 0; k < count; ++k)
                {
                    outLeft[k] += left[k] * g;
                    outRight[k] += right[k] * g;
                }
            }
            else if (channelCount == 1)
            {
                float* out = outputs[0] + done;
                const float half = g * 0.5f;
                for (int32_t k = 0; k < count; ++k)
                    out[k] += (left[k] + right[k]) * half;
            }
        }
    }

    if (playing.load(std::memory_order_relaxed) != 0 && gain.current == 0.0f)
    {
        // Faded out: the stream goes back to the message thread. With the
        // queue full it stays current, silent, and goes at a later block.
        if (currentSource != nullptr && mRetired.Push(currentSource))
        {
            currentSource = nullptr;
            playing.store(0, std::memory_order_release);
        }
    }
}

bool UrlAudioPlayer::ReleaseStreams()
{
    Stream* retired = nullptr;
    while (mRetired.Pop(retired))
    {
        FreeStream(retired);
        --mAliveStreams;
    }
    return mAliveStreams == 0;
}

bool UrlAudioPlayer::IsOpenedStreamDecoded() const
{
    // Only the message thread frees a stream, so the pending one stays
    // valid here even if the audio thread takes it meanwhile.
    const Stream* opened = pendingSource.load(std::memory_order_acquire);
    return opened != nullptr && opened->ended.load(std::memory_order_acquire);
}

void UrlAudioPlayer::FreeStream(Stream* stream)
{
    if (stream == nullptr)
        return;
    juce::TimeSliceThread& thread = stream->thread;
    // Waits for a decode in progress.
    thread.removeTimeSliceClient(stream);
    delete stream;
    if (thread.getNumClients() == 0)
        thread.stopThread(-1);
}

} // namespace Brenvik::WrapperLib
