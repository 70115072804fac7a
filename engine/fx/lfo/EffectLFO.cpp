/*
 * Generates a low-frequency modulation signal block by block. PrepareProcess turns changed
 * parameters into plain fields, Process then writes a phase and a cycle-start trigger per step
 * into two scratch buffers, and Render shapes those into output values. The phase comes from an
 * accumulator driven in Hertz or from the song's beat count, each with its own field. Restart
 * leaves the start phase to the next Process, which knows the rate and the song position.
 * OnSampleRateChanged has to run first: until the buffers have a length, Process returns false for
 * a non-empty block.
 */
#include "engine/fx/lfo/EffectLFO.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/framework/SeedClock.h"
#include "engine/framework/SharedConstantTables.h"
#include "engine/fx/common/ParamRedeclare.h"

namespace Brenvik::dsp
{

namespace
{

// Indexed by "RateSyncedType": straight, triplet, dotted. A 1/4 note with index 1 lasts 1/4 * 2/3
// = 1/6 of a whole note.
constexpr float kSyncTypeMultipliers[3] = {1.0f, 0.6666667f, 1.5f};
constexpr float kDegreesToCycles = 0.0027777778f;

// Truncates toward zero, so a negative input gives a negative result (-0.25 stays -0.25). Callers
// add 1.0 where the sum could fall below zero.
double Frac(double v)
{
    return v - std::trunc(v);
}

// The cast can round a double just under 1 up to 1.0f, so the clamp comes after it.
float ClampPhase(double phase)
{
    return std::clamp(static_cast<float>(phase), 0.0f, PhaseCeiling);
}

// Each entry times 1.5, 1 and 2/3, longest first.
std::vector<float> CombinedRates(const std::vector<float>& base)
{
    std::vector<float> all;
    all.reserve(base.size() * 3);
    for (float rate : base)
    {
        all.push_back(rate * 1.5f);
        all.push_back(rate);
        all.push_back(rate * 0.6666667f);
    }
    // The products interleave, so pushing in order is not enough: from 4 and 2 come 6, 4, 2.67, 3,
    // 2, 1.33, and 3 has to move ahead of 2.67.
    std::sort(all.begin(), all.end(), [](float a, float b) { return a > b; });
    return all;
}

// The position in this list is the parameter's index, so the order must match the Param enum.
std::vector<ModuleParam> LfoParams()
{
    const uint32_t syncSteps = static_cast<uint32_t>(GeneratorSyncRates.size());
    std::vector<ModuleParam> params;
    params.reserve(EffectLFO::kParameterCount);
    params.emplace_back("Mode", 3u, 0.0f, 1.0f);
    params.emplace_back("MidiSync");
    params.emplace_back("RateUnSynced");
    params.emplace_back("RateSynced", syncSteps, 0.0f, 1.0f);
    // CombinedRates yields three entries for each base rate, hence the factor.
    params.emplace_back("AllRateSynced", syncSteps * 3, 0.0f, 1.0f);
    params.emplace_back("RateSyncedType", 3u, 0.0f, 1.0f);
    params.emplace_back("PhaseInit", 1, false, 0.0f, 360.0f, 1.0f, 0.5f);
    params.emplace_back("KbTracking");
    params.emplace_back("KbTrackingAmount");
    params.emplace_back("KbTrackingFreq", 1, false, 1.0f, 40000.0f, 1.0f, 0.5f);
    params.emplace_back("GateIn");
    params.emplace_back("ControlRate");
    params.emplace_back("SppHardFollow");
    params.emplace_back("Swing", 1, false, 50.0f, 75.0f, 1.0f, 0.5f);
    params.emplace_back("Waveform", 6u, 0.0f, 1.0f);
    params.emplace_back("Amp");
    params.emplace_back("Smooth");
    params.emplace_back("SmoothRateLinked", 2u, 0.0f, 1.0f);
    params.emplace_back("Fade");
    params.emplace_back("Stereo");
    params.emplace_back("StereoSpread", 1, false, 0.0f, 360.0f, 1.0f, 0.5f);
    params.emplace_back("SnHStereoMode", 2u, 0.0f, 1.0f);
    params.emplace_back("Unipolar");
    params.emplace_back("CurrentPhaseFeedback");
    params.emplace_back("CurrentValueLFeedback", 1, false, -1.0f, 1.0f, 1.0f, 0.5f);
    return params;
}

} // namespace

// allRates is built from syncRates in the initializer list, so syncRates must stay declared before
// it in the class.
EffectLFO::EffectLFO(std::string moduleName, uint32_t seed)
    : UnitModule(std::move(moduleName), 3, 2, LfoParams()),
      syncRates(GeneratorSyncRates.begin(), GeneratorSyncRates.end()), allRates(CombinedRates(syncRates))
{
    SetParameterValue(kMode, 2.0f);
    SetParameter(kAmp, 1.0f);
    SetParameterValue(kSnHStereoMode, 0.0f);
    Seed(seed);
}

void EffectLFO::Seed(uint32_t seed)
{
    randomState = seed != 0 ? seed : ReadSeedClock(SeedClock::Count);
    // xorshift never leaves 0.
    if (randomState == 0)
        randomState = 0x9E3779B9u;
}

// One xorshift step. The state is 1 to 2^32 - 1, and scaling by about 2^-31 and subtracting 1 maps
// it to -1..1; a state of 2^31 gives about 0.
float EffectLFO::NextRandom()
{
    uint32_t s = randomState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    randomState = s;
    return static_cast<float>(s) * 4.656613e-10f - 1.0f;
}

// An empty list is ignored, which keeps syncRates non-empty. The index clamps in PrepareProcess
// and BlockRate rely on that, as their upper bound is size - 1.
void EffectLFO::SetSyncRates(const std::vector<float>& rates, const std::vector<float>& allRatesBase)
{
    if (rates.empty())
        return;
    syncRates = rates;
    RedeclareStepped(*this, kRateSynced, static_cast<uint32_t>(rates.size()), 0.0f, 1.0f);
    allRates = CombinedRates(allRatesBase.empty() ? rates : allRatesBase);
    RedeclareStepped(*this, kAllRateSynced, static_cast<uint32_t>(allRates.size()), 0.0f, 1.0f);
}

void EffectLFO::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    // At 48000 Hz and 120 bpm this leads to 120 / 60 / 48000, about 0.0000417 beats per sample.
    minutesPerSample = rate > 0.0f ? 1.0 / 60.0 / rate : 0.0;
    beatsPerSample = tempo * minutesPerSample;
    bufferLength = SizeBlockBuffers(buffers, blockSize, 2);
    // Both pointers refer into buffers, so they are taken again after each resize.
    phaseBuffer = buffers.data();
    triggerBuffer = phaseBuffer + bufferLength;
}

void EffectLFO::Restart()
{
    // Starts at -1 so that the first trigger in free mode brings the count to 0.
    cycleCounter = -1.0f;
    beatPosition = 0.0;
    beatReference = 0.0;
    restartPending = true;
    // Both channels get the same single draw, so they agree until the next cycle start.
    snhValue[0] = snhValue[1] = NextRandom();
}

void EffectLFO::OnReset(bool)
{
    // If the host is playing, the next Process then sees a transport start and restarts again from
    // there.
    lastPlaying = false;
    Restart();
    snhValue[0] = snhValue[1] = NextRandom();
    snhHeld = false;
}

// Audio thread.
bool EffectLFO::PrepareProcess(const ProcessContext& context)
{
    // Tempo is not a parameter, so it is checked before the early return below.
    if (context.tempo != tempo)
    {
        tempo = context.tempo;
        beatsPerSample = tempo * minutesPerSample;
    }
    if (!anyParamChanged)
        return true;

    // The order matters from here: synced and syncMultiplier must be current before currentRate is
    // computed from them.
    const bool syncChanged = paramChanged[kMidiSync] != 0;
    if (syncChanged)
    {
        synced = params[kMidiSync].GetNormalizedValue() >= 0.5f;
        Restart();
    }
    if (syncChanged || paramChanged[kRateSyncedType] != 0)
    {
        const auto type = std::clamp(static_cast<int32_t>(GetParameterValue(kRateSyncedType)), 0, 2);
        syncMultiplier = params[kMidiSync].GetNormalizedValue() > 0.5f ? kSyncTypeMultipliers[type] : 1.0f;
    }
    if (syncChanged || paramChanged[kRateUnSynced] != 0 || paramChanged[kRateSynced] != 0 ||
        paramChanged[kAllRateSynced] != 0 || paramChanged[kRateSyncedType] != 0)
    {
        const auto last = static_cast<int32_t>(syncRates.size()) - 1;
        const auto index = std::clamp(static_cast<int32_t>(GetParameterValue(kRateSynced)), 0, last);
        currentRate = synced ? syncMultiplier * syncRates[static_cast<size_t>(index)]
                             : GetParameterValue(kRateUnSynced);
    }
    if (paramChanged[kPhaseInit] != 0)
    {
        // Moves both running phases by the change instead of resetting them. With phase 0.9 and a
        // move from 0 to 90 degrees, 0.9 + 0.25 + 1 gives 0.15. The 1.0 keeps the sum from going
        // negative when the setting is lowered.
        const double p = GetParameterValue(kPhaseInit) * kDegreesToCycles;
        freePhase = Frac(freePhase + (p - phaseInit) + 1.0);
        syncPhase = Frac(syncPhase + (p - phaseInit) + 1.0);
        phaseInit = p;
    }
    if (paramChanged[kControlRate] != 0)
        controlRate = GetParameterValue(kControlRate) >= 0.5f;
    if (paramChanged[kSppHardFollow] != 0)
        sppHardFollow = GetParameterValue(kSppHardFollow) >= 0.5f;
    if (paramChanged[kStereo] != 0)
        channelCount = GetParameterValue(kStereo) > 0.5f ? 2u : 1u;
    if (paramChanged[kWaveform] != 0)
        waveform = std::clamp(static_cast<int32_t>(GetParameterValue(kWaveform)), 0, 5);
    if (paramChanged[kSnHStereoMode] != 0)
        snhStereoMode = static_cast<int32_t>(GetParameterValue(kSnHStereoMode));
    if (paramChanged[kUnipolar] != 0)
        unipolar = params[kUnipolar].GetNormalizedValue() > 0.5f;
    return true;
}

// Audio thread.
float EffectLFO::BlockRate(const ProcessContext& context)
{
    if (context.ActiveInput(0) == nullptr)
        return currentRate;
    if (!synced)
        return params[kRateUnSynced].GetModulatedValue(context, 0);
    const auto last = static_cast<int32_t>(syncRates.size()) - 1;
    const auto index =
        std::clamp(static_cast<int32_t>(params[kRateSynced].GetModulatedValue(context, 0)), 0, last);
    return syncMultiplier * syncRates[static_cast<size_t>(index)];
}

// Audio thread.
bool EffectLFO::Process(const ProcessContext& context)
{
    const uint32_t n = context.frameCount;
    if (n == 0 || n > bufferLength)
        return n == 0;
    // A step covers r samples: a 48-sample block has one step with r = 48 at control rate,
    // otherwise 48 steps with r = 1.
    const uint32_t steps = controlRate ? 1u : n;
    const double r = static_cast<double>(n) / steps;
    std::fill(triggerBuffer, triggerBuffer + steps, 0.0f);

    const bool playing = context.playing != 0;
    // Starting the transport restarts the cycle; stopping it lets the phase run on.
    const bool transportChanged = playing != lastPlaying;
    if (transportChanged)
    {
        lastPlaying = playing;
        if (playing)
            Restart();
    }
    const float rate = BlockRate(context);

    // A jump back while playing (a host loop) keeps the musical position.
    if (context.position != lastSongPosition)
    {
        // Puts beatPosition one step before the new position, so the crossing test below sees a
        // normal step and not the jump. Per sample with n = 48, a jump from beat 8 to 4 turns 8 +
        // 47 steps into 4 minus one step.
        if (!transportChanged && playing && context.position < lastSongPosition)
            beatPosition -= (lastSongPosition - context.position) + beatsPerSample * n;
        lastSongPosition = std::max(context.position, 0.0f);
    }
    const double position = lastSongPosition;
    // While stopped, the beat count carries on by itself from the last step of the previous block.
    const double first = playing ? position : beatPosition + r * beatsPerSample;

    if (restartPending)
    {
        prevStepRate = rate;
        if (!synced)
        {
            // Starts one increment early so that the first step lands on phaseInit: at 1000 Hz and
            // 48 kHz it begins at -1/48 and step 0 reaches 0. A restart during playback, as from a
            // "MidiSync" change, leaves the free phase running.
            if (!playing || transportChanged)
                freePhase = phaseInit - rate * r / sampleRate;
        }
        else if (playing)
        {
            // Cycles count from the song start. A rate of 1/4 lasts 4 * 1/4 = 1 beat, so beat 2.5
            // lies at half a cycle. The last term backs up one step, which the loop adds again.
            beatReference = 0.0;
            beatPosition = first - beatsPerSample * r;
            syncPhase = Frac(phaseInit + first / (4.0 * rate)) - beatsPerSample * r / (4.0 * rate);
        }
        else
        {
            // With no song position to follow, the cycle counts from this step. The first step
            // then crosses from below 0 to 0 and triggers.
            beatReference = first;
            beatPosition = first - beatsPerSample * r;
            syncPhase = phaseInit - beatsPerSample * r / (4.0 * rate);
        }
        restartPending = false;
    }

    // Read after the restart block, which may have moved beatPosition.
    double previous = beatPosition;
    double current = first;
    for (uint32_t i = 0; i < steps; ++i)
    {
        current = first + i * beatsPerSample;
        if (!synced)
        {
            // The first step of a block still advances at the previous block's rate, as it
            // completes the interval begun there.
            const double increment = prevStepRate * r / sampleRate;
            // The shift makes floor change where the phase passes phaseInit, not where it wraps.
            // With phaseInit 0.5, going from 0.49 to 0.51 takes the sum from 0.99 to 1.01 and
            // triggers; going from 0.99 to 1.01 does not.
            if (std::floor(1.0 - phaseInit + freePhase) !=
                std::floor(1.0 - phaseInit + freePhase + increment))
            {
                triggerBuffer[i] = 1.0f;
                cycleCounter += 1.0f;
            }
            freePhase = Frac(freePhase + increment + 1.0);
            phaseBuffer[i] = ClampPhase(freePhase);
            prevStepRate = rate;
        }
        else
        {
            // Locked to the song position: a cycle starts wherever the beat
            // count crosses a whole number of cycles.
            const double cyclesPerBeat = 1.0 / (4.0 * rate);
            const double a = (current - beatReference) * cyclesPerBeat;
            const double before = (previous - beatReference) * cyclesPerBeat;
            // Within a cycle, hard follow recomputes the phase from the position, while the other
            // mode accumulates it and returns to the position at the next crossing.
            if (std::floor(a) == std::floor(before))
                syncPhase = sppHardFollow ? Frac(a + phaseInit)
                                          : Frac(syncPhase + r * cyclesPerBeat * beatsPerSample);
            else
            {
                triggerBuffer[i] = 1.0f;
                syncPhase = Frac(a + phaseInit);
            }
            phaseBuffer[i] = ClampPhase(syncPhase);
        }
        previous = current;
    }
    beatPosition = current;
    Render(context, steps);
    return true;
}

// Audio thread.
void EffectLFO::Render(const ProcessContext& context, uint32_t steps)
{
    const float amp = params[kAmp].GetModulatedValue(context, 1);
    double offset = 0.0;
    // phaseBuffer already contains the unmodulated "PhaseInit", so just the difference is added.
    // The extra whole cycle keeps a downward shift positive: -0.25 becomes 0.75.
    if (context.ActiveInput(2) != nullptr)
        offset = (params[kPhaseInit].GetModulatedValue(context, 2) - GetParameterValue(kPhaseInit)) *
                     kDegreesToCycles +
                 1.0;
    const float spreadDegrees = GetParameterValue(kStereoSpread);

    for (uint32_t k = 0; k < channelCount; ++k)
    {
        // A missing output does not skip the loop, because sample-and-hold state must still
        // advance.
        float* out = k < context.outputCount ? context.outputs[k] : nullptr;
        const double spread = k == 0 ? 0.0 : spreadDegrees * kDegreesToCycles;
        for (uint32_t j = 0; j < steps; ++j)
        {
            const auto x = static_cast<float>(Frac(spread + offset + phaseBuffer[j]));
            float v;
            switch (waveform)
            {
            case kSine:
                v = std::sin(x * 6.2831855f);
                break;
            case kTriangle:
                // Starts at 0, peaks at x = 0.25 and bottoms at 0.75; x = 0.1 gives 0.4 and x =
                // 0.9 gives -0.4.
                v = x < 0.25f ? 4.0f * x : x < 0.75f ? 2.0f - 4.0f * x : 4.0f * x - 4.0f;
                break;
            case kSawDown:
                v = 1.0f - 2.0f * x;
                break;
            case kSawUp:
                v = 2.0f * x - 1.0f;
                break;
            case kSquare:
                v = x < 0.5f ? 1.0f : -1.0f;
                break;
            default:
                if (k == 0)
                {
                    snhPrevLeft = snhValue[0];
                    if (triggerBuffer[j] > 0.5f)
                    {
                        snhValue[0] = NextRandom();
                        // In mode 1 the right value is set here, as the mirror of the left; the
                        // right channel's own pass then leaves it alone.
                        if (snhStereoMode == 1)
                            snhValue[1] = -snhValue[0];
                        snhHeld = false;
                    }
                }
                else if (snhStereoMode == 0)
                {
                    // The right value follows the left one, late by the spread.
                    const auto s2 = static_cast<float>(2.0 * spread);
                    // Phase travelled since the previous step, across the wrap too: from 0.98 to
                    // 0.02 it is 0.04. A delay no longer than this fits inside one step, so the
                    // value moves over at the trigger itself.
                    const float d = std::fmod(phaseBuffer[j] + 1.0f - snhLastPhase, 1.0f);
                    if (s2 <= d || s2 >= 1.0f)
                    {
                        if (triggerBuffer[j] > 0.5f)
                        {
                            // The delay is twice the spread: 90 degrees is half a cycle, and from
                            // 180 degrees on it is a full cycle, which takes the left value from
                            // before the draw.
                            snhValue[1] = s2 < 1.0f ? snhValue[0] : snhPrevLeft;
                            snhHeld = false;
                        }
                    }
                    else if (phaseBuffer[j] + std::clamp(1.0f - s2, 0.0f, 1.0f) >= 1.0f && !snhHeld)
                    {
                        // Reached once the phase is at or past s2. snhHeld blocks a repeat until a
                        // new draw clears it.
                        snhValue[1] = snhPrevLeft;
                        snhHeld = true;
                    }
                    snhLastPhase = phaseBuffer[j];
                }
                v = snhValue[k];
                break;
            }
            // Shifting before the gain keeps the low end at 0: with amp 0.5 the range is 0 to 0.5.
            if (unipolar)
                v = v * 0.5f + 0.5f;
            v *= amp;
            if (out != nullptr)
                out[j] = v;
        }
    }

    // Reports the first step of the block, including phase modulation but not the stereo spread.
    params[kCurrentPhaseFeedback].value = static_cast<float>(Frac(offset + phaseBuffer[0]));
    params[kCurrentPhaseFeedback].valueState = ValueNewer;
    if (context.outputCount > 0 && context.outputs[0] != nullptr)
    {
        // Read back from the output, so it includes gain and unipolar scaling.
        params[kCurrentValueLFeedback].value = context.outputs[0][0];
        params[kCurrentValueLFeedback].valueState = ValueNewer;
    }
}

} // namespace Brenvik::dsp
