#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/framework/ProcessContext.h"

namespace Brenvik::engine
{

// Module M presented to its parent with In inputs and Out outputs: M's own
// outputs beyond Out are handed null (M leaves them unwritten), and inputs
// the parent leaves unconnected are null (M reads them as silence). The
// parameters, state and processing are M's.
template <typename M, uint32_t In, uint32_t Out> class IOSubset : public M
{
public:
    template <typename... Args>
    explicit IOSubset(Args&&... args)
        : M(std::forward<Args>(args)...), ownOutputCount(this->outputCount),
          outputTable(std::max(ownOutputCount, Out), nullptr)
    {
        this->inputCount = In;
        this->outputCount = Out;
    }

    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override
    {
        return M::PrepareProcess(Adapt(context));
    }

    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override { return M::Process(Adapt(context)); }

private:
    dsp::ProcessContext Adapt(const dsp::ProcessContext& context)
    {
        for (uint32_t i = 0; i < In; ++i)
            inputTable[i] = context.inputs != nullptr && i < context.inputCount ? context.inputs[i] : nullptr;
        std::fill(outputTable.begin(), outputTable.end(), nullptr);
        for (uint32_t i = 0; i < Out; ++i)
            outputTable[i] =
                context.outputs != nullptr && i < context.outputCount ? context.outputs[i] : nullptr;
        dsp::ProcessContext adapted = context;
        adapted.inputs = inputTable;
        adapted.inputCount = In;
        adapted.outputs = outputTable.data();
        adapted.outputCount = ownOutputCount;
        return adapted;
    }

    uint32_t ownOutputCount;
    float* inputTable[In] = {};
    std::vector<float*> outputTable;
};

} // namespace Brenvik::engine
