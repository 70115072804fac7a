#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/Observable.h"
#include "engine/framework/RecordWriteTracker.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/modulation/IGenerator.h"
#include "engine/modulation/function/FunctionHelper.h"

namespace Brenvik::dsp
{

// A multi-segment modulation shape ("function") played by the generator
// phase: once from its gate (one-shot), in a loop, or locked to the song.
// The output is slew limited by "Smooth". The generator publishes the point
// it is approaching, its position inside the segment, its output value and a
// gate that drops in a block where a cycle starts.
//
// Input 1 modulates "Scale"; output 0 receives one value per step.
template <uint32_t PointCount, bool RandomizePoints>
class FunctionGenerator final
    : public RecordWriteTracker<Observable<IGenerator>>,
      public FunctionHelper<PointCount, FunctionGenerator<PointCount, RandomizePoints>,
                            IGenerator::kParameterCount, RandomizePoints>
{
public:
    using Helper =
        FunctionHelper<PointCount, FunctionGenerator, IGenerator::kParameterCount, RandomizePoints>;

    static constexpr uint32_t kParameterCount = Helper::kFunctionParamEnd;
    // "Scale" modulation input.
    static constexpr uint32_t kScaleInput = 1;

    explicit FunctionGenerator(std::string moduleName = "");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    // Audio thread.
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    void Restart() override;
    // Audio thread.
    void Render(const ProcessContext& context) override;

    // Audio thread. A block whose output no one reads (a function switched
    // off) may be owed: the generator takes its steps, and evaluates its
    // curve, only when its output or its display values are next looked at
    // or another block comes, giving what the owed blocks would have left.
    // Owed only when that gives the same: nothing written since the last
    // block, a slew that reaches any output of the curve in one step,
    // blocks StepWithoutRender takes, all alike (length, tempo, transport)
    // and the song position not moving back. False, changing nothing, for a
    // block that must run now. timing is the block's context; its channels
    // are not read, so none may modulate "Scale".
    bool OweUnheardBlock(const ProcessContext& timing);
    // Audio thread. blocks more blocks like the ones the generator owed
    // (OweUnheardBlock), the last at position, counted by an owner for it.
    // If it owes none now it owes these of frames frames at tempo.
    void OweMore(uint32_t blocks, uint32_t frames, float tempo, float position)
    {
        if (owedBlocks == 0)
        {
            owedFrames = frames;
            owedTempo = tempo;
        }
        owedBlocks += blocks;
        owedPosition = position;
    }

    // A display value (playback feedback, output): written like any real
    // value; with no observer to tell, straight into its record, or, inside
    // a block, kept until someone reads it. Audio thread.
    void WriteFeedback(uint32_t index, float realValue)
    {
        // A block's display values wait beside the generator's state: the
        // flags such a write would raise are cleared after the block anyway.
        if (rendering && !HasObservers())
        {
            if (index == Helper::kFeedbackPositionInSegment)
                return KeepFeedback(kKeptPosition, realValue);
            if (index == Helper::kFeedbackNextPoint)
                return KeepFeedback(kKeptNextPoint, realValue);
            if (index == Helper::kOutputValue)
                return KeepFeedback(kKeptOutput, realValue);
        }
        StoreFeedback(index, realValue);
    }

    // The record's real value; the values a block reads come from their
    // copies beside the generator's state. Hides UnitModule's.
    float GetParameterValue(uint32_t index)
    {
        if (index == Helper::kTensionMode)
            return ReadBlockValues().tensionMode;
        if (index == Helper::kBipolar)
            return ReadBlockValues().bipolar;
        CatchUpRender();
        StoreKeptValues();
        return UnitModule::GetParameterValue(index);
    }

    // Every access to the records first takes in the kept display values.
    float GetParameter(uint32_t index) override;
    // Hides IGenerator's. Not for the audio thread.
    void RedeclareParameter(uint32_t index, ModuleParam record);

    // The slew-limited output, the value the generator reports.
    float Output()
    {
        CatchUpRender();
        return outputSlew.current;
    }

    // The curve's value at phase 0 at the last reset; a restart starts from it.
    float restartLevel = 0.0f;
    // Its step is the largest change of the output per step.
    SmootherSRL outputSlew;

private:
    // Parameters a block reads, copied from their records when a write made
    // the copies stale.
    struct BlockValues
    {
        float tensionMode = 0.0f;
        float bipolar = 0.0f;
        float scale = 1.0f;
        float resetToLast = 0.0f;
    };
    // The display values a block wrote, not yet in their records: bit k for
    // the value of kept[k].
    enum KeptValue : uint32_t
    {
        kKeptPosition,
        kKeptNextPoint,
        kKeptOutput,
        kKeptGate,
        kKeptCount,
    };

    const BlockValues& ReadBlockValues()
    {
        if (CopiesStale())
            RefreshBlockValues();
        return blockValues;
    }
    void RefreshBlockValues();
    // Audio thread.
    void KeepFeedback(KeptValue which, float realValue)
    {
        kept[which] = realValue;
        keptMask |= 1u << which;
    }
    // A display value written into its record. Audio thread.
    void StoreFeedback(uint32_t index, float realValue);
    // Writes the kept display values into their records. Audio thread.
    void StoreKeptValues()
    {
        if (keptMask != 0)
            StoreKeptRecords();
    }
    void StoreKeptRecords();
    void BeforeRecordAccess() override
    {
        CatchUpRender();
        StoreKeptValues();
    }
    // Takes the owed blocks: their steps and what their Render would have
    // left, the output on the curve and the display values. Audio thread.
    void CatchUpRender()
    {
        if (owedBlocks != 0)
            TakeOwedBlocks();
    }
    void TakeOwedBlocks();
    static uint32_t RecordOf(KeptValue which);

    BlockValues blockValues;
    float kept[kKeptCount] = {};
    uint32_t keptMask = 0;
    // Inside Render, where the display values are kept rather than stored.
    bool rendering = false;
    // Blocks may be owed (OweUnheardBlock): the last Render left the output
    // where any output of the curve is reached in one step of the slew, so
    // only the last owed block's output is left, and the generator steps as
    // StepWithoutRender takes it.
    bool mayOweBlocks = false;
    // Blocks owed since the last one taken, and what they were like.
    uint32_t owedBlocks = 0;
    uint32_t owedFrames = 0;
    float owedTempo = 0.0f;
    float owedPosition = 0.0f;

    void UpdateSlewStep();
    // Inlined: every block publishes its output. Audio thread.
    [[gnu::always_inline]] inline void PublishOutput();
    // The level an ended one-shot holds: the last point's, or its stacked
    // neighbour's. Audio thread.
    float HeldLevel();
};

extern template class FunctionGenerator<16u, false>;

} // namespace Brenvik::dsp
