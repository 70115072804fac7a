#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/framework/RecordWriteTracker.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/function/FunctionGenerator.h"

namespace Brenvik::Processor
{

// One function source of a voice: a function generator run at control rate,
// with its note retrigger, loop and enable switches and a smoothed output
// amount. Named "Func<n>".
//
// Input 1 modulates "RealAmount" (input 0 reaches the generator unread).
// Output 0 receives the generator's raw value, output 1 (first frame) the
// scaled value of the block.
class MorvFunction final
    : public dsp::RecordWriteTracker<dsp::ModuleContainer<dsp::FunctionGenerator<16u, false>>>
{
public:
    using Generator = dsp::FunctionGenerator<16u, false>;

    static constexpr uint32_t kParameterCount = Generator::kParameterCount + 4;

    enum Param : uint32_t
    {
        kKeyTrig = Generator::kParameterCount,
        kLoop,
        kEnable,
        kRealAmount,
    };

    static constexpr uint32_t kAmountInput = 1;
    // The amount glides over this time, in seconds.
    static constexpr double kAmountSmoothingTime = 0.01;

    // index: 1 to 4, the number in the name.
    explicit MorvFunction(uint32_t index);

    Generator& GetGenerator() { return Child<0>(); }
    // The normalized value of one of the four own parameters.
    float OwnNormalized(Param param)
    {
        return extraParams[param - kChildParameterCount].GetNormalizedValue();
    }

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;
    // Audio thread. The block of a function switched off whose generator may
    // owe it (FunctionGenerator::OweUnheardBlock): all the block has to do
    // is write the function's value, 0, into value[0] (the buffer of output
    // 1; none when null). timing is the block's context without channels.
    // Stands for PrepareProcess and Process; false, changing nothing, for a
    // block that must run.
    bool OweUnheardBlock(const dsp::ProcessContext& timing, float* value);
    // Audio thread. More blocks like the ones owed (FunctionGenerator::OweMore).
    void OweMore(uint32_t blocks, uint32_t frames, float tempo, float position)
    {
        GetGenerator().OweMore(blocks, frames, tempo, position);
    }

    dsp::SmootherLPF amountSmoother;

private:
    // What a block reads of the own records, copied when a write made the
    // copies stale.
    struct BlockValues
    {
        float amount = 0.0f;
        bool enabled = false;
    };

    // Audio thread.
    const BlockValues& ReadBlockValues();
    static dsp::ProcessContext GeneratorContext(const dsp::ProcessContext& context);
    static std::vector<dsp::ModuleParam> OwnParams();
    bool OwnChanged(Param param) const { return paramChanged[param - kChildParameterCount] != 0; }
    // Audio thread.
    void ApplyLoop();

    BlockValues blockValues;
};

} // namespace Brenvik::Processor
