#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/morv-render/EngineRenderer.h"
#include "tools/morv-render/Workloads.h"

struct _DSSI_Descriptor;

namespace Brenvik::render
{

// A least DSSI host for speed comparisons with other synthesizers: loads a
// DSSI plug-in library, runs its first synth (or the one labelled) on its
// default patch (each control port at its declared default), sends the
// workload's notes at the start of the block they fall in, and times the
// plug-in's own run call of each block with the clock the engine renderer
// uses (RenderClock). Throws CException when the library cannot be used.
class DssiRenderer
{
public:
    DssiRenderer(const std::string& libraryPath, const std::string& label, uint32_t sampleRate,
                 uint32_t blockSize);
    ~DssiRenderer();
    DssiRenderer(const DssiRenderer&) = delete;
    DssiRenderer& operator=(const DssiRenderer&) = delete;

    RenderResult Render(const Workload& workload);

    // The plug-in's label and name, as it gives them.
    const std::string& Label() const { return label; }
    const std::string& Name() const { return name; }

private:
    void* library = nullptr;
    const _DSSI_Descriptor* descriptor = nullptr;
    void* instance = nullptr;
    std::string label;
    std::string name;
    uint32_t sampleRate;
    uint32_t blockSize;
    // One value per control port, one buffer per audio port.
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<unsigned long> outputPorts;
};

} // namespace Brenvik::render
