#include "engine/modulation/function/FunctionGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace Brenvik::dsp
{

namespace
{

constexpr float kInitialSlewTime = 0.00001f;
// "Smooth" 1 lets a full-range change take 0.3 s.
constexpr float kSmoothToSeconds = 0.3f;
constexpr float kShortestSlewTime = 1e-12f;

} // namespace

template <uint32_t P, bool R>
FunctionGenerator<P, R>::FunctionGenerator(std::string moduleName)
    : RecordWriteTracker(std::move(moduleName), 2, 1, kParameterCount)
{
    for (ModuleParam& record : Helper::Records())
        AddParameter(std::move(record));

    outputSlew.rampTime = kInitialSlewTime;
    outputSlew.samplesPerTick = 1;
    outputSlew.range = 1.0f;
    UpdateSlewStep();

    SetParameterValue(Helper::kScale, 1.0f);
    SetParameterValue(Helper::kLastActivePointIndex, 2.0f);
    SetParameterValue(Helper::kRandomAmount, 0.0f);
    SetParameterValue(Helper::kTensionMode, 0.0f);
    Helper::RebuildPointTable();
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::UpdateSlewStep()
{
    // Before the first sample rate there is nothing to smooth over.
    if (outputSlew.sampleRate > 0.0f)
        outputSlew.UpdateCoefficients();
    else
        outputSlew.maxStep = std::numeric_limits<float>::max();
}

template <uint32_t P, bool R>
void FunctionGenerator<P, R>::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    CatchUpRender();
    mayOweBlocks = false;
    IGenerator::OnSampleRateChanged(rate, blockSize);
    // At control rate one step covers a whole block.
    outputSlew.samplesPerTick =
        params[kControlRate].GetNormalizedValue() > 0.5f ? std::max(blockSize, 1u) : 1u;
    outputSlew.sampleRate = rate;
    UpdateSlewStep();
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::OnReset(bool hard)
{
    CatchUpRender();
    IGenerator::OnReset(hard);
    restartLevel = Helper::Evaluate(0.0f);
}

template <uint32_t P, bool R> bool FunctionGenerator<P, R>::PrepareProcess(const ProcessContext& context)
{
    CatchUpRender();
    // No flag is set without anyParamChanged: most blocks need not read the flags.
    if (!anyParamChanged)
        return IGenerator::PrepareProcess(context);
    if (paramChanged[Helper::kSmooth] != 0)
    {
        const float seconds = kSmoothToSeconds * GetParameterValue(Helper::kSmooth);
        outputSlew.rampTime = seconds > kShortestSlewTime ? seconds : kShortestSlewTime;
        UpdateSlewStep();
    }
    if (paramChanged[kControlRate] != 0)
    {
        outputSlew.samplesPerTick =
            params[kControlRate].GetNormalizedValue() > 0.5f ? std::max(maxBlockSize, 1u) : 1u;
        UpdateSlewStep();
    }

    IGenerator::PrepareProcess(context);

    if (anyParamChanged)
    {
        if (paramChanged[Helper::kScale] != 0)
            Helper::scale = GetParameterValue(Helper::kScale);
        Helper::RebuildPointTable();
    }
    // A released gate leaves nothing being approached.
    if (paramChanged[kGateIn] != 0 && params[kGateIn].GetNormalizedValue() <= 0.5f)
    {
        SetParameterValue(Helper::kFeedbackNextPoint, 0.0f);
        SetParameterValue(Helper::kFeedbackPositionInSegment, 0.0f);
    }
    return true;
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::StoreFeedback(uint32_t index, float realValue)
{
    StoreKeptValues();
    // With no observer to tell, the write is the record's own: a repeat of
    // the stored bits leaves the record and its flags as they are.
    if (!HasObservers())
    {
        WriteValue(params[index], paramChanged[index], anyParamChanged, realValue);
        return;
    }
    SetParameterValue(index, realValue);
}

template <uint32_t P, bool R> uint32_t FunctionGenerator<P, R>::RecordOf(KeptValue which)
{
    switch (which)
    {
    case kKeptPosition:
        return Helper::kFeedbackPositionInSegment;
    case kKeptNextPoint:
        return Helper::kFeedbackNextPoint;
    case kKeptOutput:
        return Helper::kOutputValue;
    default:
        return Helper::kGateOut;
    }
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::StoreKeptRecords()
{
    for (uint32_t k = 0; k < kKeptCount; ++k)
    {
        if ((keptMask & (1u << k)) == 0)
            continue;
        // As the block would have left it: a real value, its flags cleared.
        ModuleParam& record = params[RecordOf(static_cast<KeptValue>(k))];
        record.value = kept[k];
        record.valueState = ValueNewer;
    }
    keptMask = 0;
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::RefreshBlockValues()
{
    blockValues.tensionMode = UnitModule::GetParameterValue(Helper::kTensionMode);
    blockValues.bipolar = UnitModule::GetParameterValue(Helper::kBipolar);
    blockValues.scale = UnitModule::GetParameterValue(Helper::kScale);
    blockValues.resetToLast = UnitModule::GetParameterValue(Helper::kConfResetToLastAfterOneIsFinished);
    CopiesTaken();
}

template <uint32_t P, bool R> float FunctionGenerator<P, R>::GetParameter(uint32_t index)
{
    CatchUpRender();
    StoreKeptValues();
    return RecordWriteTracker::GetParameter(index);
}

template <uint32_t P, bool R>
void FunctionGenerator<P, R>::RedeclareParameter(uint32_t index, ModuleParam record)
{
    MarkWritten();
    IGenerator::RedeclareParameter(index, std::move(record));
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::PublishOutput()
{
    WriteFeedback(Helper::kOutputValue, std::clamp(outputSlew.current, -1.0f, 1.0f));
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::Restart()
{
    CatchUpRender();
    // A restart is completed by the next Process.
    mayOweBlocks = false;
    IGenerator::Restart();
    // The new cycle starts from its own first level, not from wherever the
    // slew had got to.
    outputSlew.SetValue(restartLevel);
    SetParameterValue(Helper::kFeedbackNextPoint, 0.0f);
    SetParameterValue(Helper::kFeedbackPositionInSegment, 0.0f);
    PublishOutput();
    Helper::UpdateSegmentSlopes();
}

template <uint32_t P, bool R> float FunctionGenerator<P, R>::HeldLevel()
{
    uint64_t j = Helper::lastPoint;
    if (j > 0 && Helper::pointX[j] == Helper::pointX[j - 1])
        --j;
    return Helper::MapLevel(Helper::pointY[j]);
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::Render(const ProcessContext& context)
{
    const uint32_t steps = context.frameCount;
    // The loop below writes every step of the output.
    float* out = context.outputs != nullptr && context.outputCount > 0 ? context.outputs[0] : nullptr;

    const bool triggered =
        std::any_of(triggerBuffer, triggerBuffer + steps, [](float t) { return t > 0.5f; });
    const BlockValues& values = ReadBlockValues();
    Helper::scale = context.ActiveInput(kScaleInput) != nullptr
                        ? params[Helper::kScale].GetModulatedValue(context, kScaleInput)
                        : values.scale;

    rendering = true;
    const bool ended = mode == kOneShot && oneShotDone;
    const bool holdLast = ended && values.resetToLast > 0.5f;
    for (uint32_t i = 0; i < steps; ++i)
    {
        outputSlew.SetTarget(holdLast ? HeldLevel() : Helper::Evaluate(phaseBuffer[i]));
        const float value = outputSlew.Next();
        if (out != nullptr)
            out[i] = value;
    }

    // For display only: no change flag and no notification.
    KeepFeedback(kKeptGate, triggered || ended ? 0.0f : 1.0f);

    PublishOutput();
    rendering = false;

    // A slew step longer than the way from the output to any output of the
    // curve lands on its target, wherever it starts; NaN fails the test. Of
    // the generator's own settings, only a block's writes can change these.
    const float reach = Helper::OutputBound();
    mayOweBlocks = !synced && controlRate && rateInputMode == kNoRateInput &&
                   outputSlew.maxStep > 1.001f * (reach + std::max(reach, std::abs(outputSlew.current)));
}

template <uint32_t P, bool R> bool FunctionGenerator<P, R>::OweUnheardBlock(const ProcessContext& timing)
{
    const uint32_t n = timing.frameCount;
    // Observers hear of every display value as a block writes it.
    if (!mayOweBlocks || anyParamChanged || HasObservers() || n == 0 || n > maxBlockSize ||
        (timing.playing != 0) != lastPlaying || !std::isfinite(timing.position))
        return false;
    // The song position the owed blocks leave, which this one must not be behind.
    float previous = lastSongPosition;
    if (owedBlocks == 0)
    {
        owedFrames = n;
        owedTempo = timing.tempo;
    }
    else
    {
        if (n != owedFrames || timing.tempo != owedTempo)
            return false;
        previous = std::max(owedPosition, 0.0f);
    }
    if (timing.position < previous || !std::isfinite(previous))
        return false;
    owedPosition = timing.position;
    ++owedBlocks;
    dirty = false;
    return true;
}

template <uint32_t P, bool R> void FunctionGenerator<P, R>::TakeOwedBlocks()
{
    const uint32_t blocks = owedBlocks;
    owedBlocks = 0;
    // The owed blocks as they came: the song position of each only moves the
    // clock's bookkeeping, which the last one's leaves as all of them would.
    ProcessContext step;
    step.frameCount = owedFrames;
    step.tempo = owedTempo;
    step.position = owedPosition;
    step.playing = lastPlaying ? 1 : 0;
    const StepsTaken taken = TakeStepsWithoutRender(step, blocks);
    // What the blocks' Render would have done with the steps: an ended
    // one-shot that holds its last point evaluates nothing.
    const bool held = taken.ended && ReadBlockValues().resetToLast > 0.5f;
    const bool evaluated = held ? taken.anyRunning : true;
    const float phase = held ? taken.runningPhase : taken.phase;
    const bool gateOpen = !(taken.lastTriggered || taken.ended);
    // The slew lands on each target: the last evaluation left the display
    // values, the last block the output.
    rendering = true;
    if (evaluated)
    {
        outputSlew.SetTarget(Helper::Evaluate(phase));
        outputSlew.Next();
    }
    if (held)
    {
        outputSlew.SetTarget(HeldLevel());
        outputSlew.Next();
    }
    KeepFeedback(kKeptGate, gateOpen ? 1.0f : 0.0f);
    PublishOutput();
    rendering = false;
}

template class FunctionGenerator<16u, false>;

} // namespace Brenvik::dsp
