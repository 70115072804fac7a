#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/modulation/function/MorvFunction.h"

namespace Brenvik::Processor
{

// Blocks that several functions rest alike, counted once for all of them:
// a voice's four (Functions), or every voice's, by the synth
// (Functions::JoinRest). Audio thread.
struct FunctionsRest
{
    // Whether every member rested the last block and none was reached since.
    bool resting = false;
    uint32_t blocks = 0;
    uint32_t frames = 0;
    float tempo = 0.0f;
    bool playing = false;
    float position = 0.0f;

    // A block on context is like the last one counted: the same length,
    // tempo and transport, the song position not moving back.
    bool Alike(const dsp::ProcessContext& context) const
    {
        return context.frameCount == frames && context.tempo == tempo && (context.playing != 0) == playing &&
               std::isfinite(context.position) && !(context.position < std::max(position, 0.0f));
    }
    void Count(const dsp::ProcessContext& context)
    {
        ++blocks;
        position = context.position;
    }
    // Counting starts after a block on context that every member rested.
    void Start(const dsp::ProcessContext& context)
    {
        resting = true;
        frames = context.frameCount;
        tempo = context.tempo;
        playing = context.playing != 0;
        position = context.position;
    }
};

// The four function sources of one voice, "Func1" to "Func4", run in order
// once per block. A note start restarts those with "KeyTrig" on.
//
// Input k (0 to 3) reaches function k + 1 unread, input k + 4 modulates its
// amount. Output k receives, in its first frame, the value of function k + 1
// for the block: in the synth, the voice's modulation sources 0 to 3.
class Functions final : public dsp::ModuleContainer<MorvFunction, MorvFunction, MorvFunction, MorvFunction>
{
public:
    static constexpr uint32_t kFunctionCount = 4;
    static constexpr uint32_t kParameterCount = kFunctionCount * MorvFunction::kParameterCount;
    // Retrigger's argument for all four functions.
    static constexpr int32_t kAllFunctions = -1;

    Functions();
    // Holds pointers to its own children.
    Functions(const Functions&) = delete;
    Functions& operator=(const Functions&) = delete;

    // Hands every function its share of the blocks owed together first.
    MorvFunction& Function(uint32_t k)
    {
        StopOwingTogether();
        return *functions[k];
    }

    // Every access hands the functions the blocks they owe together first
    // (see OwesTogether).
    bool SetParameter(uint32_t index, float normalizedValue) override;
    bool SetParameterValue(uint32_t index, float realValue) override;
    float GetParameter(uint32_t index) override;
    dsp::ModuleParam* ParameterRecord(uint32_t index) override;
    void ChangeParameterMapping(uint32_t index, const dsp::MappingChange& change) override;
    void SetSampleRate(float sampleRate, uint32_t blockSize) override;
    void Reset(bool hard) override;
    void ResetState() override;

    // Sizes the scratch buffers of the raw generator outputs. Not for the
    // audio thread.
    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;

    // Audio thread. When all four functions owe their blocks together
    // (OwesTogether) and nothing was written since, counts the block on
    // context as Process would, without the rest of a module's round, and
    // answers true. Inline: the synth asks it of every voice every block.
    bool RestBlock(const dsp::ProcessContext& context)
    {
        LeaveRest();
        if (dirty || anyParamChanged || !OwesTogether(context))
            return false;
        OweBlockTogether(context);
        return true;
    }

    // Audio thread. After a block these functions rested (RestBlock), the
    // blocks counted in rest are theirs too, until anything reaches them.
    // rest must outlive them.
    void JoinRest(FunctionsRest& rest)
    {
        joinedRest = &rest;
        restBlocksSeen = rest.blocks;
    }
    // Audio thread. Takes the blocks counted in the joined rest and leaves
    // it, so that its next block asks every voice again.
    void LeaveRest()
    {
        if (joinedRest == nullptr)
            return;
        TakeJoinedBlocks();
        joinedRest->resting = false;
        joinedRest = nullptr;
    }

    // Restarts function 0 to 3, or all four with kAllFunctions, when its
    // "KeyTrig" is on; any other index does nothing. Called at a note start.
    // Audio thread.
    void Retrigger(int32_t function);

    // One block each, in one allocation; null before the first sizing.
    dsp::AlignedFloats scratchStorage;
    std::array<float*, kFunctionCount> scratch = {};

private:
    void RetriggerFunction(MorvFunction& function);
    // Audio thread. The four functions owed the last block (each one's
    // MorvFunction::OweUnheardBlock), and this block is like it: the same
    // length, tempo and transport, the song position not moving back. Then
    // the block is counted here for all four, and handed to each when it is
    // next reached.
    bool OwesTogether(const dsp::ProcessContext& context) const
    {
        return together.resting && together.Alike(context);
    }
    // Counts a block that all four owe, writing their switched-off values.
    void OweBlockTogether(const dsp::ProcessContext& context)
    {
        together.Count(context);
        if (context.outputs == nullptr)
            return;
        for (uint32_t k = 0; k < std::min(kFunctionCount, context.outputCount); ++k)
        {
            if (float* value = context.outputs[k])
                value[0] = 0.0f;
        }
    }
    // Takes the blocks counted in the joined rest since it last did, and
    // stays in it: they are the four functions' to owe together.
    void TakeJoinedBlocks()
    {
        if (joinedRest == nullptr || joinedRest->blocks == restBlocksSeen)
            return;
        together.blocks += joinedRest->blocks - restBlocksSeen;
        together.position = joinedRest->position;
        restBlocksSeen = joinedRest->blocks;
    }
    // Function k takes the blocks counted for it since it last did; the
    // others go on owing theirs, here and in the joined rest.
    void HandOver(uint32_t k);
    // Every function takes its blocks, and none are counted here until the
    // four owe a block again.
    void StopOwingTogether();

    std::array<MorvFunction*, kFunctionCount> functions = {};
    // The blocks all four owe, counted here as the synth counts them for
    // every voice.
    FunctionsRest together;
    std::array<uint32_t, kFunctionCount> blocksHandedOver = {};
    FunctionsRest* joinedRest = nullptr;
    uint32_t restBlocksSeen = 0;
};

} // namespace Brenvik::Processor
