// The processing side of PlugInHandler: set-up of the engine block size and
// sample rate, and one host block through the rebufferizer.

#include <algorithm>
#include <cstring>
#include <limits>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"

namespace Brenvik::WrapperLib
{

using Processor::IProcessor;
using Processor::IProcessor_V2;
using Processor::IProcessor_V3;
using Processor::IProcessor_V4;
using Processor::IProcessor_V5;
using Processor::IProcessor_V6;
using Processor::IProcessor_V8;
using Processor::MidiEvent;
using Processor::OutputPacket;
using Processor::ParamChange;

// Needs a successful Initialize. From interface version 2 on the engine chooses its block size for
// this rate, and the rebufferizer gets that size before the engine gets the rate. Older versions
// have no such query and only receive the rate.
bool PlugInHandler::SetUpProcessing(float& sampleRate)
{
    if (!mInitialized || mProcessor == nullptr)
    {
        BRENVIK_LOG_AT("init", Brenvik::kLogError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    const int32_t version = mInfo.mVersion;
    if (version >= 2)
    {
        const uint32_t blockSize =
            static_cast<IProcessor_V2*>(mProcessor.get())->GetControlBlockSize(sampleRate);
        // Refused before anything changes, so that the engine's record and
        // ours keep the size the rebufferizer still uses.
        if (blockSize >= kMaxBlockSize)
        {
            BRENVIK_LOG_AT("process", Brenvik::kLogError, "New buffer size (", blockSize,
                           ") is bigger than max allowed (", kMaxBlockSize, ")");
            return false;
        }
        if (blockSize == 0)
        {
            BRENVIK_LOG_AT("process", Brenvik::kLogError,
                           "New buffer size (0) from the audio engine is not valid");
            return false;
        }
        // Versions 2 and 3 take the new size in the rebufferizer alone; mInfo keeps the one it
        // had. If Initialize left 44 and the engine now answers 32, GetInfo still says 44 for
        // them.
        if (version >= 4 && version <= 9)
        {
            mInfo.mBlockSize = static_cast<int32_t>(blockSize);
            WriteInfoBack();
        }
        mRebufferizer.SetBlockSize(blockSize);
        BRENVIK_LOG_AT("process", kLogNotice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }
    BRENVIK_LOG_AT("process", kLogNotice, "SetUpProcessing to audio engine, samplerate=", sampleRate);
    if (!mProcessor->SetSampleRate(sampleRate))
        return false;
    // Process sets this flag again, so true means that a block has come in since the last set-up
    // that succeeded.
    mProcessedSinceSetUp.store(false, std::memory_order_release);
    return true;
}

// Brings the engine's own record in line with mInfo. The version decides which record is written
// and which fields it has, so mInfo must be up to date before the call, and the version must be 4
// or higher for the cast to hold.
void PlugInHandler::WriteInfoBack()
{
    // The records that processors of versions 4 and 5 keep for their hosts,
    // and the record versions 6 and later point to, all live in the version
    // 6 interface object.
    auto* processor = static_cast<IProcessor_V6*>(mProcessor.get());
    const int32_t version = mInfo.mVersion;
    // Generic because the records are separate types that share these field names. Fields that the
    // version 4 record is not given are written by the branches below.
    auto copyCommon = [this](auto& record)
    {
        record.mParameterNumber = mInfo.mParameterNumber;
        record.mOutputNumber = mInfo.mOutputNumber;
        record.mInputNumber = mInfo.mInputNumber;
        record.mAuxOutputNumber = mInfo.mAuxOutputNumber;
        record.mBlockSize = mInfo.mBlockSize;
        record.mVersion = mInfo.mVersion;
        record.mSideInputNumber = mInfo.mSideInputNumber;
    };
    if (version == 4)
    {
        copyCommon(processor->legacyInfoV4);
        return;
    }
    if (version == 5)
    {
        copyCommon(processor->legacyInfoV5);
        processor->legacyInfoV5.mNoEventOutput = mInfo.mNoEventOutput;
        return;
    }
    // From version 6 on the record is reached through a pointer in the processor; when that is
    // null there is nothing to update.
    if (processor->info == nullptr)
        return;
    Processor::Info_V6& record = *processor->info;
    copyCommon(record);
    record.mNoEventOutput = mInfo.mNoEventOutput;
    record.mMidiOutputNumber = mInfo.mMidiOutputNumber;
    // Versions 6 to 8 go through the same record type, but their sample rate limits are left as
    // they are.
    if (version == 9)
    {
        record.mMinSampleRate = mInfo.mMinSampleRate;
        record.mMaxSampleRate = mInfo.mMaxSampleRate;
    }
}

// An empty optional turns fixed mode off. A size of kMaxBlockSize or more is refused and turns it
// off as well, so a refused call does not leave an earlier fixed size in force.
bool PlugInHandler::SetFixedBlockSize(std::optional<uint32_t> blockSize)
{
    if (blockSize.has_value() && *blockSize >= kMaxBlockSize)
    {
        mRebufferizer.SetFixedHostBlockSize(0, false);
        return false;
    }
    return mRebufferizer.SetFixedHostBlockSize(blockSize.value_or(0), blockSize.has_value());
}

// The processor's figure is taken to include one engine block, which the rebufferizer's real lag
// replaces. With a block of 44 and a lag of 44, a reported 100 stays 100 - 44 + 44 = 100; in fixed
// mode without lag it becomes 56. Below version 4 the processor is not asked, and the lag alone
// remains.
uint32_t PlugInHandler::GetLatency() const
{
    if (!mInitialized || mProcessor == nullptr)
        return 0;
    // A negative size would turn into a huge unsigned number without the clamp.
    const auto blockSize = static_cast<uint32_t>(std::max<int32_t>(mInfo.mBlockSize, 0));
    const uint32_t processorLatency =
        mInfo.mVersion >= 4 ? static_cast<IProcessor_V5*>(mProcessor.get())->GetLatency() : blockSize;
    // Subtracting the smaller of the two keeps the unsigned result from wrapping: a reported 10
    // with a block of 44 gives 0 plus the lag.
    return processorLatency - std::min(processorLatency, blockSize) + mRebufferizer.GetLag();
}

void PlugInHandler::ClearBuffers()
{
    mRebufferizer.Reset();
}

// The template argument is the number of the process operation, which ProcessSubBlock turns into
// the matching interface call. Null stands for versions without a sub-block renderer; Process
// handles 0 and 1 before it asks and fails on the rest.
Rebufferizer::BlockRenderer PlugInHandler::RendererForVersion(int32_t version)
{
    switch (version)
    {
    case 2:
        return &ProcessSubBlock<17>;
    case 3:
        return &ProcessSubBlock<28>;
    case 4:
    case 5:
        return &ProcessSubBlock<29>;
    case 6:
    case 7:
        return &ProcessSubBlock<32>;
    case 8:
    case 9:
        return &ProcessSubBlock<38>;
    default:
        return nullptr;
    }
}

// Versions 0 and 1 get the host block as it is. For later ones the order is: data packets in, then
// the rebufferizer, which calls ProcessSubBlock for the engine blocks that are due, then output
// packets and events. The steps around the rebufferizer run even if the host block was too short
// to complete an engine block.
bool PlugInHandler::Process(ProcessDataWithBuffers& data)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    mProcessedSinceSetUp.store(true, std::memory_order_release);
    const int32_t version = mInfo.mVersion;
    if (version == 0 || version == 1)
        return mProcessor->ProcessV1(&data) != 0;
    const Rebufferizer::BlockRenderer renderer = RendererForVersion(version);
    if (renderer == nullptr)
        return false;

    // Checked before the packets are sent, so a refused block leaves the engine untouched.
    if (mRebufferizer.IsFixedMode() && data.frameCount != mRebufferizer.GetFixedHostBlockSize())
    {
        BRENVIK_RT_LOG_AT("process", Brenvik::kLogError,
                          "Standalone error: called setUpProcessing with a buffer size of ",
                          mRebufferizer.GetFixedHostBlockSize(),
                          ", but called process with a buffer size of ", data.frameCount, ".");
        return false;
    }

    const int32_t idOffset = mRebufferizer.GetIdOffset();
    const DataPacketList& packets = data.DataIn();
    const uint32_t packetCount =
        packets.items != nullptr ? std::min(packets.count, ProcessDataWithBuffers::kDataPacketCapacity) : 0;
    for (uint32_t i = 0; i < packetCount; ++i)
    {
        const OutputPacket& packet = packets.items[i];
        // Host ids start at idOffset for this engine. With an offset of 10, id 12 becomes 2 and id
        // 9 is skipped; with an offset of 0 the signed comparison still drops negative ids.
        if (packet.id < idOffset)
            continue;
        // The size narrows from 64 to 32 bits; a bare cast would turn 2^32 + 1 into 1. The local
        // copy is also needed because the processor takes a pointer to it.
        uint32_t size =
            static_cast<uint32_t>(std::min<uint64_t>(packet.size, std::numeric_limits<uint32_t>::max()));
        mProcessor->SetParameterString(static_cast<uint32_t>(packet.id - idOffset), packet.data, &size);
    }

    // Lives on the stack and borrows the processor, so it is valid for this one call of the
    // rebufferizer.
    RendererContext rendererContext{static_cast<uint32_t>(idOffset), mProcessor.get()};
    const bool result = mRebufferizer.Process(data, renderer, &rendererContext);

    CollectOutputPackets(data, static_cast<uint32_t>(idOffset));
    // Without event output the call is skipped altogether, and the host's midiOutCount keeps its
    // value.
    if (!mInfo.mNoEventOutput)
        CollectOutputEvents(data);
    return result;
}

// Passes on the engine's own array instead of copying it, and shifts the ids back to host
// numbering inside that array. If the engine answers false, the host's list stays as it was.
void PlugInHandler::CollectOutputPackets(ProcessDataWithBuffers& data, uint32_t idOffset)
{
    OutputPacket* items = nullptr;
    int32_t count = 0;
    if (!static_cast<IProcessor_V2*>(mProcessor.get())->GetOutputPackets(&items, &count))
        return;
    DataPacketList& out = data.DataOut();
    out.items = items;
    out.count = items != nullptr && count > 0 ? static_cast<uint32_t>(count) : 0;
    if (idOffset == 0)
        return;
    for (uint32_t i = 0; i < out.count; ++i)
        out.items[i].id += static_cast<int32_t>(idOffset);
}

// Copies into the host's array, unlike the packets. The count is cleared before the answer is
// looked at, so a refusal gives an empty list. Events beyond the capacity are dropped from the end
// and logged: of 1100 events, 1024 are copied and 76 reported lost.
void PlugInHandler::CollectOutputEvents(ProcessDataWithBuffers& data)
{
    MidiEvent* events = nullptr;
    int32_t count = 0;
    const bool answered = static_cast<IProcessor_V2*>(mProcessor.get())->GetOutputEvents(&events, &count);
    data.midiOutCount = 0;
    if (!answered || data.midiOut == nullptr || events == nullptr || count <= 0)
        return;
    const uint32_t total = static_cast<uint32_t>(count);
    const uint32_t copied = std::min(total, kMidiOutCapacity);
    std::copy_n(events, copied, data.midiOut);
    data.midiOutCount = copied;
    if (copied < total)
        BRENVIK_RT_LOG("", Brenvik::kLogError, "Failed to push Midi Output from engine, queue is full. ",
                       total - copied, " packets lost.");
}

// Renders one engine block; the rebufferizer calls it with the context made in Process. Parameters
// go in first, closed by EndParameterInput even when there are none, then events, then the process
// call, then the engine's own parameter changes come out.
template <int processOperation>
int32_t PlugInHandler::ProcessSubBlock(void* context, ProcessDataWithBuffers& block)
{
    // Holds until the function returns, after which the host's floating-point mode is back.
    const ScopedDenormalFlush flush;
    const auto& renderer = *static_cast<const RendererContext*>(context);
    auto* processor = static_cast<IProcessor_V2*>(renderer.processor);
    const uint32_t idOffset = renderer.idOffset;

    processor->BeginBlock();
    const uint32_t changes = block.paramChanges != nullptr
                                 ? std::min(block.paramChangeCount, ProcessDataWithBuffers::kParamCapacity)
                                 : 0;
    for (uint32_t i = 0; i < changes; ++i)
    {
        const ParamChange& change = block.paramChanges[i];
        const auto identifier = static_cast<uint32_t>(change.id);
        // As an unsigned number -1 is the largest identifier, so the offset test below would let
        // it through.
        if (change.id == -1)
        {
            BRENVIK_RT_LOG_AT("process", Brenvik::kLogError, "Trying to send param id -1 to engine");
            continue;
        }
        if (identifier < idOffset)
            continue;
        // Every change of the block applies at its start.
        processor->SetParameter(identifier - idOffset, change.value);
    }
    processor->EndParameterInput();
    const uint32_t events = block.midiEvents != nullptr
                                ? std::min(block.midiEventCount, ProcessDataWithBuffers::kMidiCapacity)
                                : 0;
    for (uint32_t i = 0; i < events; ++i)
        processor->PushMidiEvent(&block.midiEvents[i]);

    int32_t result = 0;
    if constexpr (processOperation == 17)
        result = processor->ProcessV2(&block);
    else if constexpr (processOperation == 28)
        result = static_cast<IProcessor_V3*>(processor)->ProcessV3(&block);
    else if constexpr (processOperation == 29)
        result = static_cast<IProcessor_V4*>(processor)->ProcessV4(&block);
    else if constexpr (processOperation == 32)
        result = static_cast<IProcessor_V6*>(processor)->ProcessV6(&block);
    else
        result = static_cast<IProcessor_V8*>(processor)->Process(&block) ? 1 : 0;

    ParamChange* output = nullptr;
    int32_t outputCount = 0;
    const bool answered = processor->GetOutputParameterChanges(&output, &outputCount);
    // Cleared ahead of the checks so that a refused or empty answer does not leave old changes in
    // the block.
    block.outParamChangeCount = 0;
    if (answered && block.outParamChanges != nullptr && output != nullptr && outputCount > 0)
    {
        const uint32_t total = static_cast<uint32_t>(outputCount);
        const uint32_t copied = std::min(total, kParamOutCapacity);
        for (uint32_t i = 0; i < copied; ++i)
        {
            ParamChange& change = block.outParamChanges[i];
            change = output[i];
            // Back to host numbering, the reverse of the input side: with an offset of 10, engine
            // id 2 becomes 12. The sum is made in unsigned arithmetic, where wrapping is defined.
            change.id = static_cast<int32_t>(static_cast<uint32_t>(change.id) + idOffset);
        }
        block.outParamChangeCount = copied;
        if (copied < total)
            BRENVIK_RT_LOG("", Brenvik::kLogError, "Failed to push parameters from engine, queue is full. ",
                           total - copied, " packets lost.");
    }
    return result;
}

} // namespace Brenvik::WrapperLib
