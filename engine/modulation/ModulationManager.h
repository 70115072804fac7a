#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/framework/GaussianDisperser.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/LFO.h"
#include "engine/modulation/MainLFO.h"
#include "engine/modulation/PolyModulations.h"

namespace Brenvik::Processor
{

using ModulationMatrix = dsp::PolyModulations<11, 50, 16, false, dsp::DefaultModulationPolicy>;

// The synth-wide modulation module: the matrix, the instrument LFO routed by
// switches and two depth controls to the oscillator frequencies and pulse
// widths, the filter frequency and the volume (each voice's depths spread by
// its own random factors), the vibrato LFO that drives matrix source 8, and
// the stereo movement LFO. Everything runs once per block.
//
// The voices read voiceModulation (per voice), volumeModulation, spreadLeft,
// spreadRight and the matrix buffers after each Process.
class ModulationManager : public dsp::ModuleContainer<ModulationMatrix, LFO, dsp::LFO, dsp::LFO>
{
public:
    static constexpr uint32_t kOwnParameterCount = 19;
    static constexpr uint32_t kParameterCount = kChildParameterCount + kOwnParameterCount;
    static constexpr uint32_t kVoiceCount = ModulationMatrix::kVoiceCount;

    enum ChildIndex : size_t
    {
        kMatrix = 0,
        kMainLFO,
        kVibrato,
        kSpreadLFO,
    };

    // Container indexes of the own parameters.
    enum Param : uint32_t
    {
        kFrequencyDepth = kChildParameterCount,
        kModulationDepth,
        kOsc1FreqMod,
        kOsc2FreqMod,
        kFilterFreqMod,
        kOsc1PWMod,
        kOsc2PWMod,
        kVolumeMod,
        kVibratoWave,
        kVibratoOsc1,
        kVibratoOsc2,
        kKeyRetrig,
        kQuantize,
        kMovementLeft,
        kMovementRight,
        kMovementFilter,
        kGlobalSpreadAmount,
        kModDispersion,
        kModDispersionSeed,
    };

    // Rows of voiceModulation; A takes the LFO's first channel, B the one
    // its "Stereo" switch selects.
    enum Row : uint32_t
    {
        kOsc1FreqA = 0,
        kOsc1FreqB,
        kOsc2FreqA,
        kOsc2FreqB,
        kOsc1PulseWidthA,
        kOsc1PulseWidthB,
        kOsc2PulseWidthA,
        kOsc2PulseWidthB,
        kFilterFreqA,
        kFilterFreqB,
        kRowCount,
    };

    // Matrix sources and destinations this module reads or writes.
    static constexpr uint32_t kVibratoSource = 8;
    static constexpr uint32_t kVolumeDestination = 0;
    static constexpr uint32_t kOsc1FreqDestination = 3;
    static constexpr uint32_t kOsc2FreqDestination = 4;
    static constexpr uint32_t kOsc1PulseWidthDestination = 6;
    static constexpr uint32_t kOsc2PulseWidthDestination = 7;
    static constexpr uint32_t kFilterFreqDestination = 8;
    static constexpr uint32_t kLFORateDestination = 25;
    static constexpr uint32_t kFrequencyDepthDestination = 26;
    static constexpr uint32_t kModulationDepthDestination = 27;
    static constexpr uint32_t kVibratoRateDestination = 28;
    static constexpr uint32_t kVibratoAmpDestination = 29;
    static constexpr uint32_t kFilterSpreadDestination = 33;
    static constexpr uint32_t kLFOSpreadDestination = 34;
    static constexpr uint32_t kPitchDestination = 49;
    static constexpr float kVibratoAmount = 0.25f;

    // voices: the processor's list of sounding voices, read in each Process.
    explicit ModulationManager(const std::vector<uint32_t>& voices);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;

    ModulationMatrix& Matrix() { return Child<kMatrix>(); }
    LFO& MainLFO() { return Child<kMainLFO>(); }
    dsp::LFO& Vibrato() { return Child<kVibrato>(); }
    dsp::LFO& SpreadLFO() { return Child<kSpreadLFO>(); }

    float OwnValue(uint32_t index) { return extraParams[index - kChildParameterCount].GetValue(); }
    float OwnNormalized(uint32_t index)
    {
        return extraParams[index - kChildParameterCount].GetNormalizedValue();
    }

    std::array<std::array<float, kVoiceCount>, kRowCount> voiceModulation{};
    std::array<float, 2> volumeModulation{};
    float spreadLeft = 0.0f;
    float spreadRight = 0.0f;

    dsp::SmootherLPF frequencyDepthSmoother;
    dsp::SmootherLPF modulationDepthSmoother;
    float modDispersion = 0.0f;
    std::array<dsp::GaussianDisperser, 5> dispersers;

    const std::vector<uint32_t>& voiceList;

    // Each LFO writes whole blocks: the instrument LFO's two channels, and
    // the vibrato's and the movement LFO's, whose first values are then
    // handed on, so no control-rate setting can make them overrun.
    dsp::AlignedFloats lfoStorage;
    std::array<float*, 2> lfoOutput{};
    std::array<float*, 2> vibratoOutput{};
    std::array<float*, 2> spreadOutput{};
    uint32_t lfoBufferLength = 0;

    // Channel tables of the children's contexts.
    std::array<float*, 3> vibratoInputs{};
    std::array<float*, 3> lfoInputs{};
    float* vibratoSource = nullptr;
    // The vibrato and movement LFOs leave their shapes out while nothing
    // hears them; off, they render every block (for comparing).
    bool skipUnheardShapes = true;

private:
    // A depth's target and the control it was mapped from (NaN: none yet):
    // the mapping takes an exp, and the control mostly holds.
    struct MappedDepth
    {
        float control = std::numeric_limits<float>::quiet_NaN();
        float target = 0.0f;
    };

    static std::vector<dsp::ModuleParam> OwnParameters();
    void ConfigureChildren();
    void UpdateVibratoRoute(uint32_t destination, uint32_t switchIndex);
    float DepthTarget(uint32_t index, uint32_t destination, MappedDepth& mapped);

    MappedDepth frequencyDepth;
    MappedDepth modulationDepth;
    uint32_t vibratoLastChannel = 0;
};

} // namespace Brenvik::Processor
