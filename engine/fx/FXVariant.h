#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/ModuleVariant.h"
#include "engine/fx/bitcrusher/BitCrusher.h"
#include "engine/fx/chorus/Chorus.h"
#include "engine/fx/chorus/Flanger.h"
#include "engine/fx/delay/Delay.h"
#include "engine/fx/dynamics/Compressor.h"
#include "engine/fx/filter/MultiModeFilterPresetOlvaneFX.h"
#include "engine/fx/overdrive/TubeScreamer808.h"
#include "engine/fx/phaser/Phaser.h"
#include "engine/fx/rack/BypassedModule.h"
#include "engine/fx/rack/FXContainer.h"
#include "engine/fx/rack/IOSubset.h"
#include "engine/fx/reverb/Reverb.h"

namespace Brenvik::Processor
{

// The ten effect types of a rack slot, in type-number order.
using FXVariantBase =
    engine::ModuleVariant<3, 2, BypassedModule, dsp::Reverb, dsp::Delay, dsp::Chorus, dsp::Flanger,
                          dsp::Phaser, dsp::TubeScreamer808, dsp::Compressor,
                          engine::IOSubset<dsp::BitCrusher, 10, 2>, dsp::MultiModeFilterPresetOlvaneFX>;

// One slot of the product's effect rack: the generic slot over the ten types
// plus one "Dry_Wet" control that sets the mix of every type at once, a slot
// that passes its input while bypassed, the product's knob ranges and fixed
// settings of the effects, and a compressor meter that drops to 0 while the
// slot is bypassed.
class FXVariant : public FXVariantBase
{
public:
    enum Type : uint32_t
    {
        kPassThrough = 0,
        kReverb,
        kDelay,
        kChorus,
        kFlanger,
        kPhaser,
        kOverdrive,
        kCompressor,
        kBitCrusher,
        kFilter,
    };

    static constexpr uint32_t kDryWetOwn = kOwnParameterCount;
    static constexpr uint32_t kParameterCount = kChildParameterCount + kOwnParameterCount + 1;
    static constexpr uint32_t kModuleTypeIndex = kChildParameterCount + kModuleType;
    static constexpr uint32_t kBypassIndex = kChildParameterCount + kBypass;
    static constexpr uint32_t kCopyOnBypassIndex = kChildParameterCount + kCopyOnBypass;
    static constexpr uint32_t kCrossfadeOnBypassIndex = kChildParameterCount + kCrossfadeOnBypass;
    static constexpr uint32_t kFadeOnModuleChangeIndex = kChildParameterCount + kFadeOnModuleChange;
    static constexpr uint32_t kDryWetIndex = kChildParameterCount + kDryWetOwn;

    // Slot index of an effect type's first parameter.
    static constexpr uint32_t FirstIndex(uint32_t type)
    {
        constexpr uint32_t counts[kTypeCount] = {
            BypassedModule::kParameterCount,       dsp::Reverb::kParameterCount,
            dsp::Delay::kParameterCount,           dsp::Chorus::kParameterCount,
            dsp::Flanger::kParameterCount,         dsp::Phaser::kParameterCount,
            dsp::TubeScreamer808::kParameterCount, dsp::Compressor::kParameterCount,
            dsp::BitCrusher::kParameterCount,      dsp::MultiModeFilterPresetOlvaneFX::kParameterCount,
        };
        uint32_t first = 0;
        for (uint32_t k = 0; k < type; ++k)
            first += counts[k];
        return first;
    }

    // Owner passes "FX1" to "FX3".
    explicit FXVariant(std::string moduleName);

    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;

    dsp::Reverb& GetReverb() { return Child<kReverb>(); }
    dsp::Delay& GetDelay() { return Child<kDelay>(); }
    dsp::Chorus& GetChorus() { return Child<kChorus>(); }
    dsp::Flanger& GetFlanger() { return Child<kFlanger>(); }
    dsp::Phaser& GetPhaser() { return Child<kPhaser>(); }
    dsp::TubeScreamer808& GetOverdrive() { return Child<kOverdrive>(); }
    dsp::Compressor& GetCompressor() { return Child<kCompressor>(); }
    dsp::BitCrusher& GetBitCrusher() { return Child<kBitCrusher>(); }
    dsp::MultiModeFilterPresetOlvaneFX& GetFilter() { return Child<kFilter>(); }

private:
    void ApplyProfile();
};

// The engine's effect rack: three of the product's slots.
using FXContainer = FXContainerOf<FXVariant>;

} // namespace Brenvik::Processor
