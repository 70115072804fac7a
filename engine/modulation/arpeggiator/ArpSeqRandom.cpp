// The arpeggiator's lane randomization and its pitch lane held to a scale.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/modulation/arpeggiator/ArpSeq.h"

namespace Brenvik::engine
{

using Arp = ArpSeq<1u>;

namespace
{

// Step parameters of the octave, velocity, trigger, gate and slide lanes; each
// one's deviation follows it.
constexpr uint32_t kLaneSteps[] = {Arp::kOctave1, Arp::kVelocity1, Arp::kTrigProba1, Arp::kGateLength1,
                                   Arp::kSlide1};
constexpr uint32_t kDeviations[] = {Arp::kPitchDev1,     Arp::kOctaveDev1,     Arp::kVelocityDev1,
                                    Arp::kTrigProbaDev1, Arp::kGateLengthDev1, Arp::kSlideDev1};
// Transposition beyond this many semitones leaves the note range anyway.
constexpr int32_t kTransposeLimit = 127;

} // namespace

// Each draw advances the one shared state (1 becomes 270369), so adding, dropping or reordering
// draws changes the later results of a given seed.
uint32_t Arp::NextRandom()
{
    uint32_t s = randomState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    randomState = s;
    return s;
}

double Arp::NextFraction()
{
    return static_cast<double>(NextRandom()) * 0x1.0p-32;
}

double Arp::NextSigned()
{
    return static_cast<double>(NextRandom()) * 0x1.0p-31 - 1.0;
}

bool Arp::LockHigh()
{
    return Normalized(kScaleLock) > 0.5f;
}

bool Arp::LockAny()
{
    return Normalized(kScaleLock) != 0.0f;
}

// Lanes 2, 3, 5 and 6 are octave, velocity, gate length and slide. Lane 4 is refused;
// RandomizeOnOff draws for that position instead. The result goes to step + 1, so a deviation must
// directly follow its step in the Param enum.
void Arp::RandomizeLane(uint32_t lane)
{
    if (lane < 2 || lane > 6 || lane == 4)
        return;
    const uint32_t step = kLaneSteps[lane - 2];
    double deviation = 0.0;
    if (TruncInt(Value(kRandomizeMode), 2) == 1)
    {
        // Triangular around the step value.
        const double c = std::clamp(static_cast<double>(Normalized(step)), 0.0, 1.0);
        const double u = NextFraction();
        // The result lies between -c and 1 - c, so the step plus its full deviation stays within 0
        // to 1. With c = 0.5, u = 0.125 gives sqrt(0.0625) - 0.5 = -0.25, and u = 0.875 gives
        // 0.25.
        deviation = c > u ? std::sqrt(u * c) - c : (1.0 - c) - std::sqrt((1.0 - u) * (1.0 - c));
    }
    else
    {
        const double s1 = NextSigned();
        const double s2 = NextSigned();
        deviation = s2 * s1;
    }
    Write(step + 1, static_cast<float>(deviation));
}

// Decides from the last draws and takes no new one, so moving the amount back restores the earlier
// choice. At amount 0 the threshold is 1, which no draw reaches, and the stored state holds; at
// 0.25 a draw of 0.8 takes the coin.
bool Arp::ChooseOnOff()
{
    return lastOnOffDraw >= 1.0 - static_cast<double>(Value(kStepOnOffRandom)) ? onOffCoin : storedOnOff;
}

void Arp::RandomizeOnOff()
{
    onOffCoin = NextFraction() >= 0.5;
    lastOnOffDraw = NextFraction();
    // Both draws are kept even when the column is locked, for the choice made on unlocking.
    // StoreNormalized raises no changed flag; otherwise UpdatePitchLane would take the random
    // state for an edit and overwrite storedOnOff.
    if (Normalized(kColumnLocked1) < 0.5f)
        StoreNormalized(kOnOff1, ChooseOnOff() ? 1.0f : 0.0f);
}

void Arp::RandomizePitch()
{
    const float spread = Value(kSpread);
    std::array<float, 12> weights{};
    for (uint32_t k = 0; k < 12; ++k)
    {
        if ((scaleMap.mask >> k) & 1u)
            weights[k] = static_cast<float>(scaleMap.weight[k] - 1) * spread;
    }
    // The current pitch class keeps the root's full weight.
    const int32_t current = std::clamp(TruncInt(Value(kPitch1), 11), 0, 11);
    weights[current] = static_cast<float>(scaleMap.weight[0]);

    float total = 0.0f;
    for (float w : weights)
        total += w;
    const double u = NextFraction();
    uint32_t generated = 0;
    uint32_t lastWeighted = 0;
    float sum = 0.0f;
    for (uint32_t k = 0; k < 12; ++k)
    {
        // The result is the count of running shares at or below the draw. With weight 6 on class 0
        // and 3 each on 4 and 7, a draw of 0.6 passes the share 0.5 of classes 0 to 3, stops at
        // 0.75 and yields 4.
        sum += weights[k];
        if (sum / total <= u)
            ++generated;
        if (weights[k] > 0.0f)
            lastWeighted = k;
    }
    // A draw above a last sum that rounded below 1 takes the last class.
    if (generated > 11)
        generated = lastWeighted;

    generatedPitch = static_cast<float>(generated);
    RecomputePitch(LockAny());
    if (Normalized(kColumnLocked1) >= 0.5f)
        return;
    WritePitchLane(LockHigh());
}

void Arp::RandomizeAllLanes()
{
    RandomizePitch();
    RandomizeLane(2);
    RandomizeLane(3);
    RandomizeOnOff();
    RandomizeLane(5);
    RandomizeLane(6);
}

// Choice 0, or one outside the list, falls back to equal weights of 6. Fixed scales start at
// choice 1, and the number after the last one selects the user mask.
void Arp::ApplyScaleChoice()
{
    const int32_t choice = TruncInt(Value(kPitchScale), 64);
    bool weighted = false;
    if (choice >= 1 && choice <= static_cast<int32_t>(FixedScales.size()))
    {
        const FixedScale& scale = FixedScales[static_cast<size_t>(choice - 1)];
        scaleMap.mask = scale.mask;
        scaleMap.weight = scale.weights;
        weighted = scale.weighted;
    }
    else if (choice == static_cast<int32_t>(FixedScales.size()) + 1)
    {
        scaleMap.mask = static_cast<uint32_t>(std::max(TruncInt(Value(kUserScale), 1 << 20), 0));
        weighted = true;
    }
    else
    {
        scaleMap.mask = ScaleMap::kAllClasses;
        scaleMap.weight.fill(6);
    }
    BuildScaleMap(scaleMap.mask);
    SetDegreeProbabilities();
    if (weighted)
        scaleMap.SetWeightedProbabilities();
}

// Transposes before quantizing, so the sum itself lands on the scale. It can leave the octave, as
// 12 + 4 = 16 does, so a transposed pitch takes the unclamped quantizer.
float Arp::OutputPitchOf(float generated, bool applyScale) const
{
    const float pitch = static_cast<float>(transpose) + generated;
    if (!applyScale)
        return pitch;
    return transpose != 0 ? QuantizeToScaleUnclamped(pitch) : QuantizeToScale(pitch);
}

// Derives the cached pitches from stepPitch, generatedPitch, transpose and the scale map, so it
// has to run again after one of them changes and before WritePitchLane. Deviations are fractions
// of the 11 semitones between the lowest and highest class: step 2 and generated 7 give 5 / 11,
// about 0.455.
void Arp::RecomputePitch(bool applyScale)
{
    quantizedStep = QuantizeToScale(stepPitch);
    quantizedGenerated = QuantizeToScale(generatedPitch);
    pitchDeviation = (generatedPitch - stepPitch) / 11.0f;
    quantizedDeviation = (quantizedGenerated - quantizedStep) / 11.0f;
    outputPitch = OutputPitchOf(generatedPitch, applyScale);
}

void Arp::WritePitchLane(bool lockHigh)
{
    // A high lock also overwrites the step parameter; stepPitch keeps the unquantized value so
    // that releasing the lock can restore it.
    if (lockHigh)
    {
        Write(kPitch1, quantizedStep);
        Write(kPitchDev1, quantizedDeviation);
        Write(kPitchGen1, quantizedGenerated);
        return;
    }
    Write(kPitchDev1, pitchDeviation);
    Write(kPitchGen1, generatedPitch);
}

void Arp::ComputeEffectiveValues(bool all, bool pitchChanged)
{
    for (uint32_t j = 0; j < std::size(kLaneSteps); ++j)
    {
        const uint32_t step = kLaneSteps[j];
        const uint32_t amount = kRandom1Amount + 1 + j;
        if (!all && !Changed(step) && !Changed(step + 1) && !Changed(amount))
            continue;
        const float n = std::clamp(Normalized(step) + Value(step + 1) * Normalized(amount), 0.0f, 1.0f);
        effective[j] = Own(step).ToValue(n);
    }
    if (all || pitchChanged || Changed(kPitchScale) || Changed(kPitch1) || Changed(kPitchDev1) ||
        scaleWeightChanged)
        effectivePitch = outputPitch;
}

void Arp::ConvertLegacyPitch()
{
    // A deviation stored in probability space becomes a generated pitch.
    const float stored = Value(kPitch1);
    const int32_t degree = scaleMap.Quantize(stored);
    const uint32_t count = std::max(scaleMap.degreeCount, 1u);
    uint32_t i = 0;
    while (i < count && static_cast<int32_t>(scaleMap.degrees[i]) != degree)
        ++i;
    const float below = i == 0 ? 0.0f : scaleMap.cumulative[std::min(i - 1, 11u)];
    const float above = i < 12 ? scaleMap.cumulative[i] : 1.0f;
    // The target starts at the middle of the step degree's probability band. With cumulative
    // values 0.25, 0.5, 0.75 and 1, the second degree's middle is 0.375; deviation 0.5 at amount 1
    // moves it to 0.875, which picks the fourth degree.
    const float target = (above - below) / 2.0f + below + Value(kPitchDev1) * Normalized(kRandom1Amount);
    uint32_t chosen = count - 1;
    for (uint32_t j = 0; j + 1 < count; ++j)
    {
        if (scaleMap.cumulative[j] >= target)
        {
            chosen = j;
            break;
        }
    }
    generatedPitch = QuantizeToScale(static_cast<float>(scaleMap.degrees[chosen]));
    stepPitch = stored;
    RecomputePitch(LockHigh());
    Write(kPitchDev1, quantizedDeviation);
    Write(kPitchGen1, quantizedGenerated);
}

void Arp::OnSequenceLoaded()
{
    loading = false;
    // A positive pitch amount with a randomize rate of 0 marks the deviation as one in probability
    // space, which UpdatePitchLane converts on a dirty pass.
    legacyPitch = Normalized(kRandom1Amount) > 0.0f && Normalized(kRandomizeRate) == 0.0f;
    stepPitch = Value(kPitch1);
    generatedPitch = Value(kPitchGen1);
    // A loaded sequence is read without this block's modulation.
    const int32_t modulated = transpose;
    // RecomputePitch reads transpose from the member, so the unmodulated value is swapped in for
    // the call and the block's own value put back after it.
    transpose = TruncInt(Value(kPitchScaleTranspose), kTransposeLimit);
    RecomputePitch(LockHigh());
    transpose = modulated;
    ownPitchWrite = true;
}

void Arp::UpdatePitchLane(const dsp::ProcessContext& context)
{
    if (dirty)
    {
        if (legacyPitch)
            ConvertLegacyPitch();
        // Has to follow the conversion, which still reads this amount.
        Write(kRandom1Amount, 0.0f);
    }
    const bool inputActive = context.ActiveInput(kTransposeInput) != nullptr;
    // The block after modulation ends counts as a change too; without it the pitch would keep the
    // last modulated transposition.
    const bool transposeChanged =
        Changed(kPitchScaleTranspose) || Changed(kScaleLock) || inputActive || transposeInputWasActive;
    transposeInputWasActive = inputActive;

    // An edit of the step pitch discards the generated one, so the deviation written below is 0.
    // Writes marked by ownPitchWrite are exempt, or they would erase the generated pitch the same
    // way.
    if (!legacyPitch && !ownPitchWrite && !loading && Changed(kPitch1))
    {
        stepPitch = Value(kPitch1);
        generatedPitch = stepPitch;
        RecomputePitch(LockHigh());
        Write(kPitchDev1, pitchDeviation);
        Write(kPitchGen1, generatedPitch);
    }
    if (!dirty && Changed(kPitchGen1))
    {
        generatedPitch = Value(kPitchGen1);
        RecomputePitch(LockHigh());
    }
    if (transposeChanged)
        RecomputePitch(LockHigh());

    ComputeEffectiveValues(false, transposeChanged);
    if (Changed(kOnOff1))
    {
        storedOnOff = Normalized(kOnOff1) >= 0.5f;
        onOffCoin = storedOnOff;
    }
    ownPitchWrite = false;
    scaleWeightChanged = false;
    legacyPitch = false;
}

void Arp::ApplyRandomizationChanges(const dsp::ProcessContext& context)
{
    transpose =
        TruncInt(Own(kPitchScaleTranspose).GetModulatedValue(context, kTransposeInput), kTransposeLimit);
    const bool dirtyPass = dirty;

    if (Changed(kSequenceLoading) && !dirtyPass && Normalized(kSequenceLoading) > 0.5f)
        loading = true;

    bool weightsChanged = false;
    for (uint32_t k = 0; k < 12; ++k)
    {
        if (!Changed(kUserScaleWeight1 + k))
            continue;
        scaleMap.weight[k] = std::clamp(TruncInt(Value(kUserScaleWeight1 + k), 64), 1, 6);
        weightsChanged = true;
    }
    if (weightsChanged)
        scaleWeightChanged = true;

    if (Changed(kPitchScale) || Changed(kUserScale))
    {
        ApplyScaleChoice();
        RecomputePitch(LockAny());
        if (!loading && !legacyPitch)
            WritePitchLane(LockHigh());
        if (LockHigh() && !loading)
            ownPitchWrite = true;
    }
    else if (weightsChanged && scaleMap.degreeCount != 0)
    {
        scaleMap.SetWeightedProbabilities();
    }

    if (Changed(kScaleLock) && !loading && !dirtyPass)
    {
        if (!(Normalized(kScaleLock) >= 0.5f))
            Write(kPitch1, stepPitch);
        WritePitchLane(LockHigh());
        ownPitchWrite = true;
    }

    if (Changed(kRandomize) && Normalized(kRandomize) > 0.5f)
        RandomizeAllLanes();

    // Any change of a Generate value draws again, not only a rise.
    if (!dirtyPass)
    {
        if (Changed(kGenerate1))
            RandomizePitch();
        if (Changed(kGenerate1 + 1))
            RandomizeLane(2);
        if (Changed(kGenerate1 + 2))
            RandomizeLane(3);
        if (Changed(kGenerate1 + 3))
            RandomizeOnOff();
        if (Changed(kGenerate1 + 4))
            RandomizeLane(5);
        if (Changed(kGenerate1 + 5))
            RandomizeLane(6);
    }

    if (Changed(kStepOnOffRandom) && !dirtyPass && !loading && Normalized(kColumnLocked1) < 0.5f)
        StoreNormalized(kOnOff1, ChooseOnOff() ? 1.0f : 0.0f);

    if (Changed(kClearRandomize) && !dirtyPass)
    {
        generatedPitch = stepPitch;
        RecomputePitch(LockAny());
        Write(kPitchDev1, quantizedDeviation);
        Write(kPitchGen1, quantizedGenerated);
        for (uint32_t j = 0; j < std::size(kLaneSteps); ++j)
        {
            // RandomizeLane never writes the trigger probability's deviation, so it is left as
            // set.
            if (kLaneSteps[j] != kTrigProba1)
                Write(kLaneSteps[j] + 1, 0.0f);
        }
        StoreNormalized(kOnOff1, storedOnOff ? 1.0f : 0.0f);
    }

    if (Changed(kClearPitch) && !dirtyPass)
    {
        generatedPitch = 0.0f;
        quantizedGenerated = QuantizeToScale(0.0f);
        pitchDeviation = (generatedPitch - stepPitch) / 11.0f;
        quantizedDeviation = (quantizedGenerated - quantizedStep) / 11.0f;
        outputPitch = OutputPitchOf(0.0f, LockAny());
        Write(kPitch1, 0.0f);
        Write(kPitchGen1, quantizedGenerated);
        Write(kPitchDev1, quantizedDeviation);
    }

    // Copies the effective values, as the last UpdatePitchLane left them, into the steps and then
    // zeroes the deviations, which would otherwise be added a second time. A locked step keeps its
    // values but still loses its deviations.
    if (Changed(kApply) && Normalized(kApply) > 0.5f)
    {
        if (!StepLocked())
        {
            Write(kPitch1, Value(kScaleLock) > 0.5f ? quantizedGenerated : generatedPitch);
            for (uint32_t j = 0; j < std::size(kLaneSteps); ++j)
                Write(kLaneSteps[j], effective[j]);
        }
        for (uint32_t deviation : kDeviations)
            Write(deviation, 0.0f);
        storedOnOff = Normalized(kOnOff1) >= 0.5f;
    }

    // Comes after the writes above because it reads their changed flags and clears the one-pass
    // marks. The column lock below needs the storedOnOff it may update.
    UpdatePitchLane(context);

    if (Changed(kColumnLocked1) && !loading)
    {
        const bool chosen = Normalized(kColumnLocked1) >= 0.5f ? storedOnOff : ChooseOnOff();
        if (chosen != (Normalized(kOnOff1) >= 0.5f))
            StoreNormalized(kOnOff1, chosen ? 1.0f : 0.0f);
    }
}

} // namespace Brenvik::engine
