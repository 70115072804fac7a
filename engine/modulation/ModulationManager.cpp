/*
 * Combines a modulation matrix and three LFOs into the modulation values of each voice, once per
 * block. The matrix runs first, and its destinations set the rates and amounts of the vibrato and
 * the main LFO. The vibrato in turn feeds a matrix source, so its value reaches the routes one
 * block later. The voice loop then adds the main LFO, scaled by switches, smoothed depths and a
 * per-voice spread, to what the matrix routed. The buffers shared between the children are wired
 * in OnSampleRateChanged, and Process does nothing until they have a length.
 */
#include "engine/modulation/ModulationManager.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/SharedConstantTables.h"

namespace Brenvik::Processor
{

namespace
{

using dsp::IGenerator;
using dsp::ModuleParam;

using MappingTools::kMappingBipolarExp;
using MappingTools::kMappingExponential;
constexpr double kDepthSmoothingTime = 0.005;
constexpr uint32_t kDispersionTableSize = ModulationManager::kVoiceCount;
// "Vibrato_Wave" 0, 1, 2 select these general-LFO waveforms.
constexpr float kVibratoWaveforms[3] = {dsp::LFO::kSawDown, dsp::LFO::kSine, dsp::LFO::kSquare};

float Clamp(float x, float low, float high)
{
    // A NaN fails the first comparison and comes back as low, so it cannot travel on into an index
    // or a depth.
    return x >= low ? (x <= high ? x : high) : low;
}

// An unheard LFO takes its steps alone where it can.
void StepLFO(dsp::LFO& lfo, const dsp::ProcessContext& context)
{
    // Tries the cheapest way first: put the step off, then step without output, then render in
    // full. The two shortcuts are tried only if the context has no more channels than the LFO
    // itself.
    const bool fits = context.inputCount <= lfo.inputCount && context.outputCount <= lfo.outputCount;
    if (fits && lfo.DeferUnheard(context))
        return;
    if (!(fits && lfo.StepUnheard(context)))
        dsp::ProcessSubModule(lfo, context);
}

float FirstValue(const std::pair<uint32_t, float*>& buffer)
{
    // A missing buffer counts as no modulation.
    return buffer.second != nullptr ? buffer.second[0] : 0.0f;
}

// A child's context: the block's timing with the given channels.
dsp::ProcessContext ChildContext(const dsp::ProcessContext& context, float** inputs, uint32_t inputCount,
                                 float** outputs, uint32_t outputCount)
{
    // Tempo, position and frame count are copied from the parent. The side inputs and auxiliary
    // outputs are cleared, or the child would work on channels meant for the manager.
    dsp::ProcessContext child = context;
    child.inputs = inputs;
    child.inputCount = inputCount;
    child.outputs = outputs;
    child.outputCount = outputCount;
    child.sideInputs = nullptr;
    child.sideInputCount = 0;
    child.auxOutputs = nullptr;
    child.auxOutputCount = 0;
    return child;
}

void PrepareDepthSmoother(dsp::SmootherLPF& smoother, float sampleRate, uint32_t blockSize)
{
    smoother.smoothingTime = kDepthSmoothingTime;
    smoother.sampleRate = sampleRate;
    // Process calls Next once per block, so one tick has to stand for a whole block. The lower
    // limit of 1 covers a block size of zero.
    smoother.samplesPerTick = std::max(blockSize, 1u);
    smoother.UpdateCoefficients();
}

} // namespace

std::vector<ModuleParam> ModulationManager::OwnParameters()
{
    // The order matters: the manager finds its own parameters by index minus kChildParameterCount,
    // so a record inserted in the middle shifts all that follow it.
    std::vector<ModuleParam> records;
    records.reserve(kOwnParameterCount);
    records.emplace_back("Frequency_Depth", kMappingExponential, false, 0.0f, 1.0f, 6.5f, 0.0f);
    records.emplace_back("LFO_Modulation_Depth", kMappingExponential, false, 0.0f, 1.0f, 6.5f, 0.0f);
    records.emplace_back("Osc1_FreqMod");
    records.emplace_back("Osc2_FreqMod");
    records.emplace_back("Filter_FreqMod");
    records.emplace_back("Osc1_PWMod");
    records.emplace_back("Osc2_PWMod");
    records.emplace_back("LFO_VolumeMod");
    records.emplace_back("Vibrato_Wave", 3, 0.0f, 1.0f);
    records.emplace_back("Vibrato_Osc1", 2, 0.0f, 1.0f);
    records.emplace_back("Vibrato_Osc2", 2, 0.0f, 1.0f);
    records.emplace_back("LFO_KeyRetrig", 2, 0.0f, 1.0f);
    records.emplace_back("LFO_Quantize", 2, 0.0f, 1.0f);
    records.emplace_back("Movement_Amount_Left");
    records.emplace_back("Movement_Amount_Right");
    records.emplace_back("Movement_Amount_Filter");
    records.emplace_back("Global_Spread_Amount_Internal");
    records.emplace_back("ModDispersion");
    records.emplace_back("ModDispersionSeed", 100, 0.0f, 1.0f);
    return records;
}

ModulationManager::ModulationManager(const std::vector<uint32_t>& voices)
    : ModuleContainer("", 0, 0, OwnParameters(), "Modulations", std::make_tuple("LFO", 0u),
                      std::make_tuple("Vibrato", 0u), std::make_tuple("LFOSpread", 0u)),
      dispersers{dsp::GaussianDisperser(0.0f, 0.05f), dsp::GaussianDisperser(0.0f, 0.05f),
                 dsp::GaussianDisperser(0.0f, 0.05f), dsp::GaussianDisperser(0.0f, 0.05f),
                 dsp::GaussianDisperser(0.0f, 0.05f)},
      voiceList(voices)
{
    // The matrix's buffers exist from construction on, so their addresses
    // can be wired before the first sample-rate change.
    Matrix().OnSampleRateChanged(44100.0f, 44);
    Matrix().OnReset(true);

    for (dsp::GaussianDisperser& disperser : dispersers)
    {
        // One value per voice, because Process indexes these tables directly with the voice
        // number.
        disperser.values.assign(kDispersionTableSize, 0.0f);
        disperser.SetSeed(0);
    }
    ConfigureChildren();
}

void ModulationManager::ConfigureChildren()
{
    LFO& lfo = MainLFO();
    lfo.RedeclareParameter(IGenerator::kRateUnSynced, ModuleParam("RateUnSynced", kMappingExponential, false,
                                                                  0.067f, 50.0f, 6.5f, 0.0f));
    lfo.SetParameter(IGenerator::kGateIn, 1.0f);
    // One value per block from each of the three LFOs is enough, as Process reads only the first
    // element of their outputs.
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetSyncRates(std::vector<float>(dsp::ModulationSyncRates.begin(), dsp::ModulationSyncRates.end()),
                     {});

    dsp::LFO& vibrato = Vibrato();
    vibrato.RedeclareParameter(IGenerator::kRateUnSynced, ModuleParam("RateUnSynced", kMappingBipolarExp,
                                                                      false, 0.063f, 13.5f, -4.5f, 0.0f));
    vibrato.SetParameter(dsp::LFO::kStereo, 0.0f);
    vibrato.SetParameter(IGenerator::kGateIn, 1.0f);
    vibrato.SetParameter(IGenerator::kControlRate, 1.0f);

    dsp::LFO& spread = SpreadLFO();
    spread.RedeclareParameter(IGenerator::kRateUnSynced, ModuleParam("RateUnSynced", kMappingExponential,
                                                                     false, 0.0f, 3.0f, 5.0f, 0.0f));
    spread.SetParameter(dsp::LFO::kStereo, 1.0f);
    spread.SetParameter(IGenerator::kGateIn, 1.0f);
    spread.SetParameter(IGenerator::kControlRate, 1.0f);
    spread.SetParameter(dsp::LFO::kAmp, 0.5f);

    // Replaced by the vibrato switches at the first block.
    Matrix().SetParameterValue(ModulationMatrix::Route(kOsc1FreqDestination, kVibratoSource), 1.0f);
    Matrix().SetParameterValue(ModulationMatrix::Route(kOsc2FreqDestination, kVibratoSource), 1.0f);
}

void ModulationManager::OnSampleRateChanged(float sampleRate, uint32_t blockSize)
{
    // Six channels, two for each of the three LFOs, share one allocation and are handed out in
    // turn below. With a length of zero the pointers become null and Process returns before using
    // them.
    lfoBufferLength = dsp::SizeBlockBuffers(lfoStorage, blockSize, 6);
    float* next = lfoBufferLength != 0 ? lfoStorage.data() : nullptr;
    for (auto* channels : {&lfoOutput, &vibratoOutput, &spreadOutput})
        for (float*& channel : *channels)
        {
            channel = next;
            if (next != nullptr)
                next += lfoBufferLength;
        }

    ModulationMatrix& matrix = Matrix();
    // These addresses point into the matrix's own buffers and are fetched again at each rate
    // change. The slots are rate, amplitude and spread; a null slot leaves that input unmodulated.
    vibratoInputs = {matrix.GetDestinationBuffer(kVibratoRateDestination).second,
                     matrix.GetDestinationBuffer(kVibratoAmpDestination).second, nullptr};
    lfoInputs = {matrix.GetDestinationBuffer(kLFORateDestination).second, nullptr,
                 matrix.GetDestinationBuffer(kLFOSpreadDestination).second};
    vibratoSource = matrix.GetSourceBuffer(kVibratoSource).second;

    PrepareDepthSmoother(frequencyDepthSmoother, sampleRate, blockSize);
    PrepareDepthSmoother(modulationDepthSmoother, sampleRate, blockSize);
    // Drops the cached depth mappings, so they start again from their default state.
    frequencyDepth = modulationDepth = MappedDepth();
}

void ModulationManager::OnReset(bool /*hard*/)
{
    // Puts both smoothers straight on the parameter values, so the first blocks after a reset do
    // not ramp from an old depth.
    frequencyDepthSmoother.SetValue(OwnValue(kFrequencyDepth));
    modulationDepthSmoother.SetValue(OwnValue(kModulationDepth));
}

bool ModulationManager::PrepareProcess(const dsp::ProcessContext& /*context*/)
{
    if (!anyParamChanged)
        return true;
    const auto changed = [this](uint32_t index) { return paramChanged[index - kChildParameterCount] != 0; };
    if (changed(kVibratoWave))
    {
        // Clamped before the cast, since the result indexes a table of three waveforms.
        const auto wave = static_cast<size_t>(Clamp(OwnValue(kVibratoWave), 0.0f, 2.0f));
        Vibrato().SetParameterValue(dsp::LFO::kWaveform, kVibratoWaveforms[wave]);
    }
    if (changed(kModDispersion))
        modDispersion = OwnValue(kModDispersion);
    if (changed(kModDispersionSeed))
    {
        const auto seed = static_cast<int32_t>(OwnValue(kModDispersionSeed));
        // Each of the five tables gets its own seed, so a voice's spread differs between targets.
        // Seed 3 uses 3 to 7 and seed 4 uses 4 to 8, so neighbouring settings share four seeds,
        // each moved to another target.
        for (int32_t k = 0; k < static_cast<int32_t>(dispersers.size()); ++k)
            dispersers[static_cast<size_t>(k)].SetSeed(seed + k);
    }
    if (changed(kKeyRetrig))
    {
        const float mode = OwnNormalized(kKeyRetrig) > 0.5f ? IGenerator::kLoop : IGenerator::kSongLocked;
        MainLFO().SetParameterValue(IGenerator::kMode, mode);
    }
    return true;
}

void ModulationManager::UpdateVibratoRoute(uint32_t destination, uint32_t switchIndex)
{
    // The switch replaces whatever amount the route had. SetAmount is called only on a difference,
    // so a switch at rest costs one comparison per block.
    const float amount = OwnNormalized(switchIndex) >= 0.5f ? kVibratoAmount : 0.0f;
    const uint32_t route = ModulationMatrix::Route(destination, kVibratoSource);
    if (Matrix().rawAmount[route] != amount)
        Matrix().SetAmount(route, amount);
}

float ModulationManager::DepthTarget(uint32_t index, uint32_t destination, MappedDepth& mapped)
{
    ModuleParam& depth = extraParams[index - kChildParameterCount];
    const float modulation = FirstValue(Matrix().GetDestinationBuffer(destination));
    // Modulation is added to the normalized control before the curve is applied, so its effect
    // follows the parameter's exponential mapping. A control of 0.8 with 0.5 of modulation is
    // clamped to 1 and gives the full depth.
    const float control = Clamp(depth.GetNormalizedValue() + modulation, 0.0f, 1.0f);
    // The mapping runs only when the control has moved. Written as a negated equality, the test
    // also counts a NaN in the cache as a change.
    if (!(control == mapped.control))
    {
        mapped.control = control;
        mapped.target = depth.ToValue(control);
    }
    return mapped.target;
}

bool ModulationManager::Process(const dsp::ProcessContext& context)
{
    if (lfoBufferLength == 0)
        return false;
    ModulationMatrix& matrix = Matrix();

    // Must come before the matrix runs and before routeNonZero is read, so that a switch flipped
    // now takes effect in this block.
    UpdateVibratoRoute(kOsc1FreqDestination, kVibratoOsc1);
    UpdateVibratoRoute(kOsc2FreqDestination, kVibratoOsc2);

    // The matrix reads the vibrato of the block before; a route that opens
    // now hears the value that block left out.
    dsp::LFO& vibrato = Vibrato();
    const bool vibratoRouted = matrix.routeNonZero[kVibratoSource] != 0;
    if (vibratoRouted && vibrato.outputPending && vibratoSource != nullptr)
        vibratoSource[0] = vibrato.PendingOutput(vibratoLastChannel);

    dsp::ProcessSubModule(matrix, ChildContext(context, nullptr, 0, nullptr, 0));

    float* vibratoOut[2] = {vibratoOutput[0], vibratoOutput[1]};
    // The shape may be skipped only while no route listens to the vibrato. The step comes after
    // the matrix, so the vibrato uses this block's rate and amplitude modulation.
    vibrato.outputUnheard = skipUnheardShapes && !vibratoRouted;
    StepLFO(vibrato, ChildContext(context, vibratoInputs.data(), 3, vibratoOut, 2));
    // The second channel, when rendered, lands last on the shared source.
    vibratoLastChannel = vibrato.channelCount > 1 ? 1u : 0u;
    if (vibratoSource != nullptr && !vibrato.outputPending)
        vibratoSource[0] = vibratoOutput[vibratoLastChannel][0];

    float* lfoOut[2] = {lfoOutput[0], lfoOutput[1]};
    dsp::ProcessSubModule(MainLFO(), ChildContext(context, lfoInputs.data(), 3, lfoOut, 2));
    const float select = MainLFO().params[LFO::kStereo].GetNormalizedValue();

    // With no movement amount the movement LFO's values only ever meet a
    // zero: its products are zeros whose sign nothing downstream tells apart
    // (the spread amounts count a zero as no modulation).
    const float movementLeft = OwnNormalized(kMovementLeft);
    const float movementRight = OwnNormalized(kMovementRight);
    const float movementFilter = OwnNormalized(kMovementFilter);
    dsp::LFO& spreadLFO = SpreadLFO();
    spreadLFO.outputUnheard =
        skipUnheardShapes && movementLeft == 0.0f && movementRight == 0.0f && movementFilter == 0.0f;
    float* spreadOut[2] = {spreadOutput[0], spreadOutput[1]};
    StepLFO(spreadLFO, ChildContext(context, nullptr, 0, spreadOut, 2));
    const bool moving = !spreadLFO.outputPending;
    const float movement = moving ? spreadOutput[0][0] : 0.0f;
    spreadLeft = movement * movementLeft;
    spreadRight = (moving ? spreadOutput[1][0] : 0.0f) * movementRight;

    frequencyDepthSmoother.SetTarget(
        DepthTarget(kFrequencyDepth, kFrequencyDepthDestination, frequencyDepth));
    modulationDepthSmoother.SetTarget(
        DepthTarget(kModulationDepth, kModulationDepthDestination, modulationDepth));
    // Each smoother advances exactly once per block, outside the voice loop; otherwise the depth
    // would move faster with more voices and differ between them.
    const float fd = frequencyDepthSmoother.Next();
    const float md = modulationDepthSmoother.Next();

    const float l0 = lfoOutput[0][0];
    // With stereo off the second channel falls back on the first, so the A and B values of a voice
    // come out equal.
    const float ls = select > 0.5f ? lfoOutput[1][0] : l0;
    const auto on = [this](uint32_t index) { return OwnNormalized(index) >= 0.5f ? 1.0f : 0.0f; };
    const float osc1Freq = on(kOsc1FreqMod);
    const float osc2Freq = on(kOsc2FreqMod);
    const float filterFreq = on(kFilterFreqMod);
    const float osc1Width = on(kOsc1PWMod);
    const float osc2Width = on(kOsc2PWMod);
    const float volume = on(kVolumeMod);
    const float globalSpread = OwnNormalized(kGlobalSpreadAmount);

    for (const uint32_t voice : voiceList)
    {
        // The voice list comes from the processor; only real voices have
        // buffers and table entries.
        if (voice >= kVoiceCount)
            continue;
        const auto d = [&](uint32_t destination)
        { return FirstValue(matrix.GetVoiceDestinationBuffer(voice, destination)); };
        std::array<float, 5> k;
        // Scales the LFO part for this voice: a dispersion of 0.5 and a table value of 0.1 give
        // 1.05. With a dispersion of 0 each factor is 1 and the voices agree.
        for (size_t n = 0; n < k.size(); ++n)
            k[n] = 1.0f + modDispersion * dispersers[n].values[voice];

        const float pitch = d(kPitchDestination);
        const float osc1 = d(kOsc1FreqDestination) + pitch;
        const float osc2 = d(kOsc2FreqDestination) + pitch;
        // The factor k scales only the LFO part; what the matrix routed is added unchanged. With k
        // 1.05, the switch on, l0 0.5, fd 0.2 and a routed 0.1 the result is 0.105 + 0.1 = 0.205.
        // Frequencies and the filter use fd, while pulse widths use md.
        voiceModulation[kOsc1FreqA][voice] = k[0] * osc1Freq * l0 * fd + osc1;
        voiceModulation[kOsc1FreqB][voice] = k[0] * osc1Freq * ls * fd + osc1;
        voiceModulation[kOsc2FreqA][voice] = k[1] * osc2Freq * l0 * fd + osc2;
        voiceModulation[kOsc2FreqB][voice] = k[1] * osc2Freq * ls * fd + osc2;
        voiceModulation[kOsc1PulseWidthA][voice] = k[3] * osc1Width * l0 * md + d(kOsc1PulseWidthDestination);
        voiceModulation[kOsc1PulseWidthB][voice] = k[3] * osc1Width * ls * md + d(kOsc1PulseWidthDestination);
        voiceModulation[kOsc2PulseWidthA][voice] = k[4] * osc2Width * l0 * md + d(kOsc2PulseWidthDestination);
        voiceModulation[kOsc2PulseWidthB][voice] = k[4] * osc2Width * ls * md + d(kOsc2PulseWidthDestination);
        voiceModulation[kFilterFreqA][voice] = k[2] * filterFreq * l0 * fd + d(kFilterFreqDestination);
        voiceModulation[kFilterFreqB][voice] = k[2] * filterFreq * ls * fd + d(kFilterFreqDestination);

        // The filter spread destination carries the movement LFO on top of
        // what the matrix routes there. Its routed part is computed afresh
        // each block, so a source that holds still keeps contributing.
        matrix.ComputeVoiceDestinations(voice, uint64_t{1} << kFilterSpreadDestination, 1);
        float* filterSpread = matrix.GetVoiceDestinationBuffer(voice, kFilterSpreadDestination).second;
        if (filterSpread != nullptr)
            filterSpread[0] = (filterSpread[0] + movementFilter * movement) * globalSpread;
    }

    const float volumeOffset = FirstValue(matrix.GetDestinationBuffer(kVolumeDestination));
    // Volume is shared by all voices, so it reads the matrix's common destination and takes no
    // dispersion. Its two sides follow the LFO's two channels, and the sum is held within -1 to 1.
    volumeModulation[0] = Clamp(volume * l0 * md + volumeOffset, -1.0f, 1.0f);
    volumeModulation[1] = Clamp(volume * ls * md + volumeOffset, -1.0f, 1.0f);
    return true;
}

} // namespace Brenvik::Processor
