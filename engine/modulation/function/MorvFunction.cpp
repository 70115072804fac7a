#include "engine/modulation/function/MorvFunction.h"

#include <algorithm>
#include <string>
#include <utility>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/SharedConstantTables.h"

namespace Brenvik::Processor
{

namespace
{

using MappingTools::kMappingInverse;
using MappingTools::kMappingLinear;
constexpr float kSlowestRate = 0.05f;
constexpr float kFastestRate = 200.0f;

std::string FunctionName(uint32_t index)
{
    std::string text("Func");
    text += std::to_string(index);
    return text;
}

} // namespace

MorvFunction::MorvFunction(uint32_t index) : RecordWriteTracker(FunctionName(index), 2, 2, OwnParams(), "")
{
    Generator& generator = GetGenerator();
    // An ended one-shot holds its last point rather than its start.
    generator.SetParameter(Generator::kConfResetToLastAfterOneIsFinished, 1.0f);
    generator.Reset(true);
    generator.SetParameter(Generator::kControlRate, 1.0f);
    generator.SetSyncRates(
        std::vector<float>(dsp::ModulationSyncRates.begin(), dsp::ModulationSyncRates.end()), {});
    // Normalized 0 is the fastest rate, 1 the slowest.
    generator.RedeclareParameter(Generator::kRateUnSynced,
                                 dsp::ModuleParam("RateUnSynced", kMappingInverse, false, kSlowestRate,
                                                  kFastestRate, kSlowestRate, kFastestRate));
    amountSmoother.smoothingTime = kAmountSmoothingTime;
}

std::vector<dsp::ModuleParam> MorvFunction::OwnParams()
{
    std::vector<dsp::ModuleParam> params;
    params.emplace_back("KeyTrig");
    params.emplace_back("Loop");
    params.emplace_back("Enable");
    params.emplace_back("RealAmount", kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f);
    return params;
}

void MorvFunction::OnSampleRateChanged(float sampleRate, uint32_t blockSize)
{
    // The amount steps once per block.
    amountSmoother.sampleRate = sampleRate;
    amountSmoother.samplesPerTick = std::max(blockSize, 1u);
    amountSmoother.smoothingTime = kAmountSmoothingTime;
    amountSmoother.UpdateCoefficients();
}

void MorvFunction::OnReset(bool /*hard*/)
{
    amountSmoother.SetValue(extraParams[kRealAmount - kChildParameterCount].GetValue());
}

void MorvFunction::ApplyLoop()
{
    const int32_t mode = OwnNormalized(kLoop) > 0.5f ? Generator::kLoop : Generator::kOneShot;
    GetGenerator().SetParameterValue(Generator::kMode, static_cast<float>(mode));
}

bool MorvFunction::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    // No flag is set without anyParamChanged: most blocks need not read the flags.
    if (!anyParamChanged)
        return true;
    Generator& generator = GetGenerator();
    if (OwnChanged(kKeyTrig))
    {
        if (OwnNormalized(kKeyTrig) >= 0.5f)
        {
            generator.SetParameter(Generator::kSppHardFollow, 0.0f);
            ApplyLoop();
            return true;
        }
        // Without note restarts the function runs free with the song...
        generator.SetParameter(Generator::kSppHardFollow, 1.0f);
        generator.SetParameterValue(Generator::kMode, static_cast<float>(Generator::kSongLocked));
    }
    // ...until "Loop" is changed, which picks one-shot or loop again.
    if (OwnChanged(kLoop))
        ApplyLoop();
    return true;
}

dsp::ProcessContext MorvFunction::GeneratorContext(const dsp::ProcessContext& context)
{
    // The generator sees a single input, so its "Scale" is never modulated.
    dsp::ProcessContext generatorContext = context;
    generatorContext.inputCount = std::min(context.inputCount, 1u);
    generatorContext.outputCount = std::min(context.outputCount, 1u);
    return generatorContext;
}

bool MorvFunction::OweUnheardBlock(const dsp::ProcessContext& timing, float* value)
{
    // With nothing written PrepareProcess has nothing to do; switched off,
    // the function's value is 0 and its amount does not move.
    if (anyParamChanged || timing.frameCount == 0 || ReadBlockValues().enabled ||
        !GetGenerator().OweUnheardBlock(timing))
        return false;
    if (value != nullptr)
        value[0] = 0.0f;
    dirty = false;
    return true;
}

bool MorvFunction::Process(const dsp::ProcessContext& context)
{
    const dsp::ProcessContext generatorContext = GeneratorContext(context);

    // A block without frames has no first frame to read or write.
    if (context.frameCount == 0)
    {
        dsp::ProcessSubModule(GetGenerator(), generatorContext);
        return true;
    }

    const BlockValues& own = ReadBlockValues();
    amountSmoother.SetTarget(
        context.ActiveInput(kAmountInput) != nullptr
            ? extraParams[kRealAmount - kChildParameterCount].GetModulatedValue(context, kAmountInput)
            : own.amount);
    // A function switched off is not heard: its generator runs on without
    // evaluating its curve until someone looks.
    Generator& generator = GetGenerator();
    if (own.enabled || !generator.OweUnheardBlock(generatorContext))
        dsp::ProcessSubModule(generator, generatorContext);

    float value = 0.0f;
    // A disabled function holds its amount where it was.
    if (own.enabled)
    {
        const float* raw =
            context.outputs != nullptr && context.outputCount > 0 ? context.outputs[0] : nullptr;
        const float amount = amountSmoother.Next();
        value = raw != nullptr ? amount * raw[0] : 0.0f;
    }
    if (context.outputs != nullptr && context.outputCount > 1 && context.outputs[1] != nullptr)
        context.outputs[1][0] = value;
    return true;
}

const MorvFunction::BlockValues& MorvFunction::ReadBlockValues()
{
    // Writes reach the own records only through the container.
    if (CopiesStale())
    {
        blockValues.amount = extraParams[kRealAmount - kChildParameterCount].GetValue();
        blockValues.enabled = OwnNormalized(kEnable) >= 0.5f;
        CopiesTaken();
    }
    return blockValues;
}

} // namespace Brenvik::Processor
