/*
 * Loads the engine library, keeps the processor it creates, and feeds it queued parameter changes
 * and MIDI one engine block at a time. SetSampleRate and Render use the processor without a null
 * check, so a caller has to see Loaded() return true first. Parameter changes and packets reported
 * by the engine pile up in the driver across Render calls.
 */
#include "engine/testing/EngineDriver.h"

#include <dlfcn.h>

#include <cstring>

namespace Brenvik::engine::testing
{

using namespace Processor;

const char* EngineDriver::DefaultLibraryPath()
{
    return MORV_PROCESSOR_LIBRARY_PATH;
}

EngineDriver::EngineDriver(const std::string& libraryPath)
{
    // RTLD_NOW makes unresolved symbols fail here, where Error() can tell of them, rather than at
    // a later call.
    library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // dlerror may return null, which a std::string cannot be assigned from.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
        return;
    }
    auto getFactory = reinterpret_cast<GetProcessorFactoryFunction>(dlsym(library, kGetProcessorFactoryName));
    if (getFactory == nullptr)
    {
        error = "GetProcessorFactory not found";
        return;
    }
    factory = getFactory();
    if (factory == nullptr)
    {
        error = "no factory";
        return;
    }
    processor = static_cast<IProcessor_V9*>(factory->CreateProcessor());
    if (processor == nullptr)
    {
        error = "no processor";
        return;
    }
    if (!processor->Init(&handler))
        error = "Init failed";
}

EngineDriver::~EngineDriver()
{
    // Both objects come from the library, so they go before dlclose unmaps their code. After a
    // failed load the null pointers make the deletes do nothing.
    delete processor;
    delete factory;
    if (library != nullptr)
        dlclose(library);
}

void EngineDriver::SetSampleRate(float sampleRate)
{
    blockSize = processor->GetControlBlockSize(sampleRate);
    Info_V6 hostCopy = *processor->GetInfoRecord();
    hostCopy.mBlockSize = static_cast<int32_t>(blockSize);
    InfoData* engineRecord = processor->GetInfo();
    const InfoData* hostData = IProcessor_V6::InfoDataOf(&hostCopy);
    // Two copies that skip the bytes from mUnused up to mMidiOutputNumber, so the engine's own
    // values there survive the write-back.
    std::memcpy(engineRecord, hostData, offsetof(InfoData, mUnused));
    std::memcpy(&engineRecord->mMidiOutputNumber, &hostData->mMidiOutputNumber,
                sizeof(InfoData) - offsetof(InfoData, mMidiOutputNumber));
    processor->SetSampleRate(sampleRate);
}

void EngineDriver::SendParameter(uint32_t id, float normalizedValue)
{
    pendingChanges.push_back({static_cast<int32_t>(id), 0, normalizedValue});
}

void EngineDriver::SendMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    MidiEvent event;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    pendingMidi.push_back(event);
}

EngineDriver::Stereo EngineDriver::Render(uint32_t blocks)
{
    // Without a prior SetSampleRate the block size is 0, and the engine's own record supplies it.
    const uint32_t frames = blockSize > 0 ? blockSize : processor->GetInfo()->mBlockSize;
    Stereo result;
    result.left.reserve(static_cast<size_t>(frames) * blocks);
    result.right.reserve(static_cast<size_t>(frames) * blocks);
    // Starting from ones rather than zeros makes output that the engine never writes show up
    // instead of passing for silence.
    std::vector<float> left(frames, 1.0f);
    std::vector<float> right(frames, 1.0f);
    float* outputs[2] = {left.data(), right.data()};

    for (uint32_t block = 0; block < blocks; ++block)
    {
        BrenvikProcessData data;
        std::memset(&data, 0, sizeof(data));
        data.outputs = outputs;
        data.outputCount = 2;
        data.frameCount = frames;
        data.tempo = 120.0f;

        if (audioThreadHook != nullptr)
            audioThreadHook(true);
        // Parameters go in before MIDI, so a note sent ahead of a parameter for the same block
        // still arrives after it.
        processor->BeginBlock();
        for (const ParamChange& change : pendingChanges)
            processor->SetParameter(static_cast<uint32_t>(change.id), change.value);
        processor->EndParameterInput();
        for (const MidiEvent& event : pendingMidi)
            processor->PushMidiEvent(&event);
        processor->Process(&data);
        ParamChange* changes = nullptr;
        int32_t changeCount = 0;
        processor->GetOutputParameterChanges(&changes, &changeCount);
        if (audioThreadHook != nullptr)
            audioThreadHook(false);

        // Queued input reaches the first block only: Render(3) sends a change once, not three
        // times.
        pendingChanges.clear();
        pendingMidi.clear();
        for (int32_t i = 0; i < changeCount; ++i)
            outputChanges.push_back(changes[i]);

        result.left.insert(result.left.end(), left.begin(), left.end());
        result.right.insert(result.right.end(), right.begin(), right.end());
    }

    // Packets are fetched once after the last block, so one Render call stands for one host block.
    OutputPacket* packets = nullptr;
    int32_t packetCount = 0;
    processor->GetOutputPackets(&packets, &packetCount);
    for (int32_t i = 0; i < packetCount; ++i)
    {
        const OutputPacket& packet = packets[i];
        // The text ends at the first zero byte or at the packet's size, so data without a
        // terminator is not overrun.
        const char* text = static_cast<const char*>(packet.data);
        outputPackets.push_back(
            {packet.id, packet.size, text != nullptr ? std::string(text, strnlen(text, packet.size)) : ""});
    }
    if (!processor->GetInfo()->mNoEventOutput)
    {
        MidiEvent* events = nullptr;
        int32_t eventCount = 0;
        processor->GetOutputEvents(&events, &eventCount);
    }
    return result;
}

} // namespace Brenvik::engine::testing
