/*
 * Turns tempo, song position and parameters into a phase, a cycle number and a trigger flag for
 * each step of a block. PrepareProcess first folds changed parameters into cached state. Process
 * then has BeginSteps follow the transport, lets InitialisePhases complete a pending restart,
 * advances the steps and hands over to Render. The buffers come from OnSampleRateChanged, and
 * until it has sized them Process returns false. Unsynced phases grow by a rate in cycles per
 * second, synced ones follow a beat count measured from beatReference.
 */
#include "engine/modulation/IGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/framework/DspConstants.h"
#include "engine/framework/SharedConstantTables.h"

namespace Brenvik::dsp
{

namespace
{

// Straight, triplet and dotted cycle lengths.
constexpr float kSyncTypeMultipliers[3] = {1.0f, 0.6666667f, 1.5f};
// 1 / 261.6256: key-tracking octaves are counted from middle C.
constexpr double kMiddleCInverse = 0.003822256;
// A phase held "just below" the start phase at the end of a one-shot.
constexpr double kAlmostOneCycle = 0.999999;

// Positive doubles below 2^63 keep their whole part through a 64-bit
// integer, which the baseline instruction set converts in one step, where
// std::trunc and std::floor take a long sequence; the phases of a running
// generator always are. Other values (zeros keep their sign) take the
// library's functions, so the answers are the same to the bit.
constexpr double kWholeLimit = 9223372036854775808.0;

// Inlined: a generator takes it at every step.
[[gnu::always_inline]] inline double Frac(double v)
{
    if (v > 0.0 && v < kWholeLimit)
        return v - static_cast<double>(static_cast<int64_t>(v));
    // Truncation goes toward zero, so a negative input keeps its sign: -0.25 gives -0.25, not
    // 0.75. Callers that need a phase from zero up add a whole cycle first.
    return v - std::trunc(v);
}

// Whether a and b lie in different whole cycles.
bool InDifferentCycles(double a, double b)
{
    if (a > 0.0 && b > 0.0 && a < kWholeLimit && b < kWholeLimit)
        return static_cast<int64_t>(a) != static_cast<int64_t>(b);
    // Floor rather than truncation, so that -0.25 and 0.25 count as different cycles. The step
    // before a start lies just below zero and depends on this.
    return std::floor(a) != std::floor(b);
}

// Narrowing to float can round a value such as 0.99999999 up to 1.0f, and a phase set one step
// before the start can be negative. The clamp bounds both.
float ClampPhase(double v)
{
    return std::clamp(static_cast<float>(v), 0.0f, PhaseCeiling);
}

bool Changed(const std::vector<uint8_t>& flags, uint32_t index)
{
    return flags[index] != 0;
}

} // namespace

// A smaller parameterCount is raised to kParameterCount, so the shared parameters declared below
// always fit the requested count.
IGenerator::IGenerator(std::string moduleName, uint32_t inputs, uint32_t outputs, uint32_t parameterCount)
    : UnitModule(std::move(moduleName), inputs, outputs, std::max(parameterCount, kParameterCount))
{
    DeclareGeneratorParameters();
}

// The delegated constructor declares the shared parameters first, so the extra ones are added
// after them, in list order.
IGenerator::IGenerator(std::string moduleName, uint32_t inputs, uint32_t outputs,
                       const std::vector<std::string>& extraNames)
    : IGenerator(std::move(moduleName), inputs, outputs,
                 kParameterCount + static_cast<uint32_t>(extraNames.size()))
{
    for (const std::string& extra : extraNames)
        AddParameter(ModuleParam(extra));
}

void IGenerator::DeclareGeneratorParameters()
{
    // Both rate tables must be filled before the parameters are added, because their sizes become
    // the step counts of RateSynced and AllRateSynced.
    syncRates.assign(GeneratorSyncRates.begin(), GeneratorSyncRates.end());
    allRates = BuildAllRates(syncRates);

    AddParameter(ModuleParam("Mode", 3, 0.0f, 1.0f));
    // The five parameters from MidiSync to RateSyncedType must stay adjacent: PrepareProcess tests
    // their changed flags as one range to decide whether the rate needs recomputing.
    AddParameter(ModuleParam("MidiSync"));
    AddParameter(ModuleParam("RateUnSynced"));
    AddParameter(ModuleParam("RateSynced", static_cast<uint32_t>(syncRates.size()), 0.0f, 1.0f));
    AddParameter(ModuleParam("AllRateSynced", static_cast<uint32_t>(allRates.size()), 0.0f, 1.0f));
    AddParameter(ModuleParam("RateSyncedType", 3, 0.0f, 1.0f));
    AddParameter(ModuleParam("PhaseInit", 1, false, 0.0f, 360.0f, 0.0f, 0.0f));
    AddParameter(ModuleParam("KbTracking"));
    AddParameter(ModuleParam("KbTrackingAmount"));
    AddParameter(ModuleParam("KbTrackingFreq", 1, false, 1.0f, 40000.0f, 0.0f, 0.0f));
    AddParameter(ModuleParam("GateIn"));
    AddParameter(ModuleParam("ControlRate"));
    AddParameter(ModuleParam("SppHardFollow"));
    AddParameter(ModuleParam("Swing", 1, false, 50.0f, 75.0f, 0.0f, 0.0f));

    SetParameter(kControlRate, 0.0f);
    SetParameter(kKbTracking, 0.0f);
    SetParameter(kSwing, 0.0f);
}

// Gives three entries per base rate, longest first, and keeps duplicates. For example {1, 0.5}
// becomes 1.5, 1, 0.75, 0.667, 0.5, 0.333.
std::vector<float> IGenerator::BuildAllRates(const std::vector<float>& base)
{
    std::vector<float> rates;
    rates.reserve(base.size() * 3);
    for (float x : base)
    {
        rates.push_back(x * 1.5f);
        rates.push_back(x);
        rates.push_back(x * 0.6666667f);
    }
    std::sort(rates.begin(), rates.end(), std::greater<float>());
    return rates;
}

// An empty allRatesBase means the combined table is built from rates as well. currentRate is not
// touched here; the changed flags set by the redeclaration make the next PrepareProcess recompute
// it.
void IGenerator::SetSyncRates(const std::vector<float>& rates, const std::vector<float>& allRatesBase)
{
    syncRates = rates;
    RedeclareParameter(kRateSynced, ModuleParam(params[kRateSynced].name,
                                                static_cast<uint32_t>(syncRates.size()), 0.0f, 1.0f));
    allRates = BuildAllRates(allRatesBase.empty() ? rates : allRatesBase);
    RedeclareParameter(kAllRateSynced, ModuleParam(params[kAllRateSynced].name,
                                                   static_cast<uint32_t>(allRates.size()), 0.0f, 1.0f));
}

void IGenerator::RedeclareParameter(uint32_t index, ModuleParam record)
{
    // An index without a parameter is ignored, leaving the flags as they were.
    if (index >= params.size())
        return;
    params[index] = std::move(record);
    paramChanged[index] = 1;
    anyParamChanged = true;
}

void IGenerator::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    // Together with the next line this gives beats per sample: 120 beats a minute at 48000 Hz is
    // 120 / 60 / 48000, about 0.0000417. A rate of zero gives zero instead of a division by zero.
    minutesPerSample = rate > 0.0f ? (1.0 / 60.0) / rate : 0.0;
    beatsPerSample = tempo * minutesPerSample;

    // One allocation holds four equal lanes, so the pointers below are views into stepStorage and
    // must be set again whenever it is resized. With no length they become null, which Process and
    // Restart test for.
    const uint32_t length = SizeBlockBuffers(stepStorage, blockSize, 4);
    if (length == 0)
    {
        rateBuffer = phaseBuffer = triggerBuffer = cycleBuffer = nullptr;
        triggerSpan = 0;
        return;
    }
    // A span of zero tells BeginSteps that no old triggers need clearing, so it relies on the
    // storage starting out as zeros.
    triggerSpan = 0;
    rateBuffer = stepStorage.data();
    phaseBuffer = rateBuffer + length;
    triggerBuffer = phaseBuffer + length;
    cycleBuffer = triggerBuffer + length;
}

void IGenerator::OnReset(bool /*hard*/)
{
    // Forgetting the transport state makes a transport that is still running count as a fresh
    // start in the next block.
    lastPlaying = false;
    Restart();
}

void IGenerator::Restart()
{
    if (phaseBuffer != nullptr)
    {
        std::fill(phaseBuffer, phaseBuffer + maxBlockSize, 0.0f);
        std::fill(cycleBuffer, cycleBuffer + maxBlockSize, 0.0f);
    }
    // The first trigger raises the counter from -1 to 0 and the second to 1. A one-shot ends when
    // the counter passes 0, that is after one full cycle.
    cycleCounter = -1.0f;
    beatPosition = 0.0;
    beatReference = 0.0;
    restartPending = true;
}

float IGenerator::SyncedRate(float stepValue) const
{
    // Without this exit, size() - 1 would wrap around for an empty table.
    if (syncRates.empty())
        return 1.0f;
    const float last = static_cast<float>(syncRates.size() - 1);
    // The value is clamped to the table and then cut to a whole index: with four rates, 2.7 picks
    // entry 2 and 9 picks entry 3.
    const auto index = static_cast<size_t>(std::clamp(stepValue, 0.0f, last));
    return syncMultiplier * syncRates[index];
}

void IGenerator::UpdateRate()
{
    currentRate = synced ? SyncedRate(GetParameterValue(kRateSynced)) : GetParameterValue(kRateUnSynced);
}

bool IGenerator::PrepareProcess(const ProcessContext& context)
{
    // Runs before the early return, so the tempo is followed in blocks where no parameter changed
    // too.
    FollowTempo(context);
    if (!anyParamChanged)
        return true;

    const auto& changed = paramChanged;
    if (Changed(changed, kMode))
    {
        mode = static_cast<int32_t>(GetParameterValue(kMode));
        if (mode == kSongLocked)
            beatReference = 0.0;
    }
    if (Changed(changed, kMidiSync))
    {
        synced = params[kMidiSync].GetNormalizedValue() >= 0.5f;
        Restart();
    }
    if (Changed(changed, kMidiSync) || Changed(changed, kRateSyncedType))
    {
        const auto type = static_cast<size_t>(std::clamp(GetParameterValue(kRateSyncedType), 0.0f, 2.0f));
        syncMultiplier = params[kMidiSync].GetNormalizedValue() > 0.5f ? kSyncTypeMultipliers[type] : 1.0f;
    }
    // Must come after the sync switch and the multiplier are updated, since UpdateRate reads both.
    if (std::any_of(changed.begin() + kMidiSync, changed.begin() + kRateSyncedType + 1,
                    [](uint8_t flag) { return flag != 0; }))
        UpdateRate();
    if (Changed(changed, kPhaseInit))
    {
        const float p = GetParameterValue(kPhaseInit) * kDegreesToCycles;
        // The running phases move by the difference between the new and old start, not to the new
        // start itself. With the start going from 0 to 0.25 cycles, a phase of 0.9 becomes
        // Frac(2.15) = 0.15. The added 1.0 keeps the sum from going negative when the start moves
        // back.
        const double shift = static_cast<double>(p) - phaseInitD;
        freePhase = Frac(freePhase + shift + 1.0);
        syncPhase = Frac(syncPhase + shift + 1.0);
        phaseInit = p;
        phaseInitD = p;
        oneMinusPhaseInit = 1.0 - phaseInitD;
    }
    // Acts only when the gate value is flagged as changed. It re-arms a finished one-shot and
    // restarts the other modes, except a song-locked generator, which ignores the gate.
    if (Changed(changed, kGateIn) && GetParameterValue(kGateIn) > 0.5f && mode != kSongLocked)
    {
        oneShotDone = false;
        Restart();
    }
    if (Changed(changed, kKbTracking))
        keyTracking = !(params[kKbTracking].GetNormalizedValue() <= 0.5f);
    if (Changed(changed, kControlRate))
        controlRate = GetParameterValue(kControlRate) >= 0.5f;
    if (Changed(changed, kSppHardFollow))
        sppHardFollow = GetParameterValue(kSppHardFollow) >= 0.5f;
    if (Changed(changed, kSwing))
    {
        swingOn = params[kSwing].GetNormalizedValue() > 0.0f;
        // The 50 to 75 range becomes 0.5 to 0.75, the share of each pair of cycles taken by the
        // first one. At 0.75 the first lasts 1.5 plain cycles and the second 0.5.
        swingAmount = GetParameterValue(kSwing) * 0.01f;
    }
    return true;
}

void IGenerator::FillRateBuffer(const ProcessContext& context)
{
    float rate = currentRate;
    // Modulation is read once per block, so all steps share one rate. With no active input the
    // cached currentRate stands.
    if (rateInputMode == kRateInputPerBlock && context.ActiveInput(rateInputIndex) != nullptr)
    {
        rate = synced ? SyncedRate(params[kRateSynced].GetModulatedValue(context, rateInputIndex))
                      : params[kRateUnSynced].GetModulatedValue(context, rateInputIndex);
    }
    // Only the block's steps read it: one at control rate, a store rather
    // than a call to fill memory.
    if (controlRate)
    {
        if (context.frameCount > 0)
            rateBuffer[0] = rate;
        return;
    }
    std::fill(rateBuffer, rateBuffer + context.frameCount, rate);
}

double IGenerator::KeyTrackingRatio()
{
    if (!keyTracking)
        return 1.0;
    const double amount = GetParameterValue(kKbTrackingAmount) * 0.01;
    // A frequency below the range would take the logarithm to -inf.
    const double frequency = std::max(GetParameterValue(kKbTrackingFreq), 1.0f);
    // At an amount of 30, a key two octaves above middle C gives 0.6 octaves, a ratio of about
    // 1.52. When synced this rounds to 1 octave and a ratio of 2, so the cycle stays a
    // power-of-two division of the beat.
    double octaves = amount * std::log2(frequency * kMiddleCInverse);
    if (synced)
        octaves = std::round(octaves);
    return std::exp2(octaves);
}

// A restart is completed here, where the block's rate and position are
// known: the first step lands exactly on the start phase.
void IGenerator::InitialisePhases(double b0, double k, double r, bool transportChanged)
{
    const double rate0 = rateBuffer[0];
    prevStepRate = rateBuffer[0];
    // The first cycle of a swung pair is longer, so its step is smaller by this factor: 0.667 at a
    // swing of 0.75. It must match the division in the step code, or the first step would miss the
    // start phase.
    const double swingDiv = swingOn ? 0.5 / swingAmount : 1.0;
    const bool oneShotHeld = mode == kOneShot && oneShotDone;
    // BeginSteps has already updated lastPlaying, so below it tells whether the transport runs in
    // this block.
    if (!synced)
    {
        // A song-locked generator keeps its phase while the transport runs.
        if (!lastPlaying || mode != kSongLocked || transportChanged)
        {
            // Placed one step early so that the first step arrives at the start and triggers. With
            // a start of 0.25 and a step of 0.01 it is set to 0.24; StepUnsynced then goes from
            // 0.99 to 1.0, counts a new cycle and lands on 0.25.
            freePhase = oneShotHeld ? Frac(phaseInitD + kAlmostOneCycle)
                                    : phaseInitD - rate0 * swingDiv * k * r / sampleRate;
        }
    }
    else if (lastPlaying && mode == kSongLocked)
    {
        beatReference = 0.0;
        beatPosition = b0 - k * beatsPerSample * r;
        syncPhase =
            Frac(phaseInitD + b0 * k / (4.0 * rate0)) - swingDiv * beatsPerSample * k * r / (4.0 * rate0);
    }
    else
    {
        // Counting from b0 makes the first step cycle 0 while the step before it is cycle -1,
        // which triggers. With hard follow on a running transport the count starts at song
        // position 0 instead.
        beatReference = sppHardFollow && lastPlaying ? 0.0 : b0;
        beatPosition = b0 - k * beatsPerSample * r;
        syncPhase = oneShotHeld ? Frac(phaseInitD + kAlmostOneCycle)
                                : phaseInitD - swingDiv * beatsPerSample * k * r / (4.0 * rate0);
    }
    restartPending = false;
}

double IGenerator::BeginSteps(const ProcessContext& context, uint32_t n, uint32_t steps, double r,
                              bool& transportChanged)
{
    // The block's frames read as no trigger; past the span they already are.
    const uint32_t cleared = std::min(triggerSpan, n);
    // At control rate one step: a store, not a call to fill memory.
    if (cleared == 1)
        triggerBuffer[0] = 0.0f;
    else
        std::fill(triggerBuffer, triggerBuffer + cleared, 0.0f);
    // If the old span was longer than this block, frames past n may still hold triggers, so the
    // longer span is kept: span 512 with n = 128 clears 128 and stays 512.
    if (triggerSpan <= n)
        triggerSpan = steps;

    const bool playing = context.playing != 0;
    transportChanged = false;
    bool started = false;
    if (playing != lastPlaying)
    {
        lastPlaying = playing;
        transportChanged = true;
        started = playing;
        if (started && mode == kSongLocked)
            Restart();
    }

    FillRateBuffer(context);

    const float songPosition = context.position;
    if (songPosition != lastSongPosition)
    {
        // A backward jump, such as a loop, moves the reference with the position so the cycle runs
        // on. Going from beat 15.9 to 12 with 0.1 beats per block gives a jump of 4; a reference
        // of 0 becomes -4, and 12 + 4 is the expected 16. A song-locked reference stays put, so
        // its phase follows the song.
        if ((!playing || !transportChanged) && songPosition < lastSongPosition &&
            (mode != kSongLocked || playing))
        {
            const double jump = static_cast<double>(lastSongPosition - songPosition) + beatsPerSample * n;
            beatPosition -= jump;
            if (mode != kSongLocked)
                beatReference -= jump;
        }
        lastSongPosition = std::max(songPosition, 0.0f);
    }
    const double pos = lastSongPosition;

    if (transportChanged && mode != kSongLocked)
    {
        // Keeps the distance to the reference when the count switches to song time: if the free
        // count was due at 7 with reference 5 and the song starts at 0, the reference becomes -2
        // and the distance stays 2.
        if (started)
            beatReference = beatReference + pos - (beatPosition + r * beatsPerSample);
        beatPosition = pos - r * beatsPerSample;
    }

    // While the transport is stopped, the beat count runs on from the last step of the previous
    // block.
    return playing ? pos : beatPosition + r * beatsPerSample;
}

void IGenerator::StepUnsynced(uint32_t i, double incBase)
{
    if (mode == kOneShot && oneShotDone)
    {
        phaseBuffer[i] = ClampPhase(freePhase);
        cycleBuffer[i] = 0.0f;
        return;
    }
    // Uses the rate of the step before, which InitialisePhases seeds with the first rate so that
    // its backward step and this one cancel.
    double inc = prevStepRate * incBase / sampleRate;
    if (swingOn)
    {
        // The fraction is 0 for even cycles and 0.5 for odd ones, so even cycles get the long half
        // of the swing. The starting count of -1 gives -0.5 and is treated as long too.
        const double h = Frac(cycleCounter * 0.5);
        inc /= 2.0 * h < 1.0 ? 2.0 * swingAmount : 2.0 - 2.0 * swingAmount;
    }
    // Shifted so that whole numbers fall on the start phase: a new cycle is counted there, not
    // where the phase wraps from 1 to 0.
    const double x = oneMinusPhaseInit + freePhase;
    if (InDifferentCycles(x, x + inc))
    {
        triggerBuffer[i] = 1.0f;
        cycleCounter += 1.0f;
        if (cycleCounter > 0.0f)
            oneShotDone = true;
    }
    if (mode == kOneShot && oneShotDone)
    {
        // A finished one-shot rests just below its start phase, and the trigger set above is
        // withdrawn because no new cycle begins.
        freePhase = Frac(phaseInitD + kAlmostOneCycle);
        triggerBuffer[i] = 0.0f;
    }
    else
    {
        freePhase = Frac(freePhase + inc + 1.0);
    }
    phaseBuffer[i] = ClampPhase(freePhase);
    cycleBuffer[i] = cycleCounter;
    prevStepRate = rateBuffer[i];
}

// Advances several blocks with one unsynced step each and without calling Render. It neither
// completes a pending restart nor checks sync, buffers or sample rate, so StepsWithoutRender has
// to refuse such cases; a refusal returns the default result.
IGenerator::StepsTaken IGenerator::TakeStepsWithoutRender(const ProcessContext& context, uint32_t blocks)
{
    StepsTaken taken;
    if (!StepsWithoutRender(context))
        return taken;
    const uint32_t n = context.frameCount;
    FollowTempo(context);
    const double r = static_cast<double>(n);
    const double incBase = r * KeyTrackingRatio();
    taken.stepped = blocks != 0;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        bool transportChanged = false;
        const double b0 = BeginSteps(context, n, 1, r, transportChanged);
        StepUnsynced(0, incBase);
        const uint32_t i = 0;
        beatPosition = b0 + i * beatsPerSample;
        taken.ended = mode == kOneShot && oneShotDone;
        taken.phase = phaseBuffer[0];
        // runningPhase keeps the phase of the last step before a one-shot ended, while phase,
        // ended and lastTriggered describe the last block alone.
        if (!taken.ended)
        {
            taken.anyRunning = true;
            taken.runningPhase = taken.phase;
        }
        taken.lastTriggered = triggerBuffer[0] > 0.5f;
    }
    return taken;
}

bool IGenerator::Process(const ProcessContext& context)
{
    const uint32_t n = context.frameCount;
    if (n == 0)
        return true;
    // A block longer than the buffers were sized for, or a generator without
    // a sample rate, is skipped.
    if (rateBuffer == nullptr || n > maxBlockSize || !(sampleRate > 0.0f))
        return false;

    const uint32_t steps = controlRate ? 1u : n;
    // Frames covered by one step: for 64 frames, 64 at control rate and 1 otherwise.
    const double r = static_cast<double>(n) / steps;
    bool transportChanged = false;
    const double b0 = BeginSteps(context, n, steps, r, transportChanged);
    const double k = KeyTrackingRatio();

    // Must follow BeginSteps, which fills the rate buffer and may itself request a restart when
    // the transport starts. It must precede the read of beatPosition below, which it sets.
    if (restartPending)
        InitialisePhases(b0, k, r, transportChanged);

    const double incBase = r * k;
    double previous = beatPosition;
    double position = b0;
    for (uint32_t i = 0; i < steps; ++i)
    {
        position = b0 + i * beatsPerSample;
        const double rate = rateBuffer[i];

        if (!synced)
        {
            StepUnsynced(i, incBase);
        }
        else if (mode == kOneShot && oneShotDone)
        {
            phaseBuffer[i] = ClampPhase(syncPhase);
            cycleBuffer[i] = 0.0f;
        }
        else if (mode == kOneShot)
        {
            // A synced rate is a cycle length in units of four beats, so 4 * rate is the length in
            // beats.
            const double inc = incBase / (4.0 * rate) * beatsPerSample;
            const double x = syncPhase - phaseInitD + 1.0;
            if (InDifferentCycles(x, x + inc))
            {
                triggerBuffer[i] = 1.0f;
                cycleCounter += 1.0f;
                cycleBuffer[i] = cycleCounter;
                if (cycleCounter > 0.0f)
                {
                    oneShotDone = true;
                    syncPhase = Frac(phaseInitD + kAlmostOneCycle);
                    triggerBuffer[i] = 0.0f;
                    cycleBuffer[i] = 0.0f;
                }
                else
                {
                    syncPhase = Frac(syncPhase + inc);
                }
            }
            else
            {
                syncPhase = Frac(syncPhase + inc);
                cycleBuffer[i] = cycleCounter;
            }
            phaseBuffer[i] = ClampPhase(syncPhase);
        }
        else
        {
            // Cycles per beat. A rate of 0.25 with no key tracking gives 1, so 2.5 beats past the
            // reference is the middle of cycle 2.
            const double c = k / (4.0 * rate);
            double a = (position - beatReference) * c;
            double aPrevious = (previous - beatReference) * c;
            if (swingOn)
            {
                const double s = 2.0 * swingAmount;
                // Bends time within each pair of cycles so the odd one starts late, leaving the
                // pair's length unchanged. With s = 1.5, 2.75 has h = 0.75 and becomes 2.5, while
                // 3.5 has h = 1.5 and becomes exactly 3.
                const auto warp = [s](double v)
                {
                    const double h = 2.0 * Frac(v * 0.5);
                    const double warped = h < s ? h / s : (h - s) / (2.0 - s) + 1.0;
                    return v - h + warped;
                };
                a = warp(a);
                // Both ends of the step are bent the same way, otherwise the comparison of their
                // cycles would find false boundaries.
                aPrevious = warp(aPrevious);
            }
            const double cycle = std::floor(a);
            cycleBuffer[i] = static_cast<float>(cycle);
            if (cycle == std::floor(aPrevious))
            {
                // Hard follow reads the phase straight from the song position, so a jump shows at
                // once. Otherwise the phase accumulates and a rate change bends it smoothly until
                // the next boundary.
                if (mode == kSongLocked && sppHardFollow)
                {
                    syncPhase = Frac(a + phaseInitD);
                }
                else
                {
                    double inc = incBase / (4.0 * rate) * beatsPerSample;
                    if (swingOn)
                        inc /= 2.0 * Frac(cycle * 0.5) < 1.0 ? 2.0 * swingAmount : 2.0 - 2.0 * swingAmount;
                    syncPhase = Frac(syncPhase + inc);
                }
            }
            else
            {
                triggerBuffer[i] = 1.0f;
                // At a boundary the phase is taken from the beat count again, which drops any
                // drift the accumulated steps have built up.
                syncPhase = Frac(a + phaseInitD);
                if (cycle > 0.0)
                    oneShotDone = true;
            }
            phaseBuffer[i] = ClampPhase(syncPhase);
        }
        previous = position;
    }
    // Holds the position of the last step, not the next one; BeginSteps adds one step to it.
    beatPosition = position;

    ProcessContext stepContext = context;
    // Render gets a copy of the context whose frame count is the number of steps, so 1 at control
    // rate; the caller's context is unchanged.
    stepContext.frameCount = steps;
    Render(stepContext);
    return true;
}

} // namespace Brenvik::dsp
