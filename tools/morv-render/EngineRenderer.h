#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/EngineDriver.h"
#include "tools/morv-render/ParameterFile.h"
#include "tools/morv-render/Workloads.h"

namespace Brenvik::render
{

struct RenderResult
{
    std::vector<float> left;
    std::vector<float> right;
    double audioSeconds = 0.0;
    // Time of the engine's calls for its blocks, on the monotonic clock: CPU
    // time while the rendering thread ran throughout (notRunningSeconds 0).
    double cpuSeconds = 0.0;
    // Time during the render that the rendering thread waited for its
    // processor; some of it may lie inside the blocks' brackets.
    double notRunningSeconds = 0.0;
    // Held notes, at most the engine's sixteen voices, integrated over time.
    double voiceSeconds = 0.0;
    // The same for each engine block, in render order.
    std::vector<double> blockCpuSeconds;
};

// An empty result with room for the workload in whole blocks of blockSize
// frames at sampleRate, and their count; throws CException on a length that
// cannot be rendered.
RenderResult StartRender(const Workload& workload, uint32_t sampleRate, uint32_t blockSize, uint64_t& blocks);

// Opens the engine library through GetProcessorFactory as the plug-in does
// and renders workloads with denormals flushed, as on the plug-in's audio
// thread. Throws CException when the library cannot be used.
// Full parameter name to id, from a processor's descriptions.
std::map<std::string, uint32_t> ReadParameterNames(Processor::IProcessor& processor);

class EngineRenderer
{
public:
    static constexpr uint32_t kMaxVoices = 16;

    EngineRenderer(const std::string& libraryPath, uint32_t sampleRate);

    // Full parameter name to id, from the processor's descriptions.
    const std::map<std::string, uint32_t>& ParameterNames() const { return names; }

    // Loaded as the plug-in loads a preset: between the two edges of
    // "PresetLoading", followed by a short silent settle that is not kept.
    void ApplyParameters(const std::vector<ResolvedParameter>& parameters);

    // Events are sent at the start of the engine block they fall in.
    RenderResult Render(const Workload& workload);

    uint32_t BlockSize() const { return driver->BlockSize(); }
    // What the engine logged through the handler.
    std::vector<std::string> EngineMessages() const;

private:
    std::unique_ptr<engine::testing::EngineDriver> driver;
    std::map<std::string, uint32_t> names;
    uint32_t sampleRate;
};

} // namespace Brenvik::render
