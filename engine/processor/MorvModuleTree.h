#pragma once

#include <array>
#include <cstdint>

#include "engine/framework/ModuleCloner.h"
#include "engine/fx/FXVariant.h"
#include "engine/modulation/Envelopes.h"
#include "engine/modulation/ModulationManager.h"
#include "engine/modulation/arpeggiator/ArpSeq.h"
#include "engine/modulation/function/Functions.h"
#include "engine/processor/ProcessorParameters.h"
#include "engine/processor/SynthProcessor.h"
#include "engine/voice/FilterSpreaded.h"
#include "engine/voice/Osc.h"
#include "engine/voice/VCA.h"
#include "engine/voice/VoiceKiller.h"

namespace Brenvik::Processor
{

// The per-voice module cloners of the synth: 16 clones each, with their
// dispersion seed parameters.
using FilterCloner = dsp::ModuleCloner<FilterSpreaded, 16, 0, 2>;
using EnvelopesCloner = dsp::ModuleCloner<Envelopes, 16, 0, 6>;
using FunctionsCloner = dsp::ModuleCloner<Functions, 16, 0, 0>;
using VoiceKillerCloner = dsp::ModuleCloner<VoiceKiller, 16, 0, 0>;

// The synth container over its ten modules. Their order and parameter counts
// fix the engine ids 0 to 2340, by which the plug-in binds its parameters.
using MorvSynthProcessor =
    SynthProcessor<256, 10, true, Osc, FilterCloner, EnvelopesCloner, FunctionsCloner, VoiceKillerCloner,
                   dsp::VCA, dsp::VCA, engine::ArpSeq<1>, ModulationManager, FXContainer>;

// Positions of the modules in the synth container, and the engine id of the
// first parameter of each: the sum of the counts before it.
enum TreeModule : uint32_t
{
    kOscModule = 0,
    kFilterModule,
    kEnvelopesModule,
    kFunctionsModule,
    kVoiceKillerModule,
    kVCALeftModule,
    kVCARightModule,
    kArpModule,
    kModulationModule,
    kFXModule,
    kTreeModuleCount,
};

struct TreeIds
{
    static constexpr uint32_t kOsc = 0;
    static constexpr uint32_t kFilter = kOsc + Osc::kParameterCount;
    static constexpr uint32_t kEnvelopes = kFilter + FilterCloner::kParameterCount;
    static constexpr uint32_t kFunctions = kEnvelopes + EnvelopesCloner::kParameterCount;
    static constexpr uint32_t kVoiceKiller = kFunctions + FunctionsCloner::kParameterCount;
    static constexpr uint32_t kVCALeft = kVoiceKiller + VoiceKillerCloner::kParameterCount;
    static constexpr uint32_t kVCARight = kVCALeft + dsp::VCA::kParameterCount;
    static constexpr uint32_t kArp = kVCARight + dsp::VCA::kParameterCount;
    static constexpr uint32_t kModulation = kArp + engine::ArpSeq<1>::kParameterCount;
    static constexpr uint32_t kFX = kModulation + ModulationManager::kParameterCount;
    static constexpr uint32_t kEnd = kFX + FXContainer::kParameterCount;
};

// The contract with the plug-in: a module whose count drifts moves every id
// after it.
static_assert(TreeIds::kFilter == 36 && TreeIds::kEnvelopes == 51 && TreeIds::kFunctions == 96);
static_assert(TreeIds::kVoiceKiller == 540 && TreeIds::kVCALeft == 541 && TreeIds::kVCARight == 543);
static_assert(TreeIds::kArp == 545 && TreeIds::kModulation == 645 && TreeIds::kFX == 1835);
static_assert(TreeIds::kEnd == kFirstOwnParamId &&
              MorvSynthProcessor::kFirstProcessorParamId == TreeIds::kEnd);
static_assert(FXVariant::kParameterCount == 168 && FXVariant::kChildParameterCount == 162);

// Per-voice random offsets handed to the cloners at construction: clone
// parameter and standard deviation, each table seeded from the clock.
Osc::Dispersions OscDispersions();
FilterCloner::Dispersions FilterDispersions();
EnvelopesCloner::Dispersions EnvelopeDispersions();

} // namespace Brenvik::Processor
