/*
 * Wires two Filter copies into one voice's spreader: a layout routes inputs and outputs to each
 * copy for the base constructor, and the constructor body then installs the parameter definitions.
 */
#include "engine/voice/FilterSpreaded.h"

#include <string>

#include "basictools/math/mapping/PotardMappingUtils.h"

namespace Brenvik::Processor
{

namespace
{

using MappingTools::kMappingBipolarExp;
using MappingTools::kMappingLinear;

FilterSpreaded::Layout FilterLayout()
{
    FilterSpreaded::Layout layout;
    // Copy B has its own two audio inputs and cutoff offset; resonance,
    // envelope and the third audio input are shared.
    layout.inputsA = {0, 1, 2, 3, 4, 5};
    // The position is the copy's own input and the number is the spreader's: copy B's input 1
    // reads input 7, while its input 3 reads input 3 just as copy A's does.
    layout.inputsB = {6, 7, 8, 3, 4, 5};
    layout.outputsA = {0};
    layout.outputsB = {1};
    layout.amountInputs = {10};
    layout.globalInput = 9;
    return layout;
}

dsp::ModuleParam FilterSpreadAmount(const std::string& name, float range)
{
    return dsp::ModuleParam(name, kMappingBipolarExp, false, -range, range, 1.0f, 0.0f);
}

} // namespace

FilterSpreaded::FilterSpreaded()
    : ModuleSpreader("", kInputCount, kOutputCount, {{{Filter::Freq, Filter::CutoffOffset}}}, FilterLayout(),
                     std::string())
{
    params[kFirstAmountParam] = FilterSpreadAmount("SpreadAmount1", 0.25f);
    params[kGlobalAmountParam] = FilterSpreadAmount("SpreadGlobalAmount", 0.25f);

    const dsp::ModuleParam key("KeyCV", kMappingLinear, false, -2.0f, 9.0f, 0.0f, 0.0f);
    for (Filter* copy : {&copyA, &copyB})
    {
        // This writes the parameter directly instead of through a setter, so the two changed flags
        // below have to be raised by hand for each copy.
        copy->params[Filter::KeyCV] = key;
        copy->paramChanged[Filter::KeyCV] = 1;
        copy->anyParamChanged = true;
    }
    params[Filter::KeyCV] = key;

    params[kFirstAmountParam] = FilterSpreadAmount("SpreadAmount1", 1.0f);
    params[kGlobalAmountParam] = FilterSpreadAmount("SpreadGlobalAmount", 1.0f);
    SetParameter(kFirstAmountParam, 1.0f);
}

} // namespace Brenvik::Processor
