#pragma once

#include <cstdint>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::Processor
{

// Silences a voice without a click before it is re-used: the voice's stereo
// signal is multiplied by a gain that falls linearly from 1 to 0 in 3 ms,
// then the outputs stay at zero until the killer is reset.
class VoiceKiller final : public dsp::UnitModule
{
public:
    enum State : int32_t
    {
        Idle = 0,
        Fading = 1,
        Silent = 2,
    };

    static constexpr uint32_t kParameterCount = 1;
    static constexpr uint32_t kStateParam = 0;
    static constexpr float kFadeTime = 0.003f;

    VoiceKiller();

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread, like Process.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    bool Process(const dsp::ProcessContext& context) override;

    State GetState() { return static_cast<State>(static_cast<int32_t>(GetParameterValue(kStateParam))); }

private:
    void Prime();

    dsp::SmootherSRL ramp;
    dsp::AlignedFloats gainBuffer;
    float* gains = nullptr;
};

} // namespace Brenvik::Processor
