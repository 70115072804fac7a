#pragma once

// The product's engine as the benchmarks drive it: through the engine host
// bridge and, from a second processor of the same factory, alone, both
// playing the same patch and chord.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"

namespace Brenvik::WrapperLib
{

constexpr float kBenchSampleRate = 48000.0f;

// The thread's own CPU time: on a shared machine the wall clock counts the
// time other processes hold the core, which swamps a difference of a few
// per cent.
double BenchThreadSeconds();

// The slot's record and its output buffers.
struct HostBlock
{
    ProcessDataWithBuffers data;
    std::vector<float> left = std::vector<float>(4096);
    std::vector<float> right = std::vector<float>(4096);
    float* outputs[2] = {left.data(), right.data()};

    explicit HostBlock(uint32_t frames)
    {
        data.outputs = outputs;
        data.outputCount = 2;
        data.frameCount = frames;
        data.sampleRate = kBenchSampleRate;
        data.playing = 1;
    }
    void Clear()
    {
        data.midiEventCount = 0;
        data.paramChangeCount = 0;
        data.outParamChangeCount = 0;
        data.midiOutCount = 0;
    }
    void AddChange(uint32_t id, int32_t offset, float value)
    {
        data.paramChanges[data.paramChangeCount++] =
            Processor::ParamChange{static_cast<int32_t>(id), offset, value};
    }
    void AddMidi(const Processor::MidiEvent& event) { data.midiEvents[data.midiEventCount++] = event; }
    // Automation on the given number of parameters with the given number
    // of points each.
    void Fill(uint64_t block, uint32_t parameters, uint32_t points)
    {
        Clear();
        for (uint32_t id = 0; id < parameters && points > 0; ++id)
        {
            for (uint32_t point = 0; point < points; ++point)
            {
                const auto offset = static_cast<int32_t>(point * data.frameCount / points);
                AddChange(id, offset, static_cast<float>((block + point) % 100) * 0.01f);
            }
        }
    }
};

// What the bridge asks of the engine for one engine block, called directly.
void RenderDirect(Processor::IProcessor_V9& processor, ProcessDataWithBuffers& record);

// One engine with a handler for the bridge and a second processor of the
// same factory for the engine-alone figures.
struct EngineBenchRig
{
    DynamicLibrary library;
    PlugInHandler::FactoryPair factories;
    std::unique_ptr<PlugInHandler> handler;
    Processor::IProcessor_V9* direct = nullptr;
    uint32_t blockSize = 0;
    // Why the rig cannot run, empty when it can.
    std::string error;

    explicit EngineBenchRig(const std::string& path);
    ~EngineBenchRig();

    // Loads the patch into both processors as a preset is loaded, lets it
    // settle and strikes the chord in both, each through its own path.
    void Play(const std::string& patchPath);
};

// The product's engine playing the bench patch, made on first use.
EngineBenchRig& ProductEngineRig();

} // namespace Brenvik::WrapperLib
