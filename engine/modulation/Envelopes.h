#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/LoudnessEnvelope.h"

namespace Brenvik::Processor
{

// Blocks that every silent voice's envelopes rest alike, counted once for
// all of them by the synth (Envelopes::JoinRest). Audio thread.
struct EnvelopesRest
{
    // Whether every member rested the last block and none was reached since.
    bool resting = false;
    uint32_t blockFrames = 0;
    // Frames counted since the members joined.
    uint32_t frames = 0;
    // Counted frames past which the first member would stop resting
    // (Envelopes::kMostRestedFrames).
    uint32_t room = 0;

    // Counting starts after a block of frameCount frames that the members
    // rested.
    void Start(uint32_t frameCount)
    {
        resting = true;
        blockFrames = frameCount;
        frames = 0;
        room = std::numeric_limits<uint32_t>::max();
    }
    // A block of frameCount frames like the last one counted, with room left.
    bool Alike(uint32_t frameCount) const { return frameCount == blockFrames && frames < room; }
    void Count() { frames += blockFrames; }
};

// The two envelopes of one voice. Envelope 2 shapes the voice's amplitude
// and decides its end: once its gate is low and it has fallen to 0 the voice
// is free (env2Level). Each output is scaled by a smoothed volume.
//
// Inputs: 0 and 1 modulate "Env2_Volume" and "Env1_Volume"; 2 to 5 reach
// Env1's attack, decay, sustain and release, 6 to 9 Env2's. Outputs: 0 and 1
// the two scaled envelopes, 2 (first sample only) envelope 1's raw value.
class Envelopes final : public dsp::ModuleContainer<LoudnessEnvelope, LoudnessEnvelope>
{
public:
    static constexpr uint32_t kParameterCount = 2 * LoudnessEnvelope::kParameterCount + 3;

    enum Param : uint32_t
    {
        kEnv1Volume = 2 * LoudnessEnvelope::kParameterCount,
        kEnv2Volume,
        kEnvDispersionAmount,
    };

    explicit Envelopes(std::string moduleName = "");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void Reset(bool hard) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;

    // Audio thread. When the block on context (this pair's own inputs and
    // outputs) would only hold as the last one did, counts it instead of
    // running it and answers true: the held steps are taken in one go
    // before the pair next runs or resets, as the blocks would have taken
    // them. Any voice rests so, sounding or not. inputsModulated: whether
    // some input of the pair is modulated (ProcessContext::ActiveInput), which
    // the modulations mark alike for every voice.
    // Inline: the synth asks it each block of every voice outside the shared rest.
    bool RestBlock(const dsp::ProcessContext& context, bool inputsModulated)
    {
        LeaveRest();
        if (inputsModulated || context.outputs == nullptr || context.outputCount < 2)
            return false;
        // HoldingAsBefore, its scan of the inputs made once for every voice.
        const float* out0 = context.outputs[0];
        const float* out1 = context.outputs[1];
        if (out0 == nullptr || out1 == nullptr || heldFrames == 0 || context.frameCount != heldFrames ||
            out0 != heldOutput0 || out1 != heldOutput1 || anyParamChanged || Child<0>().anyParamChanged ||
            Child<1>().anyParamChanged || restedFrames >= kMostRestedFrames)
            return false;
        restedFrames += context.frameCount;
        return true;
    }
    // Audio thread. After a block this pair rested (RestBlock), the blocks
    // counted in rest are its own too, until anything writes to it or runs
    // or resets it. rest must outlive the pair.
    void JoinRest(EnvelopesRest& rest)
    {
        joinedRest = &rest;
        restFramesSeen = rest.frames;
        const uint32_t left = restedFrames < kMostRestedFrames ? kMostRestedFrames - restedFrames : 0;
        rest.room = std::min(rest.room, rest.frames + left);
    }
    // Audio thread. Takes the frames counted in the joined rest and leaves
    // it, so that its next block asks every voice again.
    void LeaveRest()
    {
        if (joinedRest == nullptr)
            return;
        restedFrames += joinedRest->frames - restFramesSeen;
        joinedRest->resting = false;
        joinedRest = nullptr;
    }
    // Past a few minutes of rest the steps taken no longer change (the held
    // smoothers' ramps count their ticks only up to their length).
    static constexpr uint32_t kMostRestedFrames = 1u << 24;

    // Every write, reset or sizing leaves the joined rest first (JoinRest).
    bool SetParameter(uint32_t index, float normalizedValue) override;
    bool SetParameterValue(uint32_t index, float realValue) override;
    void ChangeParameterMapping(uint32_t index, const dsp::MappingChange& change) override;
    void MarkParametersChanged(bool changed) override;
    void SetSampleRate(float sampleRate, uint32_t blockSize) override;
    void ResetState() override;
    // Whether some input of context is modulated.
    static bool InputsModulated(const dsp::ProcessContext& context);

    dsp::SmootherLPF env1Gain;
    dsp::SmootherLPF env2Gain;
    float* env1Inputs[7] = {};
    float* env2Inputs[7] = {};
    // Envelope 2's first raw value of the last block.
    float env2Level = 0.0f;

    // The last block held (Holding) with no input modulating: its frame
    // count (0 when it did not) and the outputs it wrote its values into.
    uint32_t heldFrames = 0;
    const float* heldOutput0 = nullptr;
    const float* heldOutput1 = nullptr;

private:
    static std::vector<dsp::ModuleParam> OwnParams();
    void TakeRestedBlocks();
    // Frames of the blocks RestBlock counted and their held steps not yet taken.
    uint32_t restedFrames = 0;
    EnvelopesRest* joinedRest = nullptr;
    uint32_t restFramesSeen = 0;
    // Audio thread. Both envelopes hold (ADSR::Holding) and both gains have
    // settled on this block's targets: the block would write one value per
    // output. own is the envelopes' context, its inputs Env1's.
    bool Holding(const dsp::ProcessContext& context, const dsp::ProcessContext& own);
    // Audio thread. The block is another of the hold the last block took,
    // unmodulated and with nothing written since: it would write the same
    // values into the same outputs.
    bool HoldingAsBefore(const dsp::ProcessContext& context, const float* out0, const float* out1);
};

} // namespace Brenvik::Processor
