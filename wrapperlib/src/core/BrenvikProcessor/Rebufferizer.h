#pragma once

#include <cstdint>
#include <vector>

#include "processorsdk/ProcessorInfo.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataWithBuffers.h"

namespace Brenvik::WrapperLib
{

// Stands between host blocks of any length and the engine's fixed blocks of
// G samples for one processor slot. Input is gathered into engine blocks,
// the engine runs once per completed block through the renderer, and its
// output goes back to the host one engine block later (no lag when the host
// promised a fixed block size that is a multiple of G). Musical position
// stays continuous across engine blocks, and MIDI events and the values of
// host automation are moved into the engine block they fall in, whatever
// the host's block size (between two points of a host block the value
// follows their line, taken at each engine block start). Everything is
// allocated by the constructor and Init; Process runs on the audio thread
// and allocates nothing.
class Rebufferizer
{
public:
    // Renders one engine block from the record.
    using BlockRenderer = int32_t (*)(void* context, ProcessDataWithBuffers& engineData);

    static constexpr uint32_t kBufferSize = 4096;
    // More channels than any engine declares; a larger count is refused
    // rather than sizing the banks from it.
    static constexpr uint32_t kMaxChannels = 256;

    Rebufferizer();
    virtual ~Rebufferizer() = default;
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    // Sizes the banks from the processor's declaration; false when a count
    // is beyond kMaxChannels.
    bool Init(const Processor::Info_V6& processorInfo, int32_t identifierOffset);
    // The engine block size G (the control-block size), below kBufferSize.
    void SetBlockSize(uint32_t blockSize);
    // Refused (and fixed mode cleared) for a size of kBufferSize or more
    // with the flag on.
    bool SetFixedHostBlockSize(uint32_t size, bool on);
    // Silence in the output and feedback banks, a new engine block next,
    // without the notes gathered for the one under way.
    void Reset();

    // Audio thread. False only when the host's channel counts do not match
    // the declaration; nothing is rendered then.
    bool Process(ProcessDataWithBuffers& host, BlockRenderer renderer, void* rendererContext);

    const Processor::Info_V6& GetInfo() const { return info; }
    int32_t GetIdOffset() const { return idOffset; }
    uint32_t GetFill() const { return fill; }
    uint32_t GetBlocksThisCall() const { return blocksThisCall; }
    bool IsFixedMode() const { return fixedMode; }
    // How many samples the output lags the input: one engine block, none
    // while a promised fixed host block is a whole number of engine blocks.
    uint32_t GetLag() const;
    // Samples of the last host block before its output carried the sound of
    // the values it brought at its start: they join the engine block under
    // way, whose sound comes out a lag after that block's start.
    uint32_t GetNewValuesDelay() const { return newValuesDelay; }
    uint32_t GetFixedHostBlockSize() const { return fixedHostBlockSize; }
    const ProcessDataWithBuffers& GetEngineData() const { return engineData; }
    const ProcessDataWithBuffers& GetCarry() const { return carry; }

private:
    struct Bank
    {
        std::vector<float> samples;
        std::vector<float*> pointers;

        void Resize(uint32_t channels);
        void Clear();
        float** Data() { return pointers.empty() ? nullptr : pointers.data(); }
        uint32_t Count() const { return static_cast<uint32_t>(pointers.size()); }
    };

    // The points of one parameter in the host's list.
    struct Group
    {
        int32_t identifier;
        const Processor::ParamChange* points;
        uint32_t count;
    };

    // The part of a host block that falls into one engine block, from pos
    // in the host block and from fill in the engine block.
    struct Chunk
    {
        const ProcessDataWithBuffers* host;
        uint32_t pos;
        uint32_t length;
        uint32_t fill;
    };

    bool CheckChannels(const ProcessDataWithBuffers& host);
    void PrepareRecords(const ProcessDataWithBuffers& host, uint32_t sideInputs, uint32_t slotMidiOutputs);
    void CopyInputs(const ProcessDataWithBuffers& host, uint32_t pos, uint32_t length, uint32_t sideInputs);
    void RetimeMidi(const ProcessDataWithBuffers& host, uint32_t pos, uint32_t length);
    void CopyOutput(ProcessDataWithBuffers& source, ProcessDataWithBuffers& host, uint32_t pos,
                    uint32_t length, bool fromCarry);
    void CarryEvents();
    void ClearEngineOutputEvents();

    template <typename Visit> static void ForEachGroup(const ProcessDataWithBuffers& host, Visit&& visit);
    void SampleParameters(const Chunk& chunk);
    void SampleGroup(const Chunk& chunk, const Group& group);
    void Send(int32_t identifier, float value);

    Processor::Info_V6 info;
    Bank inputBank;
    Bank sideBank;
    Bank outputBank;
    Bank feedbackBank;
    ProcessDataWithBuffers engineData;
    ProcessDataWithBuffers carry;
    uint32_t fill = 0;
    int32_t idOffset = 0;
    float blockTempo = 0.0f;
    float blockPosition = 0.0f;
    uint8_t blockPlaying = 0;
    uint32_t fixedHostBlockSize = 0;
    bool fixedMode = false;
    uint32_t blocksThisCall = 0;
    uint32_t newValuesDelay = 0;
    // The last channel mismatch printed, so that a slot that keeps
    // mismatching does not write a line every block.
    uint64_t reportedMismatch = 0;
};

} // namespace Brenvik::WrapperLib
