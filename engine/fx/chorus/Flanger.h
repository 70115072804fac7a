#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/ModuleContainer.h"
#include "engine/fx/chorus/Chorus.h"

namespace Brenvik::dsp
{

// The chorus with a flanger's controls: its delay sweeps from "MinDelay" up
// to "MinDelay" + 2 x "DepthFlanger" (milliseconds), its filters start on and
// its feedback runs from -1 to 1. Parameters 0 to 15 are the chorus's.
class Flanger : public ModuleContainer<Chorus>
{
public:
    static constexpr uint32_t kMinDelay = Chorus::kParameterCount;
    static constexpr uint32_t kDepthFlanger = Chorus::kParameterCount + 1;
    static constexpr uint32_t kParameterCount = Chorus::kParameterCount + 2;

    explicit Flanger(std::string moduleName = "Flanger");

    Chorus& GetChorus() { return Child<0>(); }

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

private:
    // Chorus delay = min + depth, chorus depth = depth.
    void DriveChorus();
};

} // namespace Brenvik::dsp
