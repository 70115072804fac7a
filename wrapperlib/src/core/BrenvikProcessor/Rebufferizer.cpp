/*
 * Cuts host blocks of varying length into engine blocks of one fixed size. Process gathers audio,
 * parameter values and MIDI in engineData at position fill and calls the renderer each time a
 * block is full. Meanwhile the host is served from the engine block before it: its audio still
 * lies in the output banks and its events wait in carry, which gives a lag of one engine block.
 * When a fixed host block is a multiple of the engine block, output is handed over right after
 * rendering, without lag. Init sizes the banks and must succeed before Process can accept
 * channels.
 */
#include "wrapperlib/src/core/BrenvikProcessor/Rebufferizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessorInfoReset.h"

namespace Brenvik::WrapperLib
{

using Processor::MidiEvent;
using Processor::ParamChange;
using Processor::PortEvents;

namespace
{

// A negative count becomes the largest unsigned value, so one comparison with an upper limit
// catches it along with counts that are too big.
uint32_t Declared(int32_t count)
{
    return count < 0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(count);
}

// Linear interpolation at x between (p, pv) and (o, ov), held to the two
// values so that points out of order cannot push a value out of range.
float Interpolate(int32_t p, float pv, int32_t o, float ov, int32_t x)
{
    // Two points at the same sample would divide by zero below; the later value wins.
    if (o == p)
        return ov;
    // From 0.0 at sample 0 to 1.0 at sample 100, x = 25 gives t = 0.25 and the value 0.25.
    const float t = static_cast<float>(x - p) / static_cast<float>(o - p);
    const float value = pv + (ov - pv) * t;
    return std::clamp(value, std::min(pv, ov), std::max(pv, ov));
}

// Appends a copy of the event with a new sample offset. A full list drops the event silently, so
// callers need no check of their own.
void AppendEvent(MidiEvent* items, uint32_t& count, uint32_t capacity, const MidiEvent& event, int32_t offset)
{
    if (count >= capacity)
        return;
    items[count] = event;
    SetMidiEventOffset(items[count], offset);
    ++count;
}

// Removes the events before length from a carried list and moves the
// others to the start of the next chunk.
void DropPassedEvents(MidiEvent* items, uint32_t& count, uint32_t length)
{
    // Compacts in place: kept never runs ahead of i, so no event is overwritten before it is read.
    // With a length of 64, offsets 10, 70 and 130 become 6 and 66.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t offset = GetMidiEventOffset(items[i]);
        if (offset >= 0 && static_cast<uint32_t>(offset) < length)
            continue;
        items[kept] = items[i];
        SetMidiEventOffset(items[kept], offset - static_cast<int32_t>(length));
        ++kept;
    }
    count = kept;
}

bool Before(int32_t offset, uint32_t length)
{
    return offset < static_cast<int32_t>(length);
}

} // namespace

// Holds the channels in one run of samples, kBufferSize apart, with a table of pointers to them.
void Rebufferizer::Bank::Resize(uint32_t channels)
{
    // Must come before the pointers are set, since assigning can move the samples. For the same
    // reason Init passes the bank's addresses to the records again after each resize.
    samples.assign(static_cast<size_t>(channels) * kBufferSize, 0.0f);
    pointers.resize(channels);
    for (uint32_t channel = 0; channel < channels; ++channel)
        pointers[channel] = samples.data() + static_cast<size_t>(channel) * kBufferSize;
}

// Silences the bank but keeps its size, so the pointers held by the records stay valid.
void Rebufferizer::Bank::Clear()
{
    std::fill(samples.begin(), samples.end(), 0.0f);
}

// Starts with no channels declared and a block size of 0, with which Process renders nothing.
Rebufferizer::Rebufferizer()
{
    ResetInfo(info);
}

// Takes over the engine's declaration: checks the channel counts, sizes the banks, connects both
// records to them and resets. On a refusal it returns false before anything is changed, so an
// earlier set-up stays in force.
bool Rebufferizer::Init(const Processor::Info_V6& processorInfo, int32_t identifierOffset)
{
    const uint32_t outputs = Declared(processorInfo.mOutputNumber);
    const uint32_t inputs = Declared(processorInfo.mInputNumber);
    const uint32_t feedback = Declared(processorInfo.mAuxOutputNumber);
    const uint32_t sideInputs = Declared(processorInfo.mSideInputNumber);
    if (outputs > kMaxChannels || inputs > kMaxChannels || feedback > kMaxChannels ||
        sideInputs > kMaxChannels)
    {
        BRENVIK_LOG("process", kLogError, "The engine declares ", processorInfo.mOutputNumber, " outputs, ",
                    processorInfo.mInputNumber, " inputs, ", processorInfo.mAuxOutputNumber,
                    " feedback streams and ", processorInfo.mSideInputNumber,
                    " side-chain inputs, more than the ", kMaxChannels, " supported per kind");
        return false;
    }
    info = processorInfo;
    inputBank.Resize(inputs);
    sideBank.Resize(sideInputs);
    outputBank.Resize(outputs);
    feedbackBank.Resize(feedback);

    // Both records point at the same output banks. The renderer writes audio there through
    // engineData, and it needs no copying afterwards; carry differs only in having event lists of
    // its own.
    for (ProcessDataWithBuffers* record : {&engineData, &carry})
    {
        record->outputs = outputBank.Data();
        record->outputCount = outputs;
        record->auxOutputs = feedbackBank.Data();
        record->auxOutputCount = feedback;
    }
    engineData.inputs = inputBank.Data();
    engineData.inputCount = inputs;
    engineData.sideInputs = sideBank.Data();
    engineData.sideInputCount = sideInputs;
    // carry is never rendered into, so it has no use for inputs.
    carry.inputs = nullptr;
    carry.inputCount = 0;
    carry.sideInputs = nullptr;
    carry.sideInputCount = 0;

    const uint32_t slotMidiOutputs = Declared(info.mMidiOutputNumber);
    if (slotMidiOutputs != 0)
    {
        // The storage block has room for four slot lists; a higher or negative declaration is
        // logged and held to that number.
        const uint32_t used = std::min(slotMidiOutputs, ProcessDataWithBuffers::kSlotMidiListCount);
        for (ProcessDataWithBuffers* record : {&engineData, &carry})
        {
            if (slotMidiOutputs > ProcessDataWithBuffers::kSlotMidiListCount)
                BRENVIK_LOG("midi", kLogError, "The engine requires ", info.mMidiOutputNumber,
                            " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ",
                            ProcessDataWithBuffers::kSlotMidiListCount);
            record->midiOutPortCount = used;
            record->midiOutCount = 0;
            for (uint32_t slot = 0; slot < used; ++slot)
                record->SlotMidiList(slot).count = 0;
        }
    }
    idOffset = identifierOffset;
    // Comes last because it clears the banks at their new size.
    Reset();
    return true;
}

// Starts gathering afresh at the new size. Tempo, position and play state are zeroed here, but
// Process takes them from the host again as soon as it sees fill at 0.
void Rebufferizer::SetBlockSize(uint32_t blockSize)
{
    info.mBlockSize = static_cast<int32_t>(blockSize);
    // The engine block under way ends unplayed, and its notes with it.
    engineData.midiEventCount = 0;
    fill = 0;
    blockTempo = 0.0f;
    blockPosition = 0.0f;
    blockPlaying = 0;
}

// Declares that the host will call with one constant block size, which allows output without lag
// when the engine block divides it. A size of kBufferSize or more is refused and turns the mode
// off; turning it off is accepted with any size.
bool Rebufferizer::SetFixedHostBlockSize(uint32_t size, bool on)
{
    if (on && size >= kBufferSize)
    {
        fixedMode = false;
        return false;
    }
    fixedHostBlockSize = size;
    fixedMode = on;
    // Output without lag depends on host and engine blocks starting at the same sample, so a
    // half-gathered block is given up.
    if (on)
        fill = 0;
    return true;
}

// The delay in samples between input and output. With an engine block of 64, a fixed host block of
// 256 gives 0, while one of 100, or no fixed size, gives 64.
uint32_t Rebufferizer::GetLag() const
{
    // Held at zero before the cast, as a negative size would turn into a huge one.
    const auto blockSize = static_cast<uint32_t>(std::max<int32_t>(info.mBlockSize, 0));
    // The same bounds as in Process, which renders nothing at these sizes.
    if (blockSize == 0 || blockSize >= kBufferSize)
        return 0;
    const bool aligned = fixedMode && fixedHostBlockSize != 0 && fixedHostBlockSize % blockSize == 0;
    return aligned ? 0 : blockSize;
}

void Rebufferizer::Reset()
{
    // The banks hold the last rendered block, which would otherwise still be played to the host.
    // The input banks can stay, as they are overwritten while the next block is gathered.
    outputBank.Clear();
    feedbackBank.Clear();
    // Notes gathered for the engine block under way would sound in the next
    // one, after the reset: a note-on there would never end. Parameter
    // values gathered stay, so that the engine keeps what the plug-in shows.
    engineData.midiEventCount = 0;
    fill = 0;
    blockTempo = 0.0f;
    blockPosition = 0.0f;
    blockPlaying = 0;
}

// Guards the bank accesses of the copying methods, which index by the host's counts. The host may
// bring fewer inputs or outputs than declared, but feedback streams must match exactly.
bool Rebufferizer::CheckChannels(const ProcessDataWithBuffers& host)
{
    // Each mismatch is printed once; the slot stays silent while it lasts.
    auto report =
        [this](uint64_t kind, uint32_t got, uint32_t declared, const char* what, const char* relation)
    {
        // Packs the mismatch into one number: kind in the top two bits, the host's count from bit
        // 31, the declared count below. Kinds start at 1, so for counts below 2^31 a key is never
        // 0, the value that stands for no mismatch.
        const uint64_t key = (kind << 62) | (static_cast<uint64_t>(got) << 31) | declared;
        if (key != reportedMismatch)
        {
            reportedMismatch = key;
            std::cout << what << " (" << got << ") " << relation << " rebufferizer init (" << declared << ")"
                      << std::endl;
        }
        return false;
    };
    const uint32_t inputs = Declared(info.mInputNumber);
    const uint32_t outputs = Declared(info.mOutputNumber);
    const uint32_t feedback = Declared(info.mAuxOutputNumber);
    if (host.inputCount > inputs)
        return report(1, host.inputCount, inputs, "Data input", "bigger than");
    if (host.outputCount > outputs)
        return report(2, host.outputCount, outputs, "Data output", "bigger than");
    if (host.auxOutputCount != feedback)
        return report(3, host.auxOutputCount, feedback, "Data feedback", "not equal to");
    // Forgets the last mismatch once the counts fit, so that the same one is printed again if it
    // returns.
    reportedMismatch = 0;
    return true;
}

// Gives both records the host's channel counts and transport for this call. Process later replaces
// tempo, position and play state in engineData with those from the start of the engine block.
void Rebufferizer::PrepareRecords(const ProcessDataWithBuffers& host, uint32_t sideInputs,
                                  uint32_t slotMidiOutputs)
{
    const int32_t version = info.mVersion;
    const uint32_t blockSize = static_cast<uint32_t>(info.mBlockSize);
    for (ProcessDataWithBuffers* record : {&engineData, &carry})
    {
        // Engines below version 3 get these values through the header only.
        if (version >= 3)
        {
            record->processState = host.processState;
            record->sampleRate = host.sampleRate;
            record->tempo = host.tempo;
            record->playing = host.playing;
            record->position = host.position;
        }
        record->Header() = host.Header();
        record->inputCount = host.inputCount;
        record->outputCount = host.outputCount;
        record->auxOutputCount = host.auxOutputCount;
        record->sideInputCount = sideInputs;
        record->midiOutPortCount = slotMidiOutputs;
        // The renderer is always given whole engine blocks, whatever length the host calls with.
        record->frameCount = blockSize;
    }
}

// Walks through the host block in chunks that end where an engine block fills up or the host block
// ends. With an engine block of 64 and host blocks of 100, the first call takes 64 and 36, the
// second 28, 64 and 8. Returns false only when the channel counts do not fit.
bool Rebufferizer::Process(ProcessDataWithBuffers& host, BlockRenderer renderer, void* rendererContext)
{
    if (!CheckChannels(host))
        return false;
    const uint32_t blockSize = static_cast<uint32_t>(info.mBlockSize);
    // No engine block size yet (set-up not done): nothing can be rendered.
    if (blockSize == 0 || blockSize >= kBufferSize)
        return true;
    const uint32_t hostSamples = host.frameCount;
    // The fixed mode alone is not enough: a call of another length than the announced one goes
    // through the lagging path.
    const bool aligned = fixedMode && hostSamples == fixedHostBlockSize && hostSamples % blockSize == 0;
    // The values at its start join the engine block under way, which
    // applies them from its own start: they are heard a lag after it.
    newValuesDelay = aligned ? 0 : blockSize - fill;

    const int32_t version = info.mVersion;
    // Limited by both sides: the side bank has only the declared channels, and the host's pointer
    // table only its own.
    const uint32_t sideInputs =
        version >= 4 ? std::min(Declared(info.mSideInputNumber), host.sideInputCount) : 0;
    const uint32_t slotMidiOutputs =
        version >= 6 ? std::min(host.midiOutPortCount, ProcessDataWithBuffers::kSlotMidiListCount) : 0;
    PrepareRecords(host, sideInputs, slotMidiOutputs);

    float tempo = host.Header().tempo;
    uint8_t playing = host.Header().playing;
    float startPosition = 0.0f;
    float rate = 0.0f;
    if (version >= 3)
    {
        tempo = host.tempo;
        playing = host.playing;
        startPosition = host.position;
        // Beats per sample: 120 BPM at 44100 Hz gives 120 / 2646000, about 0.0000454. A rate of
        // zero or less gives 0 instead of a division by zero.
        rate = host.sampleRate > 0.0f ? tempo / (host.sampleRate * 60.0f) : 0.0f;
    }

    blocksThisCall = 0;
    uint32_t pos = 0;
    uint32_t remaining = hostSamples;
    while (remaining > 0)
    {
        // A new engine block begins, and it keeps the transport of its first sample even if later
        // host calls complete it. The position is moved on by the part of the host block already
        // used; a stopped transport counts as 0.
        if (fill == 0)
        {
            blockTempo = tempo;
            blockPosition = playing != 0 ? startPosition + static_cast<float>(pos) * rate : 0.0f;
            blockPlaying = playing;
        }
        const uint32_t free = blockSize - fill;
        // When the rest of the host block exactly fills the engine block, this is false and the
        // block is rendered at once, so fill stays below blockSize between chunks.
        const bool partial = remaining < free;
        const uint32_t length = partial ? remaining : free;
        const Chunk chunk{&host, pos, length, fill};

        // Inputs, parameters and MIDI are all placed at fill, so these three steps must run before
        // it changes.
        CopyInputs(host, pos, length, sideInputs);
        // The host's values and events reach the engine block they fall in.
        SampleParameters(chunk);
        RetimeMidi(host, pos, length);

        if (partial)
        {
            // Not enough for a block yet: the host gets the same stretch of the previous engine
            // block.
            CopyOutput(carry, host, pos, length, true);
            fill += length;
            pos += length;
            remaining = 0;
        }
        else
        {
            // Must come before the renderer, which overwrites the banks with the new block. In the
            // aligned case the new output is copied instead, after rendering.
            if (!aligned)
                CopyOutput(carry, host, pos, free, true);
            // PrepareRecords wrote the values of this host call; a block begun in an earlier call
            // needs those of its own start.
            if (version >= 3)
            {
                engineData.tempo = blockTempo;
                engineData.playing = blockPlaying;
                engineData.position = blockPosition;
            }
            engineData.Header().tempo = blockTempo;
            engineData.Header().playing = blockPlaying;
            // Where the transport would stand had it run on since the block began. Only the start
            // of a host call brings a new position, hence pos == 0, and the tolerance absorbs
            // float rounding. A block begun at 1.0 with fill at 32 expects about 1.0015; if the
            // host says 5.0, refOffset becomes 32 and refPosition 5.0.
            const float expected = blockPosition + static_cast<float>(fill) * rate;
            if (playing != 0 && fill > 0 && pos == 0 && std::fabs(expected - startPosition) >= 0.00001f)
            {
                // The host's transport jumped inside this engine block.
                engineData.refOffset = static_cast<int32_t>(fill);
                engineData.refPosition = startPosition;
            }
            else
            {
                // Without a jump the reference is simply the start of the engine block.
                engineData.refOffset = 0;
                engineData.refPosition = blockPosition;
            }

            renderer(rendererContext, engineData);
            ++blocksThisCall;
            // The engine has consumed these lists; left standing, the same values and notes would
            // act again in the next block.
            engineData.paramChangeCount = 0;
            engineData.midiEventCount = 0;
            if (aligned)
            {
                // Reads the banks at fill, so fill may be set back to 0 only after this.
                CopyOutput(engineData, host, pos, free, false);
                ClearEngineOutputEvents();
            }
            else
            {
                // The audio stays in the shared banks for the coming chunks; only the events have
                // to be put aside.
                CarryEvents();
            }
            fill = 0;
            pos += free;
            remaining -= free;
        }
    }
    return true;
}

// Copies one chunk of the host's audio to position fill in the input banks. A missing channel is
// written as silence, since the bank still holds samples of an earlier block.
void Rebufferizer::CopyInputs(const ProcessDataWithBuffers& host, uint32_t pos, uint32_t length,
                              uint32_t sideInputs)
{
    const size_t bytes = length * sizeof(float);
    for (uint32_t channel = 0; channel < host.inputCount; ++channel)
    {
        float* target = inputBank.pointers[channel] + fill;
        if (host.inputs != nullptr && host.inputs[channel] != nullptr)
            std::memcpy(target, host.inputs[channel] + pos, bytes);
        else
            std::memset(target, 0, bytes);
    }
    for (uint32_t channel = 0; channel < sideInputs; ++channel)
    {
        float* target = sideBank.pointers[channel] + fill;
        if (host.sideInputs != nullptr && host.sideInputs[channel] != nullptr)
            std::memcpy(target, host.sideInputs[channel] + pos, bytes);
        else
            std::memset(target, 0, bytes);
    }
}

// Moves the host's MIDI events of this chunk into the engine block, counting offsets from the
// start of that block. With fill at 36 and pos at 0, an event at host sample 10 lands at 46.
void Rebufferizer::RetimeMidi(const ProcessDataWithBuffers& host, uint32_t pos, uint32_t length)
{
    if (host.midiEvents == nullptr || engineData.midiEvents == nullptr)
        return;
    const uint32_t capacity = ProcessDataWithBuffers::kMidiCapacity;
    const uint32_t examined =
        std::min(capacity - std::min(engineData.midiEventCount, capacity), host.midiEventCount);
    // Signed 64-bit bounds let signed offsets be compared with unsigned positions without
    // wrapping.
    const int64_t start = pos;
    const int64_t end = static_cast<int64_t>(pos) + length;
    // Only the last chunk takes the late events, so they are not added once per chunk.
    const bool reachesEnd = end == static_cast<int64_t>(host.frameCount);
    for (uint32_t i = 0; i < examined; ++i)
    {
        const MidiEvent& event = host.midiEvents[i];
        const int64_t offset = GetMidiEventOffset(event);
        // The end is excluded, so an event on the border between two chunks goes to the later one
        // only.
        if (offset >= start && offset < end)
            AppendEvent(engineData.midiEvents, engineData.midiEventCount, capacity, event,
                        static_cast<int32_t>(fill + (offset - start)));
        else if (reachesEnd && offset >= static_cast<int64_t>(host.frameCount))
            // Late events play at the block's last sample rather than not at all.
            AppendEvent(engineData.midiEvents, engineData.midiEventCount, capacity, event,
                        static_cast<int32_t>(fill + host.frameCount - 1 - pos));
    }
}

// Hands one chunk of output to the host. Audio comes from the shared banks at fill whichever
// record is the source; the source decides only whose events are sent. The host's event lists are
// appended to, not replaced, because one call can deliver several chunks.
void Rebufferizer::CopyOutput(ProcessDataWithBuffers& source, ProcessDataWithBuffers& host, uint32_t pos,
                              uint32_t length, bool fromCarry)
{
    const size_t bytes = length * sizeof(float);
    for (uint32_t channel = 0; channel < host.outputCount; ++channel)
    {
        // A channel for which the host gave no buffer is skipped.
        if (host.outputs != nullptr && host.outputs[channel] != nullptr)
            std::memcpy(host.outputs[channel] + pos, outputBank.pointers[channel] + fill, bytes);
    }
    for (uint32_t stream = 0; stream < host.auxOutputCount; ++stream)
    {
        if (host.auxOutputs != nullptr && host.auxOutputs[stream] != nullptr)
            std::memcpy(host.auxOutputs[stream] + pos, feedbackBank.pointers[stream] + fill, bytes);
    }

    // Source offsets count from the first sample of this chunk and host offsets from the start of
    // the host block: with pos at 28, an event at 5 goes out at 33.
    const int32_t shift = static_cast<int32_t>(pos);
    const uint32_t midiCapacity = ProcessDataWithBuffers::kMidiCapacity;
    if (host.midiOut != nullptr && source.midiOut != nullptr)
    {
        for (uint32_t i = 0; i < source.midiOutCount; ++i)
        {
            const int32_t offset = GetMidiEventOffset(source.midiOut[i]);
            if (Before(offset, length))
                AppendEvent(host.midiOut, host.midiOutCount, midiCapacity, source.midiOut[i], offset + shift);
        }
    }
    const uint32_t hostSlots = std::min(host.midiOutPortCount, ProcessDataWithBuffers::kSlotMidiListCount);
    for (uint32_t slot = 0; slot < hostSlots && host.midiOutPorts != nullptr; ++slot)
    {
        // The host asks for more slots than the source has; its other slots are still served.
        if (slot >= source.midiOutPortCount || source.midiOutPorts == nullptr)
        {
            BRENVIK_RT_LOG("midi", kLogError, "Trying to access a midi output buffer for an unknown slot");
            continue;
        }
        const PortEvents& from = source.SlotMidiList(slot);
        PortEvents& to = host.SlotMidiList(slot);
        for (uint32_t i = 0; i < from.count && from.events != nullptr && to.events != nullptr; ++i)
        {
            const int32_t offset = GetMidiEventOffset(from.events[i]);
            if (Before(offset, length))
                AppendEvent(to.events, to.count, midiCapacity, from.events[i], offset + shift);
        }
    }
    if (host.outParamChanges != nullptr && source.outParamChanges != nullptr)
    {
        for (uint32_t i = 0; i < source.outParamChangeCount; ++i)
        {
            const ParamChange& change = source.outParamChanges[i];
            if (Before(change.sampleOffset, length) &&
                host.outParamChangeCount < ProcessDataWithBuffers::kParamOutCapacity)
            {
                ParamChange& copy = host.outParamChanges[host.outParamChangeCount++];
                copy = change;
                copy.sampleOffset += shift;
            }
        }
    }
    // The engine's own lists are emptied by the caller, so only carry needs the clean-up below.
    if (!fromCarry)
        return;

    // Whatever lay before this chunk has been handed over (or had no room).
    if (source.midiOut != nullptr)
        DropPassedEvents(source.midiOut, source.midiOutCount, length);
    // After each chunk the carried offsets are counted from the next chunk, which is what lets the
    // copying above compare them with length alone.
    for (uint32_t slot = 0; slot < source.midiOutPortCount; ++slot)
    {
        PortEvents& list = source.SlotMidiList(slot);
        DropPassedEvents(list.events, list.count, length);
    }
    // The same compaction for parameter changes: after a chunk of 36 samples, a change at 10 is
    // gone and one at 50 stands at 14.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < source.outParamChangeCount; ++i)
    {
        ParamChange change = source.outParamChanges[i];
        if (change.sampleOffset >= 0 && Before(change.sampleOffset, length))
            continue;
        change.sampleOffset -= static_cast<int32_t>(length);
        source.outParamChanges[kept++] = change;
    }
    source.outParamChangeCount = kept;
}

// Puts the events of the block just rendered into carry, from where CopyOutput sends them during
// the next engine block. Their offsets stay as they are, because the next chunk starts at the
// first sample of that block.
void Rebufferizer::CarryEvents()
{
    const uint32_t midiCapacity = ProcessDataWithBuffers::kMidiCapacity;
    if (engineData.midiOut != nullptr)
    {
        for (uint32_t i = 0; i < engineData.midiOutCount; ++i)
            AppendEvent(carry.midiOut, carry.midiOutCount, midiCapacity, engineData.midiOut[i],
                        GetMidiEventOffset(engineData.midiOut[i]));
    }
    const uint32_t slots = std::min(engineData.midiOutPortCount, carry.midiOutPortCount);
    for (uint32_t slot = 0; slot < slots && engineData.midiOutPorts != nullptr; ++slot)
    {
        const PortEvents& from = engineData.SlotMidiList(slot);
        PortEvents& to = carry.SlotMidiList(slot);
        for (uint32_t i = 0; i < from.count && from.events != nullptr; ++i)
            AppendEvent(to.events, to.count, midiCapacity, from.events[i],
                        GetMidiEventOffset(from.events[i]));
    }
    // The engine wrote this count itself, so it is held to the capacity before it sets the length
    // of the copy.
    const uint32_t changes =
        engineData.outParamChanges != nullptr
            ? std::min(engineData.outParamChangeCount, ProcessDataWithBuffers::kParamOutCapacity)
            : 0;
    std::copy_n(engineData.outParamChanges, changes, carry.outParamChanges);
    // Parameter changes replace the carried list, while MIDI events are added to theirs.
    // CopyOutput has already served the carried changes up to the end of the previous block.
    carry.outParamChangeCount = changes;
    ClearEngineOutputEvents();
}

// Used after both ways of handing over, directly to the host or through carry; without it the next
// hand-over would send the same events again.
void Rebufferizer::ClearEngineOutputEvents()
{
    // Taken over: the engine's next block starts from empty lists.
    engineData.midiOutCount = 0;
    for (uint32_t slot = 0; slot < engineData.midiOutPortCount; ++slot)
        engineData.SlotMidiList(slot).count = 0;
}

// Calls visit once for each run of neighbouring changes with the same id. Nothing is sorted or
// merged: ids 5, 5, 7, 5 give three groups, of 2, 1 and 1 changes. The groups point into the
// host's list and hold no copies.
template <typename Visit> void Rebufferizer::ForEachGroup(const ProcessDataWithBuffers& host, Visit&& visit)
{
    if (host.paramChanges == nullptr)
        return;
    const uint32_t count = std::min(host.paramChangeCount, ProcessDataWithBuffers::kParamCapacity);
    const ParamChange* items = host.paramChanges;
    uint32_t first = 0;
    while (first < count)
    {
        uint32_t end = first + 1;
        while (end < count && items[end].id == items[first].id)
            ++end;
        visit(Group{items[first].id, items + first, end - first});
        first = end;
    }
}

// Goes through the host's whole list for each chunk; SampleGroup picks out what falls in it.
void Rebufferizer::SampleParameters(const Chunk& chunk)
{
    ForEachGroup(*chunk.host, [this, &chunk](const Group& group) { SampleGroup(chunk, group); });
}

// Queues a value at the place where the current chunk starts in the engine block, so fill must not
// have moved on yet. A full list drops the value.
void Rebufferizer::Send(int32_t identifier, float value)
{
    if (engineData.paramChangeCount < ProcessDataWithBuffers::kParamCapacity)
        engineData.paramChanges[engineData.paramChangeCount++] =
            ParamChange{identifier, static_cast<int32_t>(fill), value};
}

// Sends the engine what one parameter does during this chunk: the points inside it or, if there
// are none and an engine block starts here, a value on the line between the points around it. The
// points are expected in ascending order of offset. After the last point nothing is sent, so the
// engine keeps that value.
void Rebufferizer::SampleGroup(const Chunk& chunk, const Group& group)
{
    const auto begin = static_cast<int32_t>(chunk.pos);
    const auto end = static_cast<int32_t>(chunk.pos + chunk.length);
    const auto last = static_cast<int32_t>(chunk.host->frameCount) - 1;
    // Points outside the host block are pulled to its first or last sample, so none is lost.
    // Process makes chunks only while samples remain, so last is at least 0 here.
    const auto at = [last](const ParamChange& point) { return std::clamp(point.sampleOffset, 0, last); };
    const ParamChange* before = nullptr;
    bool sent = false;
    for (uint32_t i = 0; i < group.count; ++i)
    {
        const ParamChange& point = group.points[i];
        if (at(point) < begin)
        {
            // Ends up as the nearest point before the chunk, the left end of the line.
            before = &point;
            continue;
        }
        // With points of 0.0 at sample 0 and 1.0 at sample 200, a chunk from 64 to 128 that starts
        // an engine block holds neither and sends 0.32. A point sent from within the chunk rules
        // this out, as the older line value would then overwrite it.
        if (at(point) >= end)
        {
            // Between two of the host's points the value follows the line
            // they draw, taken where an engine block starts. Before the
            // first point of a host block it holds: the host told nothing
            // of a ramp towards it.
            if (!sent && before != nullptr && chunk.fill == 0)
                Send(group.identifier,
                     Interpolate(at(*before), before->value, at(point), point.value, begin));
            // Later points lie beyond the chunk as well and are met again by the chunks that
            // follow.
            return;
        }
        // Every value the chunk holds reaches its engine block, in order: a
        // switch the host pulses on and off at one sample acts.
        Send(group.identifier, point.value);
        sent = true;
    }
}

} // namespace Brenvik::WrapperLib
