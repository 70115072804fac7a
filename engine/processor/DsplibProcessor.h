/*
 * Passes host calls on to a module tree held by value and brings back its audio, parameter
 * changes, packets and MIDI. Ids below the product's count belong to the tree; the two after them
 * form a tooltip exchange, where a write to the first formats a text that the next packet query
 * hands out. Pushed MIDI collects in one queue, which Process reads but only BeginBlock empties,
 * so BeginBlock belongs between two blocks. SetSampleRate fixes the largest piece the tree renders
 * at once, and until it has run Process only clears the buffers.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/NameBuffer.h"
#include "engine/framework/ProcessContext.h"
#include "processorsdk/IProcessor.h"

namespace Brenvik::Processor
{

// Adapts a product processor (the root of a module tree) to the host's
// versioned processor interface. The host calls it from one thread at a
// time; everything per block runs on its audio thread without allocating,
// locking or logging. Created in 16-byte aligned storage by the factory and
// released through the deleting destructor.
template <typename Product, bool Flag> class alignas(16) DsplibProcessor final : public IProcessor_V9
{
public:
    // The adapter's own ids follow the tree's: a product with 2490 parameters gets 2490 for the
    // request, 2491 for the text and a total of 2492.
    static constexpr uint32_t kToolTipUpdateId = Product::kParameterCount;
    static constexpr uint32_t kToolTipTextId = kToolTipUpdateId + 1;
    static constexpr uint32_t kParameterCount = kToolTipTextId + 1;
    static constexpr uint32_t kNameSize = 256;
    static constexpr uint32_t kToolTipTextSize = 256;
    static constexpr uint32_t kMidiCapacity = EventList::kCapacity;
    // Has to agree with the alignas of the class, since Create asks for storage by this constant.
    static constexpr size_t kAlignment = 16;
    // Buffers per kind that a block longer than the prepared size may carry.
    static constexpr uint32_t kMaxChunkedBuffers = 8;

    // The product is built before this body runs, so the info pointer is not yet set while the
    // tree is constructed.
    DsplibProcessor() : infoRecord(std::make_unique<Info_V6>())
    {
        info = infoRecord.get();
        if constexpr (requires { Product::kFeedbackStreamCount; })
            infoRecord->mAuxOutputNumber = static_cast<int32_t>(Product::kFeedbackStreamCount);
        // Sized once here so that Process never grows it. A negative count is raised to 0 first,
        // as the cast would turn it into a huge size.
        ports.resize(static_cast<size_t>(std::max(info->mMidiOutputNumber, 0)));
    }

    ~DsplibProcessor() override = default;

    // Pairs with the aligned allocation of the factory.
    static void operator delete(void* storage) { std::free(storage); }

    // Builds a processor in aligned storage. Nothing leaves this function as
    // an exception: a failure releases what was built and returns null.
    static IProcessor* Create() noexcept
    {
        void* storage = nullptr;
        if (posix_memalign(&storage, kAlignment, sizeof(DsplibProcessor)) != 0)
            return nullptr;
        try
        {
            // When the constructor throws, the language destroys the members already built and
            // placement new releases no memory, so the handler has just the raw storage to free.
            return ::new (storage) DsplibProcessor();
        }
        catch (...)
        {
            std::free(storage);
            return nullptr;
        }
    }

    bool SetSampleRate(const float& sampleRate) override
    {
        sampleRateSet = true;
        const float rate = ClampRate(sampleRate);
        // The size is computed from the clamped rate and stored along with the call to the
        // product, so RenderInChunks never hands over a piece longer than the tree was prepared
        // for.
        blockSize = GetControlBlockSize(rate);
        product.SetSampleRate(rate, blockSize);
        return true;
    }

    bool Reset() override
    {
        // The adapter's own state stays as it is: queued MIDI, the last tempo and a pending
        // tooltip survive a reset.
        product.ResetState();
        return true;
    }

    bool GetParameter(uint32_t id, float* value) override
    {
        // Reading the request id succeeds and leaves the caller's value as it was.
        if (id == kToolTipUpdateId)
            return true;
        if (id < kToolTipUpdateId)
            *value = product.GetParameter(id);
        return *value != -1.0f;
    }

    // Audio thread.
    bool SetParameter(uint32_t id, float value) override
    {
        if (id < kToolTipUpdateId)
        {
            // Normalized values only: a NaN is dropped and anything else is
            // held to 0..1 before the tree converts it to steps or counts.
            if (std::isnan(value))
                return false;
            // The NaN test has to come first because clamp returns a NaN unchanged, both of its
            // comparisons being false. A 7 arrives as 1, which puts a four-step parameter on step
            // 3.
            product.SetParameter(id, std::clamp(value, 0.0f, 1.0f));
            return true;
        }
        if (id != kToolTipUpdateId)
            return false;
        // The value names the parameter whose tooltip the host wants.
        if (!(value < static_cast<float>(kParameterCount)))
            return true;
        // The negated comparison above also holds for a NaN, so a NaN and any value from
        // kParameterCount up are accepted without producing a packet.
        tooltipPending = true;
        // 36.9 asks for parameter 36, and -0.9 becomes -0, which still passes as parameter 0. From
        // -1 down the text is empty; the sign is tested before the cast because converting such a
        // float to unsigned is undefined.
        const float requested = std::trunc(value);
        if (requested >= 0.0f)
            product.ParameterText(static_cast<uint32_t>(requested), tooltipText, kToolTipTextSize);
        else
            tooltipText[0] = '\0';
        return true;
    }

    bool GetParameterString(uint32_t id, char* buffer, uint32_t* size) override
    {
        if (id >= kToolTipUpdateId)
            return id == kToolTipTextId;
        const auto [length, data] = product.ParameterStringData(id);
        // size brings the buffer's capacity in and takes the string's length out. When the string
        // does not fit nothing is copied, but the caller still learns the length it needs; 0 means
        // there is no string.
        if (length >= 1 && length <= *size && data != nullptr)
        {
            std::memcpy(buffer, data, length);
            *size = length;
            return true;
        }
        *size = length;
        return false;
    }

    bool SetParameterString(uint32_t id, const void*, uint32_t*) override { return id == kToolTipTextId; }

    bool GetParameterDescription(uint32_t index, ParamDescription* description) override
    {
        if (index >= kParameterCount)
            return false;
        if (index == kToolTipUpdateId)
        {
            CopyName(description, "ToolTipUpdate");
            return true;
        }
        if (index == kToolTipTextId)
        {
            CopyName(description, "ToolTipText");
            description->isNumeric = 0;
            description->textSize = kToolTipTextSize;
            return true;
        }
        description->name[0] = '\0';
        dsp::NameBuffer name{kNameSize, description->name, 0, 1};
        product.GetParameterName(index, name);
        if (name.length == 0)
            return false;
        // required counts the terminator: 255 characters just fit, while 300 need 301 and are
        // refused. By then the shortened name is already in the description, which is where the
        // log message takes it from.
        if (name.required > kNameSize)
        {
            if (handler != nullptr)
            {
                const std::string message = "Param name too long: (" + std::to_string(name.required) +
                                            " chars instead of " + std::to_string(kNameSize) +
                                            ") : " + std::string(description->name, name.length);
                handler->Log(message.c_str(), IProcessorHandler::kLogError);
            }
            return false;
        }
        // A string length other than 0 is what makes a tree parameter a text parameter; the rest
        // keep the numeric defaults of the caller's record.
        const uint32_t textLength = product.ParameterStringData(index).first;
        if (textLength != 0)
        {
            description->isNumeric = 0;
            description->textSize = textLength;
        }
        return true;
    }

    bool GetParameterInfo(uint32_t index, uint32_t* id, ParamDescription* description) override
    {
        if (index > kToolTipTextId)
            return false;
        *id = index;
        return GetParameterDescription(index, description);
    }

    uint32_t GetParameterCount() override { return kParameterCount; }

    // Audio thread.
    bool PushMidiEvent(const MidiEvent* event) override
    {
        // Once the queue is full, further events are left out of it until BeginBlock, yet the call
        // still reports success.
        if (midiInput.count < kMidiCapacity)
        {
            EventEntry& entry = midiInput.entries[midiInput.count++];
            entry.type = EventEntry::kMidiType;
            entry.sampleOffset = 0;
            std::memcpy(entry.message, event->data, sizeof(entry.message));
        }
        // The pressed key's voice takes it at once, queued or not.
        if ((event->data[0] & 0xF0) == 0xA0)
            product.PolyPressure(event->data[1] & 0x7F, event->data[2] & 0x7F);
        // The status mask above drops the channel, so 0xA3 is key pressure just like 0xA0.
        return true;
    }

    // Audio thread.
    bool BeginBlock() override
    {
        // Both lists are appended to, so without this a second Process would play the same input
        // again and send the earlier output once more.
        midiInput.count = 0;
        midiOutput.count = 0;
        for (PortStorage& port : ports)
            port.events.count = 0;
        return true;
    }

    // Audio thread.
    bool GetOutputParameterChanges(ParamChange** list, int32_t* count) override
    {
        uint64_t drained = 0;
        *list = product.outputParams.Drain(drained);
        *count = static_cast<int32_t>(drained);
        return drained > 0;
    }

    // Audio thread. A pending tooltip goes first; queued packets wait for
    // the next call.
    bool GetOutputPackets(OutputPacket** list, int32_t* count) override
    {
        // Requests made before the host asks collapse into one packet carrying the last text,
        // because there is one buffer and one flag.
        if (tooltipPending)
        {
            tooltipPacket.id = static_cast<int32_t>(kToolTipTextId);
            tooltipPacket.size = kToolTipTextSize;
            // The packet points at the member buffer instead of holding a copy, so its text lasts
            // only until the next tooltip request overwrites it.
            tooltipPacket.data = tooltipText;
            *list = &tooltipPacket;
            *count = 1;
            tooltipPending = false;
            return true;
        }
        uint64_t drained = 0;
        *list = product.outputPackets.Drain(drained);
        *count = static_cast<int32_t>(drained);
        return drained > 0;
    }

    // Outgoing MIDI leaves through the midiOut fields that Process fills.
    bool GetOutputEvents(MidiEvent**, int32_t*) override { return false; }

    uint32_t GetControlBlockSize(float sampleRate) override
    {
        // About one millisecond, in whole groups of four samples.
        const float rate = ClampRate(sampleRate);
        // 44100 gives 11.0 groups and 44 samples; 48000 gives 11.97, rounded to 12, and 48
        // samples.
        const long groups = std::lround(rate * 0.00024943310f);
        const long samples = 4 * groups;
        // The floor of 4 keeps the size above 0, a step with which the loop in RenderInChunks
        // would never advance.
        return samples < 5 ? 4u : static_cast<uint32_t>(samples);
    }

    int32_t ProcessV6(BrenvikProcessData*) override { return 0; }

    // Audio thread.
    bool Process(BrenvikProcessData* data) override
    {
        const uint32_t frames = data->frameCount;
        // Cleared before any early return, so a block that is not rendered is silent and a product
        // may add into its outputs.
        ClearBuffers(data->outputs, data->outputCount, frames);
        ClearBuffers(data->auxOutputs, data->auxOutputCount, frames);
        // Leaves before the MIDI output fields are written, so they keep what the host put there.
        if (!sampleRateSet)
            return true;

        dsp::ProcessContext context;
        context.inputs = data->inputs;
        context.sideInputs = data->sideInputs;
        context.outputs = data->outputs;
        context.auxOutputs = data->auxOutputs;
        context.midiInput = &midiInput;
        context.midiOutput = &midiOutput;
        context.inputCount = data->inputCount;
        context.sideInputCount = data->sideInputCount;
        context.outputCount = data->outputCount;
        context.auxOutputCount = data->auxOutputCount;
        // A tempo that is no number, or not above 0, would break every synced
        // time from this block on: the last one that was plays on.
        if (std::isfinite(data->tempo) && data->tempo > 0.0f)
            lastTempo = data->tempo;
        // Until the host sends a usable tempo this is the initial 120.
        context.tempo = lastTempo;
        context.position = data->position;
        context.playing = data->playing;
        context.stateIsOne = data->processState == 1 ? 1 : 0;
        context.refOffset = data->refOffset;
        context.refPosition = data->refPosition;
        RenderInChunks(context, frames);

        // Converted after the last piece, because the pieces of a long block all append to the
        // same list.
        data->midiOutCount = ConvertEvents(midiOutput, midiOutRecords);
        data->midiOut = midiOutRecords;
        // The smaller of the two counts keeps the loop inside both the host's port table and the
        // ports built from the info record.
        const uint32_t portCount =
            std::min<uint32_t>(data->midiOutPortCount, static_cast<uint32_t>(ports.size()));
        for (uint32_t p = 0; p < portCount; ++p)
        {
            PortStorage& port = ports[p];
            data->midiOutPorts[p]->count = ConvertEvents(port.events, port.buffer);
            data->midiOutPorts[p]->events = port.buffer;
        }
        return true;
    }

    Product& GetProduct() { return product; }
    uint32_t GetPreparedBlockSize() const { return blockSize; }

private:
    // The host is given a pointer to buffer, so the converted records must live on after Process
    // returns.
    struct PortStorage
    {
        EventList events;
        MidiEvent buffer[kMidiCapacity];
    };

    float ClampRate(float rate) const
    {
        // A NaN needs its own test: it is not below the minimum, and std::min would return it.
        // Infinity ends at the maximum.
        if (std::isnan(rate) || rate < info->mMinSampleRate)
            return info->mMinSampleRate;
        return std::min(rate, info->mMaxSampleRate);
    }

    static void CopyName(ParamDescription* description, const char* text)
    {
        std::strncpy(description->name, text, sizeof(description->name) - 1);
        // strncpy writes no terminator when the text fills the space it is given.
        description->name[sizeof(description->name) - 1] = '\0';
    }

    static void ClearBuffers(float** buffers, uint32_t count, uint32_t frames)
    {
        if (buffers == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (buffers[i] != nullptr)
                std::fill(buffers[i], buffers[i] + frames, 0.0f);
        }
    }

    // The product's buffers hold one prepared block, so a longer host block
    // is rendered in pieces of at most that size; the block's MIDI input is
    // seen by the first piece only.
    void RenderInChunks(dsp::ProcessContext& context, uint32_t frames)
    {
        if (frames <= blockSize)
        {
            context.frameCount = frames;
            RenderOneBlock(context);
            return;
        }
        // The pointer tables hold kMaxChunkedBuffers entries, so a long block with more buffers is
        // left silent rather than written past their end.
        if (context.outputCount > kMaxChunkedBuffers || context.inputCount > kMaxChunkedBuffers ||
            context.auxOutputCount > kMaxChunkedBuffers || context.sideInputCount > kMaxChunkedBuffers)
            return;
        // The loop overwrites the context's pointers, so each offset is taken from this copy;
        // otherwise offsets would add up from piece to piece.
        const dsp::ProcessContext whole = context;
        for (uint32_t done = 0; done < frames; done += blockSize)
        {
            context.frameCount = std::min(blockSize, frames - done);
            context.outputs = Offset(chunkOutputs, whole.outputs, whole.outputCount, done);
            context.inputs = Offset(chunkInputs, whole.inputs, whole.inputCount, done);
            context.auxOutputs = Offset(chunkAuxOutputs, whole.auxOutputs, whole.auxOutputCount, done);
            context.sideInputs = Offset(chunkSideInputs, whole.sideInputs, whole.sideInputCount, done);
            // Handing the events to a later piece as well would start their notes again.
            context.midiInput = done == 0 ? whole.midiInput : &noEvents;
            RenderOneBlock(context);
        }
    }

    static float** Offset(float** target, float** buffers, uint32_t count, uint32_t offset)
    {
        if (buffers == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            target[i] = buffers[i] != nullptr ? buffers[i] + offset : nullptr;
        return target;
    }

    void RenderOneBlock(const dsp::ProcessContext& context)
    {
        // A refused block, or one with more channels than the product takes, keeps its cleared
        // outputs.
        if (product.PrepareProcess(context) && context.inputCount <= product.inputCount &&
            context.outputCount <= product.outputCount)
        {
            product.Process(context);
            // Cleared only after a rendered block, so changes made before a refused one are still
            // marked when the next block runs.
            product.dirty = false;
            product.MarkParametersChanged(false);
        }
    }

    static uint32_t ConvertEvents(const EventList& list, MidiEvent* records)
    {
        uint32_t converted = 0;
        // The product raises count itself, so it is held to the array's size before entries are
        // read.
        const uint32_t count = std::min(list.count, kMidiCapacity);
        for (uint32_t i = 0; i < count && converted < kMidiCapacity; ++i)
        {
            const EventEntry& entry = list.entries[i];
            if (entry.type != EventEntry::kMidiType)
                continue;
            MidiEvent& record = records[converted++];
            // Starts from the defaults so that nothing from an earlier block stays in the fields
            // the message does not cover.
            record = MidiEvent{};
            std::memcpy(record.data, entry.message, sizeof(record.data));
        }
        return converted;
    }

    // Declared ahead of the product and therefore destroyed after it, which keeps the info pointer
    // valid while the tree is torn down.
    std::unique_ptr<Info_V6> infoRecord;
    bool sampleRateSet = false;
    float lastTempo = 120.0f;
    uint32_t blockSize = 44;
    Product product;
    EventList midiInput;
    EventList midiOutput;
    // Never written to; it stands in for the MIDI input of later pieces.
    EventList noEvents;
    float* chunkOutputs[kMaxChunkedBuffers] = {};
    float* chunkInputs[kMaxChunkedBuffers] = {};
    float* chunkAuxOutputs[kMaxChunkedBuffers] = {};
    float* chunkSideInputs[kMaxChunkedBuffers] = {};
    MidiEvent midiOutRecords[kMidiCapacity];
    OutputPacket tooltipPacket;
    char tooltipText[kToolTipTextSize] = {};
    bool tooltipPending = false;
    std::vector<PortStorage> ports;
};

} // namespace Brenvik::Processor
