/*
 * Runs four child functions as one module and puts off the work of blocks that they can owe
 * instead of processing. When all four owe the same block, later blocks like it are added to one
 * shared count, so such a block costs a single step. Anything that reads or changes a function
 * first passes its part of that count on through HandOver, and a change, reset or differing block
 * ends the sharing for all four. Otherwise Process asks each function in turn whether it can owe
 * the block and runs those that cannot.
 */
#include "engine/modulation/function/Functions.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::Processor
{

namespace
{

float* ChannelAt(float** channels, uint32_t count, uint32_t index)
{
    return channels != nullptr && index < count ? channels[index] : nullptr;
}

} // namespace

Functions::Functions()
    : ModuleContainer("", 8, 4, {}, 1u, 2u, 3u, 4u), functions{&Child<0>(), &Child<1>(), &Child<2>(),
                                                               &Child<3>()}
{
}

// Cuts one storage block into equal slices, one per function: with a length of 64, function 2
// starts at offset 128. A length of 0 leaves null pointers.
void Functions::OnSampleRateChanged(float /*sampleRate*/, uint32_t blockSize)
{
    const uint32_t length = dsp::SizeBlockBuffers(scratchStorage, blockSize, kFunctionCount);
    for (uint32_t k = 0; k < kFunctionCount; ++k)
        scratch[k] = length > 0 ? scratchStorage.data() + k * length : nullptr;
}

void Functions::OnReset(bool /*hard*/)
{
}

bool Functions::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    return true;
}

void Functions::HandOver(uint32_t k)
{
    TakeJoinedBlocks();
    if (!together.resting)
        return;
    // The difference from what this function already took keeps a block from being owed twice. If
    // 10 blocks are counted and 6 were taken at an earlier read, 4 are passed on now.
    const uint32_t blocks = together.blocks - blocksHandedOver[k];
    if (blocks != 0)
        functions[k]->OweMore(blocks, together.frames, together.tempo, together.position);
    blocksHandedOver[k] = together.blocks;
}

void Functions::StopOwingTogether()
{
    LeaveRest();
    for (uint32_t k = 0; k < kFunctionCount; ++k)
        HandOver(k);
    // Cleared last, because HandOver returns early once the flag is down and the counted blocks
    // would be lost.
    together.resting = false;
}

bool Functions::SetParameter(uint32_t index, float normalizedValue)
{
    // Ends the sharing before the value changes, so blocks counted so far are handed over ahead of
    // the new setting. The other changing calls keep this order.
    StopOwingTogether();
    return ModuleContainer::SetParameter(index, normalizedValue);
}

bool Functions::SetParameterValue(uint32_t index, float realValue)
{
    StopOwingTogether();
    return ModuleContainer::SetParameterValue(index, realValue);
}

float Functions::GetParameter(uint32_t index)
{
    // A read leaves the functions owing: only the one read takes its blocks.
    const uint32_t k = index / MorvFunction::kParameterCount;
    // An index past the last function hands nothing over and goes straight to the container.
    if (k < kFunctionCount)
        HandOver(k);
    return ModuleContainer::GetParameter(index);
}

dsp::ModuleParam* Functions::ParameterRecord(uint32_t index)
{
    // The returned pointer is writable, so this counts as a change and not as a read.
    StopOwingTogether();
    return ModuleContainer::ParameterRecord(index);
}

void Functions::ChangeParameterMapping(uint32_t index, const dsp::MappingChange& change)
{
    StopOwingTogether();
    ModuleContainer::ChangeParameterMapping(index, change);
}

void Functions::SetSampleRate(float sampleRate, uint32_t blockSize)
{
    StopOwingTogether();
    ModuleContainer::SetSampleRate(sampleRate, blockSize);
}

void Functions::Reset(bool hard)
{
    StopOwingTogether();
    ModuleContainer::Reset(hard);
}

void Functions::ResetState()
{
    StopOwingTogether();
    ModuleContainer::ResetState();
}

bool Functions::Process(const dsp::ProcessContext& context)
{
    LeaveRest();
    if (OwesTogether(context))
    {
        OweBlockTogether(context);
        return true;
    }
    StopOwingTogether();

    // One context serves the four functions; only their buffers differ.
    float* inputs[2] = {};
    float* outputs[2] = {};
    dsp::ProcessContext functionContext = context;
    functionContext.inputs = inputs;
    functionContext.inputCount = 2;
    functionContext.outputs = outputs;
    functionContext.outputCount = 2;
    // The block's timing alone, for the functions that owe it.
    dsp::ProcessContext timing = context;
    timing.inputs = timing.outputs = nullptr;
    timing.inputCount = timing.outputCount = 0;
    uint32_t owed = 0;
    for (uint32_t k = 0; k < kFunctionCount; ++k)
    {
        float* value = ChannelAt(context.outputs, context.outputCount, k);
        if (functions[k]->OweUnheardBlock(timing, value))
        {
            ++owed;
            continue;
        }
        // Function 1 reads channels 1 and 5; a channel the host context lacks arrives as null.
        inputs[0] = ChannelAt(context.inputs, context.inputCount, k);
        inputs[1] = ChannelAt(context.inputs, context.inputCount, k + kFunctionCount);
        outputs[0] = scratch[k];
        outputs[1] = value;
        dsp::ProcessSubModule(*functions[k], functionContext);
    }
    // All four owe this block: blocks like it are counted here.
    if (owed == kFunctionCount)
    {
        together.Start(context);
        // Each function has already noted this block itself, so the shared count starts at zero,
        // not one.
        together.blocks = 0;
        blocksHandedOver.fill(0);
    }
    return true;
}

void Functions::RetriggerFunction(MorvFunction& function)
{
    if (function.OwnNormalized(MorvFunction::kKeyTrig) <= 0.5f)
        return;
    // Low then high: the gate is marked changed and ends high, so the
    // generator restarts in its next block.
    MorvFunction::Generator& generator = function.GetGenerator();
    generator.SetParameter(MorvFunction::Generator::kGateIn, 0.0f);
    generator.SetParameter(MorvFunction::Generator::kGateIn, 1.0f);
}

void Functions::Retrigger(int32_t function)
{
    // The sharing ends even when the index matches no function; such an index then does nothing
    // more.
    StopOwingTogether();
    if (function == kAllFunctions)
    {
        for (MorvFunction* each : functions)
            RetriggerFunction(*each);
    }
    else if (function >= 0 && function < static_cast<int32_t>(kFunctionCount))
    {
        RetriggerFunction(*functions[static_cast<uint32_t>(function)]);
    }
}

} // namespace Brenvik::Processor
