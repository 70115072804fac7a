#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

namespace Brenvik::WrapperLib
{

// Presents a host block longer than the slot mixer takes as consecutive
// blocks of at most the piece length, each with its part of the audio
// buffers, the events and automation points that fall in it (at offsets
// from its own start) and the transport moved on to its first sample: the
// engines hear what two host blocks of that length would bring. A ramp
// between two automation points on either side of a piece boundary ends the
// piece at the value of its line there and goes on from it in the next, so
// that every engine block of a piece takes its value on the host's line.
// Storage is made by the constructor; the audio thread allocates nothing.
class HostBlockPieces
{
public:
    static constexpr int32_t kMaxBuses = 4;
    static constexpr int32_t kMaxChannels = 8;
    // Events and parameters one piece carries; more are dropped and logged.
    static constexpr int32_t kMaxEvents = 4096;
    static constexpr int32_t kMaxQueues = 4096;

    explicit HostBlockPieces(int32_t pieceLength);
    ~HostBlockPieces();
    HostBlockPieces(const HostBlockPieces&) = delete;
    HostBlockPieces& operator=(const HostBlockPieces&) = delete;

    // Audio thread: render(block) for the host's block itself when it fits
    // in one piece, else for each piece in order.
    template <typename Render> void ForEach(Steinberg::Vst::ProcessData& host, Render&& render)
    {
        if (host.numSamples <= mPieceLength)
        {
            render(host);
            return;
        }
        Begin(host);
        for (int32_t start = 0; start < host.numSamples; start += mPieceLength)
        {
            render(Piece(host, start));
            AfterPiece();
        }
        End(host);
    }

    int32_t GetPieceLength() const { return mPieceLength; }

private:
    class Events;
    class OutputEvents;
    class Queue;
    class Changes;

    void Begin(Steinberg::Vst::ProcessData& host);
    Steinberg::Vst::ProcessData& Piece(const Steinberg::Vst::ProcessData& host, int32_t start);
    void AfterPiece();
    void End(Steinberg::Vst::ProcessData& host);

    // The piece a sample offset of the host block belongs to: offsets before
    // the block go to the first, offsets past it to the last.
    int32_t PieceOf(int32_t offset, int32_t samples) const;

    const int32_t mPieceLength;
    Steinberg::Vst::ProcessData mPiece{};
    Steinberg::Vst::ProcessContext mContext{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mInputs{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mOutputs{};
    std::array<std::array<float*, kMaxChannels>, kMaxBuses> mInputChannels{};
    std::array<std::array<float*, kMaxChannels>, kMaxBuses> mOutputChannels{};
    // The silence flags of the host's outputs: set where every piece was silent.
    std::array<uint64_t, kMaxBuses> mSilence{};
    std::unique_ptr<Events> mEvents;
    std::unique_ptr<OutputEvents> mOutputEvents;
    std::unique_ptr<Changes> mChanges;
};

} // namespace Brenvik::WrapperLib
