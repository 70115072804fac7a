/*
 * Turns a chorus into a flanger by reshaping its parameter ranges at construction, then steering
 * its delay and depth from two extra parameters. A reset, or a change seen before a block,
 * recomputes both chorus values; the rendering itself is left to the chorus.
 */
#include "engine/fx/chorus/Flanger.h"

#include <utility>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/fx/common/ParamRedeclare.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingLinear;

std::vector<ModuleParam> FlangerParams()
{
    // DriveChorus reads these by position, so the order here must match its indices 0 and 1.
    std::vector<ModuleParam> params;
    params.emplace_back("MinDelay");
    params.emplace_back("DepthFlanger");
    return params;
}

} // namespace

Flanger::Flanger(std::string moduleName)
    : ModuleContainer<Chorus>(std::move(moduleName), 5, 2, FlangerParams(), "Chorus")
{
    Chorus& chorus = GetChorus();
    RedeclareMapped(chorus, Chorus::kDelay, kMappingLinear, 0.0f, 30.0f, 1.0f, true);
    RedeclareMapped(chorus, Chorus::kDepth, kMappingLinear, 0.0f, 10.0f, 1.0f, true);
    RedeclareStepped(chorus, Chorus::kVoices, 8, 1.0f, 1.0f, true);
    RedeclareMapped(chorus, Chorus::kDryWet, kMappingLinear, 0.0f, 1.0f, 1.0f, true);
    RedeclareMapped(chorus, Chorus::kFeedback, kMappingLinear, -1.0f, 1.0f, 1.0f, true);
    SetParameter(Chorus::kLPFOn, 1.0f);
    SetParameter(Chorus::kHPFOn, 1.0f);
    // The redeclaration above kept the chorus's old voice count, so the single voice has to be set
    // explicitly.
    SetParameterValue(Chorus::kVoices, 1.0f);
}

void Flanger::OnSampleRateChanged(float, uint32_t)
{
}

void Flanger::DriveChorus()
{
    const float minDelay = extraParams[0].GetValue();
    const float depth = extraParams[1].GetValue();
    SetParameterValue(Chorus::kDepth, depth);
    // With a minimum of 2 and a depth of 3 the centre is 5, and a swing of 3 either way spans 2 to
    // 8.
    SetParameterValue(Chorus::kDelay, minDelay + depth);
}

void Flanger::OnReset(bool)
{
    DriveChorus();
}

// Audio thread.
bool Flanger::PrepareProcess(const ProcessContext&)
{
    if (paramChanged[0] != 0 || paramChanged[1] != 0)
        DriveChorus();
    return true;
}

// Audio thread.
bool Flanger::Process(const ProcessContext& context)
{
    ProcessSubModule(GetChorus(), context);
    return true;
}

} // namespace Brenvik::dsp
