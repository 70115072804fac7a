/*
 * Cuts a long host block into pieces by giving the renderer views with shifted offsets instead of
 * copies of audio, events or points. Begin clears what no piece will reach and primes the silence
 * flags, Piece refills one set of member objects for a start sample, AfterPiece gathers the flags
 * the renderer left, and End writes them to the host. PieceOf decides for events and points alike
 * which piece they belong to. The views point into the host's own lists and buffers and are
 * overwritten by the next piece, so a piece must be rendered before the next is asked for.
 */
#include "wrapperlib/src/core/BrenvikProcessor/HostBlockPieces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "basictools/log/RealtimeLog.h"

namespace Brenvik::WrapperLib
{

using namespace Steinberg;

// The host's own interfaces are reference counted by the host; these live
// as long as the pieces. Named, not anonymous: the classes below derive
// from it.
namespace HostBlockPiecesDetail
{
// Base for the views held as members of the pieces: the reference count is a constant 1 and
// release deletes nothing, so their lifetime is that of the owning object whatever the receiver
// calls.
template <typename Interface> class Unshared : public Interface
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};
} // namespace HostBlockPiecesDetail

using HostBlockPiecesDetail::Unshared;

namespace
{

constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kSecondsPerMinute = 60.0;

// The value at frame of the line from (from, fromValue) to (to, toValue),
// the offsets held inside the host block.
Vst::ParamValue ValueOnLine(int32 from, Vst::ParamValue fromValue, int32 to, Vst::ParamValue toValue,
                            int32_t frame, int32_t samples)
{
    // Needs at least one sample, as clamp requires an upper bound not below the lower one.
    from = std::clamp(from, 0, samples - 1);
    to = std::clamp(to, 0, samples - 1);
    // Two points on one sample form a jump, not a line: the later value wins, and the division
    // below has no zero divisor. Otherwise, from 0.2 at 100 to 0.6 at 300, frame 200 gives 0.4.
    if (to <= from)
        return toValue;
    return fromValue +
           (toValue - fromValue) * static_cast<double>(frame - from) / static_cast<double>(to - from);
}

} // namespace

// The host's events of one piece, in the host's order.
class HostBlockPieces::Events final : public Unshared<Vst::IEventList>
{
public:
    // Sized to the maximum once, so that Select can write by index on the audio thread without
    // allocating.
    Events() : mIndexes(static_cast<size_t>(kMaxEvents)) {}

    // False when the piece has more events than it can carry.
    bool Select(Vst::IEventList& host, int32_t start, const HostBlockPieces& pieces, int32_t piece,
                int32_t samples)
    {
        mHost = &host;
        mStart = start;
        mCount = 0;
        const int32 count = host.getEventCount();
        // The whole host list is scanned for each piece, and only the indexes of matching events
        // are kept; getEvent reads the event from the host again.
        for (int32 i = 0; i < count; ++i)
        {
            Vst::Event event{};
            if (host.getEvent(i, event) != kResultOk || pieces.PieceOf(event.sampleOffset, samples) != piece)
                continue;
            // The events gathered so far stay usable after a false result: the piece still gets
            // the first kMaxEvents of them.
            if (mCount == kMaxEvents)
                return false;
            mIndexes[static_cast<size_t>(mCount++)] = i;
        }
        return true;
    }

    int32 PLUGIN_API getEventCount() override { return mCount; }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override
    {
        if (index < 0 || index >= mCount || mHost == nullptr)
            return kInvalidArgument;
        const tresult result = mHost->getEvent(mIndexes[static_cast<size_t>(index)], event);
        // The host's offset becomes one from the piece's start: 1500 in a piece that starts at
        // 1024 reads as 476.
        event.sampleOffset -= mStart;
        return result;
    }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }

private:
    Vst::IEventList* mHost = nullptr;
    int32_t mStart = 0;
    int32_t mCount = 0;
    std::vector<int32_t> mIndexes;
};

// What the engines send the host in a piece, at the host block's offsets.
class HostBlockPieces::OutputEvents final : public Unshared<Vst::IEventList>
{
public:
    void Set(Vst::IEventList* host, int32_t start)
    {
        mHost = host;
        mStart = start;
    }
    int32 PLUGIN_API getEventCount() override { return mHost->getEventCount(); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override
    {
        return mHost->getEvent(index, event);
    }
    tresult PLUGIN_API addEvent(Vst::Event& event) override
    {
        // Shifted on a copy, so the sender's own event keeps its piece offset.
        Vst::Event shifted = event;
        shifted.sampleOffset += mStart;
        return mHost->addEvent(shifted);
    }

private:
    Vst::IEventList* mHost = nullptr;
    int32_t mStart = 0;
};

// One parameter's points in a piece. A ramp that crosses into the piece
// starts from the value its line has at the piece's first sample, one that
// goes on past the piece ends at the value it has at the piece's last: in
// between, the piece draws the host's line.
class HostBlockPieces::Queue final : public Unshared<Vst::IParamValueQueue>
{
public:
    struct Bound
    {
        bool on = false;
        Vst::ParamValue value = 0.0;
    };

    // Refers to the points first to first + count - 1 of the host's queue without copying them;
    // lead and trail are extra points that exist only here.
    void Set(Vst::IParamValueQueue& host, int32_t first, int32_t count, int32_t start, int32_t length,
             Bound lead, Bound trail)
    {
        mHost = &host;
        mFirst = first;
        mCount = count;
        mStart = start;
        mLength = length;
        mLead = lead;
        mTrail = trail;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return mHost->getParameterId(); }
    // Must agree with the order getPoint uses: the lead if there is one, then the host's points,
    // then the trail.
    int32 PLUGIN_API getPointCount() override { return mCount + (mLead.on ? 1 : 0) + (mTrail.on ? 1 : 0); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (mLead.on)
        {
            if (index == 0)
            {
                offset = 0;
                value = mLead.value;
                return kResultOk;
            }
            // With a lead, index 1 is the host's first point of the piece. After this step the
            // same numbering holds with or without a lead, so the trail lies at mCount.
            --index;
        }
        if (mTrail.on && index == mCount)
        {
            offset = mLength - 1;
            value = mTrail.value;
            return kResultOk;
        }
        if (index < 0 || index >= mCount)
            return kResultFalse;
        const tresult result = mHost->getPoint(mFirst + index, offset, value);
        offset -= mStart;
        return result;
    }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::IParamValueQueue* mHost = nullptr;
    int32_t mFirst = 0;
    int32_t mCount = 0;
    int32_t mStart = 0;
    int32_t mLength = 0;
    Bound mLead;
    Bound mTrail;
};

// The parameters that change in a piece. A host keeps each parameter's
// points in the order of their offsets.
class HostBlockPieces::Changes final : public Unshared<Vst::IParameterChanges>
{
public:
    // All queues are made here; Select only refills them, so a queue pointer handed out for one
    // piece shows other data in the next.
    Changes() : mQueues(static_cast<size_t>(kMaxQueues)) {}

    // False when the piece has more parameters than it can carry.
    bool Select(Vst::IParameterChanges& host, int32_t start, int32_t length, const HostBlockPieces& pieces,
                int32_t piece, int32_t samples)
    {
        mCount = 0;
        const int32 count = host.getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            Vst::IParamValueQueue* queue = host.getParameterData(i);
            if (queue == nullptr)
                continue;
            const int32 points = queue->getPointCount();
            // The last readable point before the piece, the first in or
            // after it, the last in it and the first after it.
            int32_t first = 0;
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            int32 lastOffset = 0;
            Vst::ParamValue lastValue = 0.0;
            bool last = false;
            for (; first < points; ++first)
            {
                // A point that can't be read is passed over; the search goes on with the one after
                // it.
                if (queue->getPoint(first, offset, value) != kResultOk)
                    continue;
                // Leaving here keeps this point in offset and value, where the lead needs it as
                // the far end of its line.
                if (pieces.PieceOf(offset, samples) >= piece)
                    break;
                last = true;
                lastOffset = offset;
                lastValue = value;
            }
            Queue::Bound lead;
            // A line needs a point on both sides of the piece's start. Before the first point or
            // after the last there is none, and no value is made up.
            if (last && first < points)
                lead = {true, ValueOnLine(lastOffset, lastValue, offset, value, start, samples)};
            int32_t end = first;
            int32 later = 0;
            Vst::ParamValue laterValue = 0.0;
            // Starts again at the same point, so a first point that already lies after the piece
            // ends the loop at once. The range is then empty, but a ramp across the whole piece
            // still gives a lead and a trail. With pieces of 1024 and a line from 0.0 at 0 to 1.0
            // at 4000, the second piece gets 0.256 at its first sample and 0.51175 at its last.
            for (; end < points; ++end)
            {
                if (queue->getPoint(end, later, laterValue) != kResultOk)
                    continue;
                if (pieces.PieceOf(later, samples) > piece)
                    break;
                last = true;
                lastOffset = later;
                lastValue = laterValue;
            }
            const int32_t pieceEnd = start + length - 1;
            Queue::Bound trail;
            // A point already on the piece's last sample sets the value there, so no trail is
            // added on top of it. The last point may also be one from before the piece, when none
            // lies inside.
            if (last && end < points && std::clamp(lastOffset, 0, samples - 1) < pieceEnd)
                trail = {true, ValueOnLine(lastOffset, lastValue, later, laterValue, pieceEnd, samples)};
            // An empty range without a lead has no trail either, since both need an earlier and a
            // later point: the parameter doesn't change here and takes no queue.
            if (end == first && !lead.on)
                continue;
            if (mCount == kMaxQueues)
                return false;
            mQueues[static_cast<size_t>(mCount++)].Set(*queue, first, end - first, start, length, lead,
                                                       trail);
        }
        return true;
    }

    int32 PLUGIN_API getParameterCount() override { return mCount; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < mCount ? &mQueues[static_cast<size_t>(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override
    {
        return nullptr;
    }

private:
    int32_t mCount = 0;
    std::vector<Queue> mQueues;
};

// A length of at least 1 keeps the division in PieceOf defined and lets the loop in ForEach
// advance.
HostBlockPieces::HostBlockPieces(int32_t pieceLength)
    : mPieceLength(std::max(pieceLength, 1)), mEvents(std::make_unique<Events>()),
      mOutputEvents(std::make_unique<OutputEvents>()), mChanges(std::make_unique<Changes>())
{
}

// Defined here, where the nested classes are complete, because unique_ptr needs the full type to
// delete its object.
HostBlockPieces::~HostBlockPieces() = default;

int32_t HostBlockPieces::PieceOf(int32_t offset, int32_t samples) const
{
    // With pieces of 1024 in a block of 2500 samples, offset 2600 is held at 2499 and goes to
    // piece 2, and -3 goes to piece 0.
    return std::clamp(offset, 0, samples - 1) / mPieceLength;
}

void HostBlockPieces::Begin(Steinberg::Vst::ProcessData& host)
{
    // Channels beyond what a piece carries are never rendered: silent.
    const auto bytes = sizeof(float) * static_cast<size_t>(host.numSamples);
    // On a bus that pieces carry, clearing starts at the first channel beyond kMaxChannels; on a
    // bus beyond kMaxBuses it starts at channel 0.
    for (int32_t bus = 0; bus < host.numOutputs && host.outputs != nullptr; ++bus)
    {
        Vst::AudioBusBuffers& buffers = host.outputs[bus];
        for (int32_t channel = bus < kMaxBuses ? kMaxChannels : 0;
             channel < buffers.numChannels && buffers.channelBuffers32 != nullptr; ++channel)
        {
            if (buffers.channelBuffers32[channel] != nullptr)
                std::memset(buffers.channelBuffers32[channel], 0, bytes);
        }
    }
    // All bits start set because AfterPiece can only clear them.
    mSilence.fill(~0ull);
}

Steinberg::Vst::ProcessData& HostBlockPieces::Piece(const Steinberg::Vst::ProcessData& host, int32_t start)
{
    const int32_t piece = start / mPieceLength;
    // Fields not replaced below keep the host's values, so a list the host left null stays null in
    // the piece.
    mPiece = host;
    // The last piece takes what remains: 2500 samples in pieces of 1024 give 1024, 1024 and 452.
    mPiece.numSamples = std::min(mPieceLength, host.numSamples - start);

    const auto offsetBuses = [start](const Vst::AudioBusBuffers* from, int32_t count,
                                     std::array<Vst::AudioBusBuffers, kMaxBuses>& to,
                                     std::array<std::array<float*, kMaxChannels>, kMaxBuses>& channels)
    {
        const int32_t buses = from != nullptr ? std::min(count, kMaxBuses) : 0;
        for (int32_t bus = 0; bus < buses; ++bus)
        {
            const Vst::AudioBusBuffers& source = from[bus];
            Vst::AudioBusBuffers& target = to[static_cast<size_t>(bus)];
            target = source;
            if (source.channelBuffers32 == nullptr)
                continue;
            target.numChannels = std::min(source.numChannels, kMaxChannels);
            auto& pointers = channels[static_cast<size_t>(bus)];
            for (int32_t channel = 0; channel < target.numChannels; ++channel)
            {
                float* samples = source.channelBuffers32[channel];
                // A null channel stays null; adding the start to it would make it look like a real
                // buffer.
                pointers[static_cast<size_t>(channel)] = samples != nullptr ? samples + start : nullptr;
            }
            target.channelBuffers32 = pointers.data();
        }
        return buses;
    };
    mPiece.numInputs = offsetBuses(host.inputs, host.numInputs, mInputs, mInputChannels);
    mPiece.inputs = host.inputs != nullptr ? mInputs.data() : nullptr;
    mPiece.numOutputs = offsetBuses(host.outputs, host.numOutputs, mOutputs, mOutputChannels);
    mPiece.outputs = host.outputs != nullptr ? mOutputs.data() : nullptr;

    if (host.inputEvents != nullptr)
    {
        // Select runs for its effect as well as its result: it fills the view that is handed over
        // next, even when it reports too many events.
        if (!mEvents->Select(*host.inputEvents, start, *this, piece, host.numSamples))
            BRENVIK_RT_LOG("process", kLogError,
                           "too many events in a piece of a long host block, some are ignored");
        mPiece.inputEvents = mEvents.get();
    }
    if (host.outputEvents != nullptr)
    {
        mOutputEvents->Set(host.outputEvents, start);
        mPiece.outputEvents = mOutputEvents.get();
    }
    if (host.inputParameterChanges != nullptr)
    {
        if (!mChanges->Select(*host.inputParameterChanges, start, mPiece.numSamples, *this, piece,
                              host.numSamples))
            BRENVIK_RT_LOG("process", kLogError,
                           "too many parameters in a piece of a long host block, some are ignored");
        mPiece.inputParameterChanges = mChanges.get();
    }

    if (host.processContext != nullptr)
    {
        // Copied afresh from the host for each piece, so the start is added once to the block's
        // own position and the shifts don't add up.
        mContext = *host.processContext;
        const double rate = mContext.sampleRate;
        mContext.projectTimeSamples += start;
        mContext.continousTimeSamples += start;
        // A tempo that is not a number moves no music time: the slot mixer
        // keeps the last tempo that was one.
        const bool tempo = std::isfinite(mContext.tempo) && mContext.tempo > 0.0;
        if (rate > 0.0)
        {
            // A start of 24000 at 48000 Hz is 0.5 s: at tempo 120 the music time moves on by one
            // quarter note, and the system time by 500000000 ns. Each moves only if the host
            // marked it valid.
            const double seconds = static_cast<double>(start) / rate;
            if ((mContext.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0 &&
                (mContext.state & Vst::ProcessContext::kTempoValid) != 0 && tempo)
                mContext.projectTimeMusic += seconds * mContext.tempo / kSecondsPerMinute;
            if ((mContext.state & Vst::ProcessContext::kSystemTimeValid) != 0)
                mContext.systemTime += static_cast<int64>(seconds * kNanosecondsPerSecond);
        }
        mPiece.processContext = &mContext;
    }
    return mPiece;
}

void HostBlockPieces::AfterPiece()
{
    // Reads the flags from the piece's own bus copies, where the renderer leaves them, so this
    // must run before the next Piece overwrites them. One piece with sound on a channel clears its
    // bit for the whole block.
    for (int32_t bus = 0; bus < mPiece.numOutputs && mPiece.outputs != nullptr; ++bus)
        mSilence[static_cast<size_t>(bus)] &= mPiece.outputs[bus].silenceFlags;
}

void HostBlockPieces::End(Steinberg::Vst::ProcessData& host)
{
    // The renderer saw only copies of the bus structures, so the gathered flags reach the host
    // through this step.
    for (int32_t bus = 0; bus < std::min(host.numOutputs, kMaxBuses) && host.outputs != nullptr; ++bus)
        host.outputs[bus].silenceFlags = mSilence[static_cast<size_t>(bus)];
}

} // namespace Brenvik::WrapperLib
