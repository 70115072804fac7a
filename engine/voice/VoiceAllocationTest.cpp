// Counts heap allocations while the voice modules render.

#include <gtest/gtest.h>

#include <memory>

#include "basictools/testing/AllocationCounter.h"
#include "engine/framework/ModuleCloner.h"
#include "engine/testing/ModuleRig.h"
#include "engine/testing/TestRates.h"
#include "engine/voice/FilterSpreaded.h"
#include "engine/voice/Osc.h"
#include "engine/voice/VCA.h"
#include "engine/voice/VoiceKiller.h"

namespace Brenvik::Processor
{
namespace
{

using dsp::testing::ModuleRig;

using Brenvik::dsp::testing::kBlock;

// Construction, SetSampleRate and the rigs' buffers may allocate freely, so all of them come
// before the counter starts. What is measured is 200 blocks of rendering, including a block whose
// parameters have just changed.
TEST(VoiceAllocationTest, RenderingAllocatesNothing)
{
    auto oscillators = std::make_unique<Osc>("Osc", Osc::Dispersions{dsp::MakeGaussianDispersion(22, 0.005f),
                                                                     dsp::MakeGaussianDispersion(23, 0.005f),
                                                                     dsp::MakeGaussianDispersion(24, 0.02f),
                                                                     dsp::MakeGaussianDispersion(25, 0.02f)});
    auto filters = std::make_unique<dsp::ModuleCloner<FilterSpreaded, 16, 0, 2>>(
        "Filter", dsp::ModuleCloner<FilterSpreaded, 16, 0, 2>::Dispersions{
                      dsp::MakeGaussianDispersion(6, 0.06f), dsp::MakeGaussianDispersion(7, 0.15f)});
    auto killers = std::make_unique<dsp::ModuleCloner<VoiceKiller, 16, 0, 0>>(
        "", dsp::ModuleCloner<VoiceKiller, 16, 0, 0>::Dispersions{});
    dsp::VCA vca("VCA_Left");
    // Sizing happens here, outside the count: a VoiceKiller, for one, resizes its gain buffer when
    // it is told the sample rate and block size.
    for (dsp::Module* module :
         {static_cast<dsp::Module*>(oscillators.get()), static_cast<dsp::Module*>(filters.get()),
          static_cast<dsp::Module*>(killers.get()), static_cast<dsp::Module*>(&vca)})
        module->SetSampleRate(48000.0f, kBlock);
    oscillators->SetParameter(MorvOsc::Saw1, 1.0f);
    oscillators->SetParameter(MorvOsc::Sync, 1.0f);
    oscillators->SetParameter(MorvOsc::Xmod, 0.5f);
    oscillators->SetParameter(MorvOsc::NoiseLevel, 0.5f);

    ModuleRig oscBuffers(oscillators->inputCount, oscillators->outputCount, kBlock);
    ModuleRig filterBuffers(filters->inputCount, filters->outputCount, kBlock);
    ModuleRig killerBuffers(killers->inputCount, killers->outputCount, kBlock);
    ModuleRig vcaBuffers(2, 1, kBlock);
    // Spread amount and global modulation on voice 0.
    oscBuffers.Input(16)[0] = 0.2f;
    oscBuffers.Input(17)[0] = 0.1f;
    filterBuffers.Input(9)[0] = 0.3f;

    // Nothing may be built between this line and the stop below, or its allocations would be
    // charged to the renderers.
    Brenvik::testing::StartCountingAllocations();
    for (int block = 0; block < 200; ++block)
    {
        // The first 50 blocks run on the starting settings and the other 150 on the changed ones,
        // so both the steady state and the reaction to a change are counted.
        if (block == 50)
        {
            // Changes the modules react to inside a block.
            filters->SetParameter(Filter::FourPoleMode, 1.0f);
            filters->SetParameter(Filter::OptimLevel, 1.0f);
            // Writes the state value itself, as the killer does for its own transitions, and
            // starts a fade that has to end within the remaining blocks.
            killers->SetParameterValue(VoiceKiller::kStateParam, VoiceKiller::Fading);
            oscillators->SetParameter(MorvOsc::Freq1, 0.7f);
            vcaBuffers.Input(1)[0] = -0.5f;
        }
        dsp::ProcessSubModule(*oscillators, oscBuffers.Context(kBlock));
        dsp::ProcessSubModule(*filters, filterBuffers.Context(kBlock));
        dsp::ProcessSubModule(*killers, killerBuffers.Context(kBlock));
        dsp::ProcessSubModule(vca, vcaBuffers.Context(kBlock));
    }
    // The count is taken before the modules and rigs are destroyed and before the next check, so
    // only the loop is measured.
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    // Proves that the fade really ran inside the count: a killer moves from Fading to Silent only
    // when Process has brought its ramp to the end, 144 samples at 48 kHz.
    EXPECT_EQ(killers->Clone(0).GetState(), VoiceKiller::Silent);
}

} // namespace
} // namespace Brenvik::Processor
