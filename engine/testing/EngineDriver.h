#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "processorsdk/IProcessorFactory.h"

namespace Brenvik::engine::testing
{

// The host's side of the processor interface for tests: records what the
// engine reports through Log.
class RecordingHandler : public Processor::IProcessorHandler
{
public:
    struct Message
    {
        std::string text;
        int32_t type;
    };

    void Log(const char* message, int32_t type) override { messages.push_back({message, type}); }
    void Dump(const void*, uint64_t) override {}

    std::vector<Message> messages;
};

// Drives the built engine library the way the plug-in does: opens it by path
// with dlopen, binds GetProcessorFactory, creates and initialises a processor
// and renders engine blocks in the host's call order. Failures to load are
// reported by Loaded() and Error(), never by exceptions.
class EngineDriver
{
public:
    struct Stereo
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    struct Packet
    {
        int32_t id;
        uint64_t size;
        std::string text;
    };

    // The path of the library built with the tests.
    static const char* DefaultLibraryPath();

    explicit EngineDriver(const std::string& libraryPath = DefaultLibraryPath());
    ~EngineDriver();
    EngineDriver(const EngineDriver&) = delete;
    EngineDriver& operator=(const EngineDriver&) = delete;

    bool Loaded() const { return processor != nullptr; }
    const std::string& Error() const { return error; }

    Processor::IProcessorFactory* Factory() { return factory; }
    Processor::IProcessor_V9* Processor() { return processor; }
    RecordingHandler& Handler() { return handler; }

    // The version-9 set-up: block size from the raw rate, the host's copy of
    // the information record written back, then the rate itself.
    void SetSampleRate(float sampleRate);
    uint32_t BlockSize() const { return blockSize; }

    // Queued for the start of the next rendered block.
    void SendParameter(uint32_t id, float normalizedValue);
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2);

    // Renders blocks engine blocks and returns their concatenated output.
    Stereo Render(uint32_t blocks);

    // Called with true before the calls a host makes on its audio thread for
    // one engine block and with false after them; the driver's own
    // bookkeeping stays outside.
    using AudioThreadHook = void (*)(bool entering);
    void SetAudioThreadHook(AudioThreadHook hook) { audioThreadHook = hook; }

    // Every parameter change the engine reported, in order.
    const std::vector<Processor::ParamChange>& OutputChanges() const { return outputChanges; }
    // Every packet the engine handed out after a rendered host block.
    const std::vector<Packet>& OutputPackets() const { return outputPackets; }

private:
    void* library = nullptr;
    Processor::IProcessorFactory* factory = nullptr;
    Processor::IProcessor_V9* processor = nullptr;
    RecordingHandler handler;
    std::string error;
    uint32_t blockSize = 0;
    AudioThreadHook audioThreadHook = nullptr;
    std::vector<Processor::ParamChange> pendingChanges;
    std::vector<Processor::MidiEvent> pendingMidi;
    std::vector<Processor::ParamChange> outputChanges;
    std::vector<Packet> outputPackets;
};

} // namespace Brenvik::engine::testing
