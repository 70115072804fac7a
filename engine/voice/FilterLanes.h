#pragma once

// The lane form of the filter's sample loop, shared by the SSE2 and AVX2
// compilations of the filter batch. A translation unit includes Filter.h and
// FilterBatch.h before its target options and this header after them.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/voice/DecimatorLanes.h"
#include "engine/voice/DecimatorWave.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/VoiceLanes.h"

namespace Brenvik::Processor
{

namespace FilterLaneMath
{

// Frames per pass over the inputs; unconnected inputs read silence.
constexpr uint32_t kChunk = 64;
// Frames per pass over the audio inputs; sub-steps a stretch of frames
// holds (a stretch is as many frames as fill them, up to a chunk); the
// highest oversampling.
constexpr uint32_t kPass = 16;
constexpr uint32_t kSteps = 128;
constexpr int32_t kMaxOversampling = 8;
// Groups of up to this many filters run their resampling chains as waves
// (DecimatorWave.h): a chain then costs what one filter needs, not a
// register of lanes.
constexpr uint32_t kWaveFilters = 4;
alignas(32) inline constexpr float kSilence[kChunk] = {};
constexpr float kSixth = 1.0f / 6.0f;
// Filter.cpp's coupling constant of the four-pole stages.
constexpr float kFourPoleCoupling = (1.098901f * 7.5f - 7.60453f) / 6.0f;

// Lane forms of the saturators and limiters (FilterSaturators.h).
// Lone: for a lone filter's loop, whose circuit waits on each saturator.
template <bool Lone, typename Vec> [[gnu::always_inline]] inline Vec SaturateFine(Vec z)
{
    const Vec magnitude = Lanes::Abs(z);
    const Vec inner = z * ((1.0f - 0.22682866f * magnitude) - 0.025534883f * (z * z));
    // Only a hard-driven stage passes the knee, and then for runs of steps:
    // the branch is seldom taken and well predicted, and keeps the tail's
    // division off the circuit's dependency chain.
    const Vec over = Lanes::Greater(magnitude, Lanes::Splat<Vec>(1.395f));
    // Where a select is one instruction (AVX2's blend; SSE2 takes three).
    if constexpr (Lone && Vec::kWidth == 8)
    {
        // The branch gives only the tail: a value that both paths give meets
        // in memory, and the store and load would lie on the circuit's chain.
        Vec tail = Lanes::Splat<Vec>(0.0f);
        if (Lanes::Any(over))
            tail = Lanes::FlipSign(1.0f + 0.061421216f / (0.8642894f - magnitude), z);
        return Lanes::Select(over, tail, inner);
    }
    if (!Lanes::Any(over))
        return inner;
    const Vec tail = Lanes::FlipSign(1.0f + 0.061421216f / (0.8642894f - magnitude), z);
    return Lanes::Select(over, tail, inner);
}

template <typename Vec> [[gnu::always_inline]] inline Vec SaturateMedium(Vec z)
{
    const Vec magnitude = Lanes::Abs(z);
    const Vec inner = z * ((1.0f - 0.27210885f * magnitude) + 0.01079797f * (z * z));
    return Lanes::Select(Lanes::Greater(magnitude, Lanes::Splat<Vec>(2.1f)),
                         Lanes::FlipSign(Lanes::Splat<Vec>(1.0f), z), inner);
}

template <int Level, bool Lone = false, typename Vec> [[gnu::always_inline]] inline Vec Saturate(Vec z)
{
    if constexpr (Level == kFilterAccuracyFine)
        return SaturateFine<Lone>(z);
    else if constexpr (Level == kFilterAccuracyMedium)
        return SaturateMedium(z);
    else
        return Lanes::Min(Lanes::Max(z, Lanes::Splat<Vec>(-1.0f)), Lanes::Splat<Vec>(1.0f));
}

// The limiter's z - ln z branch (Limiter in FilterSaturators.h, z >= 8).
template <typename Vec> [[gnu::always_inline]] inline Vec LimiterLog(Vec z)
{
    Vec exponent;
    Vec m;
    for (int j = 0; j < Vec::kRegisters; ++j)
        Vec::Op::SplitExponent(z.v[j], exponent.v[j], m.v[j]);
    return z + 0.6931472f * (2.2134752f - exponent + m * (-3.148298f + m * (1.0988653f - 0.16404256f * m)));
}

// The two-pole limiter's coefficients (TwoPoleCoefficients), one filter per lane.
template <typename Vec> struct LimiterLanes
{
    Vec l0, l1, l2, l3, deadBelow, logFrom, b17, b18, rectifierScale, rectifierOffset;
};

// LimitedCurrent (FilterTwoPole.h) on lanes.
template <int Level, typename Vec>
[[gnu::always_inline]] inline Vec LimitedCurrent(Vec p, const LimiterLanes<Vec>& k)
{
    const Vec u = Lanes::Abs(p);
    Vec current;
    if constexpr (Level == kFilterAccuracyFine)
    {
        const Vec poly = (k.l0 + k.l1 * u) + (u * u) * (k.l2 + k.l3 * u);
        current = Lanes::Select(Lanes::NotGreaterEqual(u, k.deadBelow), Lanes::Splat<Vec>(-2.52e-9f), poly);
        const Vec logLanes = Lanes::GreaterEqual(u, k.logFrom);
        // The logarithmic branch only when some lane reaches it.
        if (Lanes::Any(logLanes))
            current = Lanes::Select(logLanes, k.b17 * LimiterLog(21.952932f * u + k.b18) - 2.52e-9f, current);
    }
    else
    {
        current = Lanes::Max(k.rectifierScale * u + k.rectifierOffset, Lanes::Splat<Vec>(0.0f)) - 2.52e-9f;
    }
    return Lanes::And(Lanes::NotEqual(p, Lanes::Splat<Vec>(0.0f)), Lanes::FlipSign(current, p));
}

// Per-lane loads and stores of one field of the lanes' filters; a lone
// filter's field fills every lane.
template <typename Vec, typename Field> Vec LoadLanes(Filter* const* filters, uint32_t active, Field field)
{
    if (active == 1)
        return Lanes::Splat<Vec>(field(*filters[0]));
    alignas(32) float lanes[Vec::kLanes];
    for (uint32_t l = 0; l < Vec::kLanes; ++l)
        lanes[l] = field(*filters[l]);
    return Lanes::LoadArray<Vec>(lanes);
}

template <typename Vec, typename Field>
void StoreLanes(Vec value, Filter* const* filters, uint32_t active, Field field)
{
    alignas(32) float lanes[Vec::kLanes];
    Lanes::StoreArray(value, lanes);
    for (uint32_t l = 0; l < active; ++l)
        field(*filters[l]) = lanes[l];
}

// DcBlocker::Step on lanes, with its state in two registers.
template <typename Vec> [[gnu::always_inline]] inline Vec BlockDc(Vec x, Vec pole, Vec& in, Vec& out)
{
    const Vec y = (x - in) + pole * out;
    in = x;
    out = y;
    return y;
}

} // namespace FilterLaneMath

// The filters' own coefficients, state and controls, one filter per lane.
// Lanes past the last block repeat the first block's filter and write nothing.
template <typename Vec> struct FilterLanes
{
    static constexpr uint32_t kLanes = Vec::kLanes;

    using Coefficients = Filter::Coefficients;

    Filter* filters[kLanes];
    uint32_t active;
    bool fourPoleMode;

    Vec gin, pdc, pc, pr, e2, e4, o1, o2, o3, o4;
    Vec a0, a2, a3, b0, b7, b10, b12, b13, b14, f, ro, go;
    // The two-pole network folded (TwoPoleCoefficients::Fold).
    Vec p0, p2, p3, p4, pSat, m3, m4, t3, t4, r0, re, rl, q0, q2, q3, q4, qG, r2l, hg6, hgRest;
    FilterLaneMath::LimiterLanes<Vec> limiter;

    Vec cutoff, resonance;
    // DcBlocker's last input and output, lane by lane.
    Vec dcTwoPoleIn, dcTwoPoleOut, dcFourPoleIn, dcFourPoleOut;
    // The two-pole step's sums of s2, s3 and s4 alone: m3 s3 + m4 s4 and
    // the first terms of r2 and p.
    struct TwoPoleFronts
    {
        Vec m, r2, p;
    };
    // The circuits' running state. The sample loop works on a copy of its
    // own, which stays in registers from step to step.
    struct Circuit
    {
        Vec stageA[4], stageB[4], network1, network2, feedback;
        Vec g1, sat1, g2, sat2, s2, s3, s4, integrator1, integrator2, highPassIn, highPassOut;
        // hg6 sat2, the two-pole's next step's first use of sat2, made as
        // soon as sat2 is known.
        Vec hgSat2;
        // A lone two-pole step's sums of the next step's s2, s3 and s4, made
        // as soon as those are known (3 % faster than at the next step's start).
        TwoPoleFronts fronts;
    };
    Circuit circuit;
    DecimatorChainLanes<Vec> interpolation;
    DecimatorChainLanes<Vec> decimation;

    // Controls of the four-pole circuit.
    struct FourPoleControls
    {
        Vec alpha, beta, beta31, gamma, delta, offsets[4], rho;
        // Filter::FourPoleControl's folded arguments.
        Vec kin, gamma6, bd, coupling, sixths[4];
    };
    // Controls of the two-pole circuit.
    struct TwoPoleControls
    {
        Vec q, s, rho2, bias, kr, hl, sz, s6, sHeld;
    };
    FourPoleControls fourPoleControls;
    TwoPoleControls twoPoleControls;

    // Lanes of the blocks' filters in one mode: its coefficients and state
    // alone, the other mode's state zero (its circuit neither reads nor
    // writes it). Waves leave the resampling chains to the filters' own.
    FilterLanes(FilterBatch::Block* const* blocks, uint32_t count, bool waves, bool fourPole)
        : fourPoleMode(fourPole)
    {
        active = count;
        for (uint32_t l = 0; l < kLanes; ++l)
            filters[l] = blocks[l < count ? l : 0]->filter;
        auto coefficient = [this](float Coefficients::*field)
        {
            return FilterLaneMath::LoadLanes<Vec>(
                filters, active, [field](Filter& filter) -> float& { return filter.k.*field; });
        };
        auto twoPole = [this](float TwoPoleCoefficients::*field)
        {
            return FilterLaneMath::LoadLanes<Vec>(
                filters, active, [field](Filter& filter) -> float& { return filter.k.twoPole.*field; });
        };
        gin = coefficient(&Coefficients::gin);
        pdc = coefficient(&Coefficients::pdc);
        pc = coefficient(&Coefficients::pc);
        pr = coefficient(&Coefficients::pr);
        if (fourPole)
        {
            e4 = coefficient(&Coefficients::e4);
            o1 = coefficient(&Coefficients::o1);
            o2 = coefficient(&Coefficients::o2);
            o3 = coefficient(&Coefficients::o3);
            o4 = coefficient(&Coefficients::o4);
        }
        else
        {
            e2 = coefficient(&Coefficients::e2);
            a0 = twoPole(&TwoPoleCoefficients::a0);
            a2 = twoPole(&TwoPoleCoefficients::a2);
            a3 = twoPole(&TwoPoleCoefficients::a3);
            b0 = twoPole(&TwoPoleCoefficients::b0);
            b7 = twoPole(&TwoPoleCoefficients::b7);
            b10 = twoPole(&TwoPoleCoefficients::b10);
            b12 = twoPole(&TwoPoleCoefficients::b12);
            b13 = twoPole(&TwoPoleCoefficients::b13);
            b14 = twoPole(&TwoPoleCoefficients::b14);
            limiter.b17 = twoPole(&TwoPoleCoefficients::b17);
            limiter.b18 = twoPole(&TwoPoleCoefficients::b18);
            f = twoPole(&TwoPoleCoefficients::f);
            ro = twoPole(&TwoPoleCoefficients::ro);
            go = twoPole(&TwoPoleCoefficients::go);
            p0 = twoPole(&TwoPoleCoefficients::p0);
            p2 = twoPole(&TwoPoleCoefficients::p2);
            p3 = twoPole(&TwoPoleCoefficients::p3);
            p4 = twoPole(&TwoPoleCoefficients::p4);
            pSat = twoPole(&TwoPoleCoefficients::pSat);
            m3 = twoPole(&TwoPoleCoefficients::m3);
            m4 = twoPole(&TwoPoleCoefficients::m4);
            t3 = twoPole(&TwoPoleCoefficients::t3);
            t4 = twoPole(&TwoPoleCoefficients::t4);
            r0 = twoPole(&TwoPoleCoefficients::r0);
            re = twoPole(&TwoPoleCoefficients::re);
            rl = twoPole(&TwoPoleCoefficients::rl);
            q0 = twoPole(&TwoPoleCoefficients::q0);
            q2 = twoPole(&TwoPoleCoefficients::q2);
            q3 = twoPole(&TwoPoleCoefficients::q3);
            q4 = twoPole(&TwoPoleCoefficients::q4);
            qG = twoPole(&TwoPoleCoefficients::qG);
            r2l = twoPole(&TwoPoleCoefficients::r2l);
            hg6 = twoPole(&TwoPoleCoefficients::hg6);
            hgRest = twoPole(&TwoPoleCoefficients::hgRest);
            limiter.l0 = twoPole(&TwoPoleCoefficients::l0);
            limiter.l1 = twoPole(&TwoPoleCoefficients::l1);
            limiter.l2 = twoPole(&TwoPoleCoefficients::l2);
            limiter.l3 = twoPole(&TwoPoleCoefficients::l3);
            limiter.deadBelow = twoPole(&TwoPoleCoefficients::deadBelow);
            limiter.logFrom = twoPole(&TwoPoleCoefficients::logFrom);
            limiter.rectifierScale = twoPole(&TwoPoleCoefficients::rectifierScale);
            limiter.rectifierOffset = twoPole(&TwoPoleCoefficients::rectifierOffset);
        }
        ForEachState([this](Vec& lanes, auto field)
                     { lanes = FilterLaneMath::LoadLanes<Vec>(filters, active, field); });
        ForEachModeState(!fourPole, [](Vec& lanes, auto) { lanes = Lanes::Splat<Vec>(0.0f); });
        if (!fourPole)
        {
            circuit.hgSat2 = hg6 * circuit.sat2;
            circuit.fronts = FrontsOf(circuit);
        }
        if (waves)
            return;
        interpolation.Load([this](uint32_t l, int i, int k)
                           { return filters[l]->interpolation.state[i][k]; });
        decimation.Load([this](uint32_t l, int i, int k) { return filters[l]->decimationChain.state[i][k]; });
    }

    // With waves the filters' own chains already hold their state.
    void StoreState(bool waves)
    {
        ForEachState([this](Vec& lanes, auto field)
                     { FilterLaneMath::StoreLanes(lanes, filters, active, field); });
        if (waves)
            return;
        interpolation.Store(
            [this](uint32_t l, int i, int k, float x) { filters[l]->interpolation.state[i][k] = x; }, active);
        decimation.Store([this](uint32_t l, int i, int k, float x)
                         { filters[l]->decimationChain.state[i][k] = x; },
                         active);
    }

    // The state both modes keep and the state of this mode's circuit.
    template <typename Visit> void ForEachState(Visit visit)
    {
        visit(cutoff, [](Filter& x) -> float& { return x.cutoffSmoothed; });
        visit(resonance, [](Filter& x) -> float& { return x.resonanceSmoothed; });
        visit(dcTwoPoleIn, [](Filter& x) -> float& { return x.dcTwoPole.in; });
        visit(dcTwoPoleOut, [](Filter& x) -> float& { return x.dcTwoPole.out; });
        visit(dcFourPoleIn, [](Filter& x) -> float& { return x.dcFourPole.in; });
        visit(dcFourPoleOut, [](Filter& x) -> float& { return x.dcFourPole.out; });
        ForEachModeState(fourPoleMode, visit);
    }

    template <typename Visit> void ForEachModeState(bool fourPole, Visit visit)
    {
        if (fourPole)
        {
            visit(circuit.stageA[0], [](Filter& x) -> float& { return x.stageA[0]; });
            visit(circuit.stageA[1], [](Filter& x) -> float& { return x.stageA[1]; });
            visit(circuit.stageA[2], [](Filter& x) -> float& { return x.stageA[2]; });
            visit(circuit.stageA[3], [](Filter& x) -> float& { return x.stageA[3]; });
            visit(circuit.stageB[0], [](Filter& x) -> float& { return x.stageB[0]; });
            visit(circuit.stageB[1], [](Filter& x) -> float& { return x.stageB[1]; });
            visit(circuit.stageB[2], [](Filter& x) -> float& { return x.stageB[2]; });
            visit(circuit.stageB[3], [](Filter& x) -> float& { return x.stageB[3]; });
            visit(circuit.network1, [](Filter& x) -> float& { return x.network1; });
            visit(circuit.network2, [](Filter& x) -> float& { return x.network2; });
            visit(circuit.feedback, [](Filter& x) -> float& { return x.feedback; });
            return;
        }
        visit(circuit.g1, [](Filter& x) -> float& { return x.twoPole.g1; });
        visit(circuit.sat1, [](Filter& x) -> float& { return x.twoPole.sat1; });
        visit(circuit.g2, [](Filter& x) -> float& { return x.twoPole.g2; });
        visit(circuit.sat2, [](Filter& x) -> float& { return x.twoPole.sat2; });
        visit(circuit.s2, [](Filter& x) -> float& { return x.twoPole.s2; });
        visit(circuit.s3, [](Filter& x) -> float& { return x.twoPole.s3; });
        visit(circuit.s4, [](Filter& x) -> float& { return x.twoPole.s4; });
        visit(circuit.integrator1, [](Filter& x) -> float& { return x.twoPole.integrator1; });
        visit(circuit.integrator2, [](Filter& x) -> float& { return x.twoPole.integrator2; });
        visit(circuit.highPassIn, [](Filter& x) -> float& { return x.twoPole.highPass.in; });
        visit(circuit.highPassOut, [](Filter& x) -> float& { return x.twoPole.highPass.out; });
    }

    // Lone: one filter, oversampled, in a function of its own (RunLone),
    // which the groups' loops would otherwise share their registers with.
    template <int Level, bool FourPole, bool Oversampled, bool Lone = false>
    static void Render(FilterBatch::Block* const* blocks, uint32_t count);

    // What a render keeps from its first frame to its last.
    struct RenderSettings
    {
        const DecimationRowLanes<Vec>& row;
        uint32_t oversampling;
        Vec oversamplingF;
        // The waves take their inputs scaled by the chains' gain, in lanes.
        Vec gain;
        Vec cutoffTarget, resonanceTarget, keyTerm;
        bool below144k;
        bool waves;
    };

    // The control law's inputs when it was last computed.
    struct ControlInputs
    {
        Vec env, cutoff, resonance;
        bool known;
    };

    // A stretch's inputs and outputs in rows of lanes.
    struct StretchRows
    {
        const float* inA[kLanes];
        const float* inB[kLanes];
        const float* inC[kLanes];
        const float* env[kLanes];
        float* outputs[kLanes];
        alignas(64) float rowsA[FilterLaneMath::kPass][kLanes];
        alignas(64) float rowsB[FilterLaneMath::kPass][kLanes];
        alignas(64) float rowsC[FilterLaneMath::kPass][kLanes];
        alignas(64) float rowsEnv[FilterLaneMath::kChunk][kLanes];
        // Each sample's lanes in one row; the rows go out to the blocks after
        // the stretch, one block at a time. The lanes past the last block
        // stay silent (Render zeroes them).
        alignas(64) float staged[FilterLaneMath::kChunk][kLanes];
        // Every sub-step of the stretch, one row of lanes each.
        alignas(64) float samples[FilterLaneMath::kSteps][kLanes];

        // Unconnected inputs read silence; an unconnected output takes
        // nothing.
        [[gnu::always_inline]] void Point(FilterBatch::Block* const* laneBlocks, uint32_t start)
        {
            for (uint32_t l = 0; l < kLanes; ++l)
            {
                const FilterBatch::Block& block = *laneBlocks[l];
                inA[l] = block.inputA != nullptr ? block.inputA + start : FilterLaneMath::kSilence;
                inB[l] = block.inputB != nullptr ? block.inputB + start : FilterLaneMath::kSilence;
                inC[l] = block.inputC != nullptr ? block.inputC + start : FilterLaneMath::kSilence;
                env[l] = block.envelope != nullptr ? block.envelope + start : FilterLaneMath::kSilence;
                outputs[l] = block.output != nullptr ? block.output + start : nullptr;
            }
        }
    };

    // The stages of a stretch of n frames; audio thread, inlined into
    // Render so that the circuit's state stays in registers.
    template <bool FourPole, bool Oversampled>
    [[gnu::always_inline]] inline void StageInputs(StretchRows& rows, uint32_t n, const RenderSettings& s);
    // A frame's input into its sub-steps: zero-stuffed, the waves scale
    // their inputs beforehand, the lanes as they run. The waves read only
    // the first sub-step of a frame: the zeros are for the lanes.
    template <bool Oversampled>
    [[gnu::always_inline]] static void StageFrame(Vec x, float (*steps)[kLanes], const RenderSettings& s)
    {
        if (!Oversampled)
        {
            Lanes::StoreArray(x, steps[0]);
            return;
        }
        const Vec stuffed = s.oversamplingF * x;
        if (s.waves)
        {
            Lanes::StoreArray(s.gain * stuffed, steps[0]);
            return;
        }
        Lanes::StoreArray(stuffed, steps[0]);
        for (uint32_t j = 1; j < s.oversampling; ++j)
            Lanes::StoreArray(Lanes::Splat<Vec>(0.0f), steps[j]);
    }
    template <bool FourPole, bool Oversampled>
    [[gnu::always_inline]] inline void StageLoneInputs(StretchRows& rows, uint32_t n,
                                                       const RenderSettings& s);
    template <int Level, bool FourPole, bool Oversampled, typename Controls>
    [[gnu::always_inline]] inline void RunCircuit(Circuit& circuit, Controls& control, ControlInputs& last,
                                                  StretchRows& rows, uint32_t n, const RenderSettings& s);
    template <bool FourPole>
    [[gnu::always_inline]] inline void Decimate(DecimatorWaves& waves, StretchRows& rows, uint32_t n,
                                                const RenderSettings& s);
    // A lone filter's interpolation, circuit and decimation in one loop.
    template <int Level, bool FourPole, typename Controls>
    [[gnu::always_inline]] inline void RunLone(Circuit& circuit, Controls& control, ControlInputs& last,
                                               StretchRows& rows, uint32_t n, const RenderSettings& s);
    template <bool FourPole>
    [[gnu::always_inline]] inline void FrameControls(ControlInputs& last, Vec env, const RenderSettings& s);
    bool ControlsSettled(const ControlInputs& last, const StretchRows& rows, uint32_t n,
                         const RenderSettings& s) const;
    template <int Level, bool FourPole, bool Lone, typename Controls>
    [[gnu::always_inline]] Vec CircuitStep(Circuit& c, Vec input, const Controls& control) const
    {
        if constexpr (FourPole)
            return this->template FourPoleStep<Level, Lone>(c, input, control);
        else
            return this->template TwoPoleStep<Level, Lone>(c, input, control);
    }
    // Each filter's chain from its lane of input to its lane of output.
    [[gnu::always_inline]] void RunWaves(DecimatorWaves& set, DecimatorChain Filter::*chain, uint32_t steps,
                                         float* input, float* output)
    {
        set.steps = steps;
        for (uint32_t l = 0; l < active; ++l)
            set.jobs[l] = {&(filters[l]->*chain), input + l, output + l};
        RunDecimatorWaves(set);
    }

    // Filter::MakeFourPoleControl.
    void FourPoleControl(Vec env, Vec keyTerm, bool below144k)
    {
        Vec x = -0.145f * env + keyTerm + 0.129f - 0.0949f * cutoff;
        if (below144k)
        {
            const Vec knee = Lanes::Less(x, Lanes::Splat<Vec>(0.0565f));
            if (Lanes::Any(knee))
            {
                // The knee is computed in doubles.
                using Op = typename Vec::Op;
                auto bend = [](auto xd)
                {
                    const auto d = Op::Subd(Op::Set1d(0.0565), xd);
                    const auto bent = Op::Addd(Op::Muld(Op::Set1d(-0.09443768893498083), d),
                                               Op::Muld(Op::Muld(Op::Set1d(8.08506862578604), d), d));
                    return Op::Addd(Op::Muld(Op::Set1d(-0.0565), bent),
                                    Op::Muld(xd, Op::Addd(bent, Op::Set1d(1.0))));
                };
                Vec bent;
                for (int j = 0; j < Vec::kRegisters; ++j)
                    bent.v[j] = Op::InDoubles(x.v[j], bend);
                x = Lanes::Select(knee, bent, x);
            }
        }
        const Vec maxCurrent = Lanes::Splat<Vec>(below144k ? 3.5913408f : 3.0f);
        const Vec current = Lanes::Min(0.9f * Lanes::FastExp2(-55.488274f * x), maxCurrent);
        const Vec den = 1.0f / (3333.3333f * current + e4);
        FourPoleControls& k = fourPoleControls;
        k.alpha = (e4 - 1033.3334f * current) * den;
        k.beta = -33333.332f * current * den;
        k.beta31 = 0.31f * k.beta;
        k.gamma = 1.0f / (1.0f - k.beta);
        k.delta = k.beta * k.gamma;
        for (int i = 0; i < 4; ++i)
            k.offsets[i] = k.gamma * Filter::kStageOffsets[i] - 7.5f;
        const Vec rs = resonance;
        const Vec y = (0.6666667f * rs + 0.33333334f) * rs * 3.7000002e-5f;
        k.rho = (0.0022626414f * y + 5.0230637e-9f) / (y + 0.00012624275f);
        k.kin = k.delta * (100000.0f / 6.0f);
        k.gamma6 = k.gamma * FilterLaneMath::kSixth;
        k.bd = k.delta * 1.098901f;
        k.coupling = k.delta * FilterLaneMath::kFourPoleCoupling;
        for (int i = 0; i < 4; ++i)
            k.sixths[i] = k.offsets[i] * FilterLaneMath::kSixth;
    }

    // Filter::MakeTwoPoleControl.
    void TwoPoleControl(Vec env, Vec keyTerm)
    {
        const Vec x = -0.142f * env + keyTerm + 0.132f - 0.1f * cutoff;
        const Vec current = Lanes::Min(0.9f * Lanes::FastExp2(-55.488274f * x), Lanes::Splat<Vec>(3.0f));
        const Vec den = 1.0f / (3333.3333f * current + e2);
        TwoPoleControls& k = twoPoleControls;
        k.q = e2 * den;
        k.s = -3.3333332e9f * current * den;
        const Vec rs = resonance;
        const Vec y = (0.6666667f * rs + 0.33333334f) * rs * -9.9e-5f;
        k.rho2 = (0.0022626414f * y + 2.2626413e-7f) / (y + 0.00022402275f);
        k.bias = 614.3072f * k.rho2 + 61.338154f;
        // TwoPoleControl::Finish.
        k.kr = (2.2222223e-6f - 0.01610018f * k.rho2) * 15151.516f;
        k.hl = k.kr * r2l;
        k.sz = k.s * 1e-5f;
        k.s6 = k.s * 6e-5f;
        k.sHeld = k.s * 6.85e-5f;
    }

    // Filter::FourPoleStep.
    template <int Level, bool Lone>
    [[gnu::always_inline]] Vec FourPoleStep(Circuit& c, Vec input, const FourPoleControls& k) const
    {
        Vec a = (input - c.feedback) * 100000.0f;
        Vec swing = Lanes::Splat<Vec>(0.0f);
        Vec s = swing;
        for (int i = 0; i < 4; ++i)
        {
            const Vec b = k.alpha * c.stageA[i] + k.beta31 * c.stageB[i];
            Vec z;
            if (i == 0)
            {
                z = (k.kin * input + k.gamma6 * b + k.sixths[0]) - k.kin * c.feedback;
            }
            else
            {
                a = 1.098901f * (swing + 7.5f) - 7.60453f;
                z = (k.coupling + k.gamma6 * b + k.sixths[i]) + k.bd * s;
            }
            s = FilterLaneMath::Saturate<Level, Lone>(z);
            swing = 6.0f * s;
            const Vec v = swing + 7.5f;
            c.stageA[i] = k.beta * (a + v) + b;
            c.stageB[i] = a + v;
        }
        const Vec g = swing + kFourPoleRestDrop;
        const Vec h = o3 * g + c.network1;
        c.network1 = c.network2 + o1 * h + o4 * g;
        c.network2 = o2 * (h - g);
        c.feedback = k.rho * h;
        return h;
    }

    // TwoPoleCore::Step; a lone filter's step leaves its output stage
    // (TwoPoleOutput) to its loop and gives g2.
    template <int Level, bool Lone>
    [[gnu::always_inline]] Vec TwoPoleStep(Circuit& c, Vec input, const TwoPoleControls& k) const
    {
        const TwoPoleFronts fronts = Lone ? c.fronts : FrontsOf(c);
        const Vec o = b10 * c.g1 + fronts.m + b7;
        const Vec t = b14 + b12 * c.g1 + f * c.s2 + t3 * c.s3 + t4 * c.s4;
        const Vec rOpen = r0 + re * t + c.s3 + a3 * o;
        const Vec r2Open = ((fronts.r2 + qG * c.g1) + a0 * c.g1) + c.s4;
        const Vec p = fronts.p + pSat * c.sat1;
        const Vec limited = FilterLaneMath::LimitedCurrent<Level>(p, limiter);
        const Vec e = t + b13 * limited;
        const Vec r = rOpen + rl * limited;
        c.s2 = b0 * (e - r - 0.44032258f);
        c.s3 = a2 * (r - 0.65f - e);
        const Vec r2 = r2Open + r2l * limited;
        c.s4 = (r2 - c.g1) * a0;
        if constexpr (Lone)
            c.fronts = FrontsOf(c);

        const Vec h =
            ((15151.516f * input + k.kr * (0.07185929f + r2Open) + hgRest) + c.hgSat2) + k.hl * limited;
        const Vec kk = FilterLaneMath::Saturate<Level, Lone>(h);
        const Vec open = (k.q * c.integrator1 + k.sHeld) + k.sz * e;
        c.integrator1 = open - k.s6 * kk;
        c.sat1 = FilterLaneMath::Saturate<Level, Lone>((open * (1.0f / 6.0f) + 10.400001f) - k.sz * kk);
        c.g1 = 6.0f * c.sat1 + 7.5f;
        const Vec held = k.q * c.integrator2 + k.sHeld;
        c.integrator2 = held + k.s6 * c.sat1;
        c.sat2 = FilterLaneMath::Saturate<Level, Lone>((k.bias + held) * (1.0f / 6.0f) + k.sz * c.sat1);
        c.hgSat2 = hg6 * c.sat2;
        if constexpr (Lone)
            return c.sat2;
        else
            return TwoPoleOutput(c, c.sat2);
    }

    [[gnu::always_inline]] TwoPoleFronts FrontsOf(const Circuit& c) const
    {
        return {m3 * c.s3 + m4 * c.s4, q0 + q2 * c.s2 + q3 * c.s3 + q4 * c.s4,
                p0 + p2 * c.s2 + p3 * c.s3 + p4 * c.s4};
    }

    // The two-pole circuit's output stage, which a lone filter runs a
    // sub-step later.
    [[gnu::always_inline]] Vec TwoPoleOutput(Circuit& c, Vec sat2) const
    {
        c.g2 = 6.0f * sat2 + 7.5f;
        return FilterLaneMath::BlockDc(go * c.g2, ro, c.highPassIn, c.highPassOut);
    }
};

// The sample loop of Filter::Render for up to kLanes blocks of one kind. A
// stretch of frames runs in stages: the inputs, the interpolation, the
// circuit with its controls, the decimation. Each stage keeps only its own
// state in registers, and the circuit's long chain of dependent steps is
// not held up behind the resampling chains' loads and stores. A few filters
// run their resampling chains as waves, one filter's chain in a register,
// more in lanes, one filter a lane. Every lane computes what the filter's
// own loop would.
template <typename Vec>
template <int Level, bool FourPole, bool Oversampled, bool Lone>
void FilterLanes<Vec>::Render(FilterBatch::Block* const* blocks, uint32_t count)
{
    const bool waves = Oversampled && count <= FilterLaneMath::kWaveFilters;
    FilterLanes<Vec> lanes(blocks, count, waves, FourPole);
    const Filter& first = *blocks[0]->filter;
    const DecimationRowLanes<Vec> row(first.decimation);
    FilterBatch::Block* laneBlocks[kLanes];
    for (uint32_t l = 0; l < kLanes; ++l)
        laneBlocks[l] = blocks[l < count ? l : 0];
    auto blockField = [&](float FilterBatch::Block::*field)
    {
        alignas(32) float values[kLanes];
        for (uint32_t l = 0; l < kLanes; ++l)
            values[l] = laneBlocks[l]->*field;
        return Lanes::LoadArray<Vec>(values);
    };
    const uint32_t oversampling =
        Oversampled
            ? static_cast<uint32_t>(std::clamp(first.oversampling, 1, FilterLaneMath::kMaxOversampling))
            : 1u;
    const RenderSettings settings{row,
                                  oversampling,
                                  Lanes::Splat<Vec>(first.oversamplingF),
                                  Lanes::Splat<Vec>(Oversampled ? first.decimation->gain : 1.0f),
                                  blockField(&FilterBatch::Block::cutoffTarget),
                                  blockField(&FilterBatch::Block::resonanceTarget),
                                  blockField(&FilterBatch::Block::keyTerm),
                                  first.below144k,
                                  waves};

    using Controls = std::conditional_t<FourPole, FourPoleControls, TwoPoleControls>;
    Controls& control = [&lanes]() -> Controls&
    {
        if constexpr (FourPole)
            return lanes.fourPoleControls;
        else
            return lanes.twoPoleControls;
    }();
    const Vec zero = Lanes::Splat<Vec>(0.0f);
    ControlInputs last{zero, zero, zero, false};

    // Interpolation in place over the circuit's inputs, decimation from its
    // outputs to one value a frame.
    DecimatorWaves interpolationWaves;
    DecimatorWaves decimationWaves;
    interpolationWaves.row = decimationWaves.row = first.decimation;
    interpolationWaves.count = decimationWaves.count = settings.waves ? count : 0;
    interpolationWaves.inputStride = oversampling * kLanes;
    interpolationWaves.inputEvery = oversampling;
    interpolationWaves.outputStride = kLanes;
    decimationWaves.inputStride = kLanes;
    decimationWaves.outputStride = kLanes;
    decimationWaves.outputEvery = oversampling;

    Circuit circuit = lanes.circuit;
    const uint32_t frames = blocks[0]->frames;
    const uint32_t stretch = std::min(FilterLaneMath::kChunk, FilterLaneMath::kSteps / oversampling);
    StretchRows rows;
    // The lone loop writes its output itself.
    if constexpr (!Lone)
    {
        std::fill(&rows.staged[0][0], &rows.staged[0][0] + FilterLaneMath::kChunk * kLanes, 0.0f);
        // The waves fill a frame's later sub-steps in their filters' lanes
        // alone: the lanes past them would run the circuit, and its branches,
        // on what the stack held. Later stretches find the circuit's outputs.
        if (settings.waves && count < kLanes)
            std::fill(&rows.samples[0][0],
                      &rows.samples[0][0] + std::min(frames, stretch) * oversampling * kLanes, 0.0f);
    }
    for (uint32_t start = 0; start < frames; start += stretch)
    {
        const uint32_t n = std::min(stretch, frames - start);
        rows.Point(laneBlocks, start);
        lanes.template StageInputs<FourPole, Oversampled>(rows, n, settings);
        if constexpr (Lone)
        {
            static_assert(Oversampled && Vec::kRegisters == 1);
            lanes.template RunLone<Level, FourPole>(circuit, control, last, rows, n, settings);
            continue;
        }
        if constexpr (Oversampled)
        {
            const uint32_t steps = n * oversampling;
            if (settings.waves)
            {
                lanes.RunWaves(interpolationWaves, &Filter::interpolation, steps, rows.samples[0],
                               rows.samples[0]);
            }
            else
            {
                for (uint32_t j = 0; j < steps; ++j)
                    Lanes::StoreArray(
                        lanes.interpolation.Process(row, Lanes::LoadArray<Vec>(rows.samples[j])),
                        rows.samples[j]);
            }
        }
        lanes.template RunCircuit<Level, FourPole, Oversampled>(circuit, control, last, rows, n, settings);
        if constexpr (Oversampled)
            lanes.template Decimate<FourPole>(decimationWaves, rows, n, settings);
        Lanes::ScatterRows<Vec>(rows.staged, n, rows.outputs, count);
    }
    lanes.circuit = circuit;
    lanes.StoreState(settings.waves);
}

// The inputs through their DC trackers into the stretch's sub-steps,
// zero-stuffed when oversampled.
template <typename Vec>
template <bool FourPole, bool Oversampled>
void FilterLanes<Vec>::StageInputs(StretchRows& rows, uint32_t n, const RenderSettings& s)
{
    if (active == 1)
    {
        StageLoneInputs<FourPole, Oversampled>(rows, n, s);
        return;
    }
    auto rowsOf = [](const float* const* p, uint32_t m, float(*lanes)[kLanes])
    { Lanes::GatherRows<Vec>(p, m, lanes); };
    rowsOf(rows.env, n, rows.rowsEnv);
    // The trackers' state in registers: in the members every frame's stores
    // to the rows, which might alias them, sent it through memory.
    Vec fourPoleIn = dcFourPoleIn;
    Vec fourPoleOut = dcFourPoleOut;
    Vec twoPoleIn = dcTwoPoleIn;
    Vec twoPoleOut = dcTwoPoleOut;
    for (uint32_t passStart = 0; passStart < n; passStart += FilterLaneMath::kPass)
    {
        const uint32_t m = std::min(FilterLaneMath::kPass, n - passStart);
        rowsOf(rows.inA, m, rows.rowsA);
        rowsOf(rows.inB, m, rows.rowsB);
        rowsOf(rows.inC, m, rows.rowsC);
        for (uint32_t l = 0; l < kLanes; ++l)
        {
            rows.inA[l] += m;
            rows.inB[l] += m;
            rows.inC[l] += m;
        }
        for (uint32_t f = 0; f < m; ++f)
        {
            const Vec a = Lanes::LoadArray<Vec>(rows.rowsA[f]);
            const Vec b = Lanes::LoadArray<Vec>(rows.rowsB[f]);
            const Vec c = Lanes::LoadArray<Vec>(rows.rowsC[f]);
            // Both DC trackers run, so that a mode change finds the other one current.
            const Vec raw4 = gin * (3e-6f * a + 4.4e-6f * b + 4.8e-6f * c);
            const Vec x4 = FilterLaneMath::BlockDc(raw4, pdc, fourPoleIn, fourPoleOut);
            const Vec raw2 = gin * (3e-6f * a + 2e-6f * b + 2.1e-6f * c);
            const Vec x2 = FilterLaneMath::BlockDc(raw2, pdc, twoPoleIn, twoPoleOut);
            StageFrame<Oversampled>(FourPole ? x4 : x2, rows.samples + (passStart + f) * s.oversampling, s);
        }
    }
    dcFourPoleIn = fourPoleIn;
    dcFourPoleOut = fourPoleOut;
    dcTwoPoleIn = twoPoleIn;
    dcTwoPoleOut = twoPoleOut;
}

// A lone filter fills every lane of a row with its own input. Its inputs'
// sums take a register of frames at once (a frame a lane, the same
// operations); the DC trackers' recurrences then run frame by frame on
// their own, with nothing else in their loop: their chains are the stage's
// length, and the fewer operations beside them let the circuit start on
// the first frames sooner.
template <typename Vec>
template <bool FourPole, bool Oversampled>
void FilterLanes<Vec>::StageLoneInputs(StretchRows& rows, uint32_t n, const RenderSettings& s)
{
    using FilterLaneMath::kChunk;
    static_assert(kChunk % kLanes == 0);
    for (uint32_t f = 0; f < n; ++f)
        Lanes::StoreArray(Lanes::Splat<Vec>(rows.env[0][f]), rows.rowsEnv[f]);
    auto first = [](Vec v)
    {
        alignas(32) float lanes[kLanes];
        Lanes::StoreArray(v, lanes);
        return lanes[0];
    };
    // Each tracker's inputs.
    alignas(32) float raw4[kChunk];
    alignas(32) float raw2[kChunk];
    const float* a = rows.inA[0];
    const float* b = rows.inB[0];
    const float* c = rows.inC[0];
    for (uint32_t f = 0; f < n; f += kLanes)
    {
        Vec va;
        Vec vb;
        Vec vc;
        if (f + kLanes <= n)
        {
            va = Lanes::LoadArray<Vec>(a + f);
            vb = Lanes::LoadArray<Vec>(b + f);
            vc = Lanes::LoadArray<Vec>(c + f);
        }
        else
        {
            // The last frames, without reading past the inputs.
            alignas(32) float tail[3][kLanes] = {};
            std::copy(a + f, a + n, tail[0]);
            std::copy(b + f, b + n, tail[1]);
            std::copy(c + f, c + n, tail[2]);
            va = Lanes::LoadArray<Vec>(tail[0]);
            vb = Lanes::LoadArray<Vec>(tail[1]);
            vc = Lanes::LoadArray<Vec>(tail[2]);
        }
        Lanes::StoreArray(gin * (3e-6f * va + 4.4e-6f * vb + 4.8e-6f * vc), raw4 + f);
        Lanes::StoreArray(gin * (3e-6f * va + 2e-6f * vb + 2.1e-6f * vc), raw2 + f);
    }
    // Both trackers run, so that a mode change finds the other one current.
    const float pole = first(pdc);
    DcBlocker<float> fourPole{first(dcFourPoleIn), first(dcFourPoleOut)};
    DcBlocker<float> twoPole{first(dcTwoPoleIn), first(dcTwoPoleOut)};
    alignas(32) float x[kChunk];
    for (uint32_t f = 0; f < n; ++f)
    {
        const float y4 = fourPole.Step(raw4[f], pole);
        const float y2 = twoPole.Step(raw2[f], pole);
        x[f] = FourPole ? y4 : y2;
    }
    dcFourPoleIn = Lanes::Splat<Vec>(fourPole.in);
    dcFourPoleOut = Lanes::Splat<Vec>(fourPole.out);
    dcTwoPoleIn = Lanes::Splat<Vec>(twoPole.in);
    dcTwoPoleOut = Lanes::Splat<Vec>(twoPole.out);
    for (uint32_t f = 0; f < n; ++f)
        StageFrame<Oversampled>(Lanes::Splat<Vec>(x[f]), rows.samples + f * s.oversampling, s);
}

// The smoothed controls and the circuit, every sub-step of the stretch.
template <typename Vec>
template <int Level, bool FourPole, bool Oversampled, typename Controls>
void FilterLanes<Vec>::RunCircuit(Circuit& circuit, Controls& control, ControlInputs& last, StretchRows& rows,
                                  uint32_t n, const RenderSettings& s)
{
    for (uint32_t f = 0; f < n; ++f)
    {
        cutoff = s.cutoffTarget + pc * (cutoff - s.cutoffTarget);
        resonance = s.resonanceTarget + pr * (resonance - s.resonanceTarget);
        const Vec e = Lanes::LoadArray<Vec>(rows.rowsEnv[f]);
        // The control law is a function of these three alone: recompute
        // it only when one of them moved in some lane.
        const Vec moved =
            Lanes::Or(Lanes::Or(Lanes::NotEqual(e, last.env), Lanes::NotEqual(cutoff, last.cutoff)),
                      Lanes::NotEqual(resonance, last.resonance));
        if (!last.known || Lanes::Any(moved))
        {
            if constexpr (FourPole)
                FourPoleControl(e, s.keyTerm, s.below144k);
            else
                TwoPoleControl(e, s.keyTerm);
            last.env = e;
            last.cutoff = cutoff;
            last.resonance = resonance;
            last.known = true;
        }
        for (uint32_t j = f * s.oversampling; j < (f + 1) * s.oversampling; ++j)
        {
            const Vec input = Lanes::LoadArray<Vec>(rows.samples[j]);
            Vec value;
            if constexpr (FourPole)
                value = this->template FourPoleStep<Level, false>(circuit, input, control);
            else
                value = this->template TwoPoleStep<Level, false>(circuit, input, control);
            if constexpr (Oversampled)
                Lanes::StoreArray(s.waves ? s.gain * value : value, rows.samples[j]);
            else
                Lanes::StoreArray(FourPole ? value : value * 2.0f, rows.staged[f]);
        }
    }
}

// A frame's smoothed controls and, when they moved, its control law, for
// the lone loop. The groups' loop keeps these lines inline: through this
// call GCC allocated its registers worse (2 % slower at 16 notes).
template <typename Vec>
template <bool FourPole>
void FilterLanes<Vec>::FrameControls(ControlInputs& last, Vec env, const RenderSettings& s)
{
    cutoff = s.cutoffTarget + pc * (cutoff - s.cutoffTarget);
    resonance = s.resonanceTarget + pr * (resonance - s.resonanceTarget);
    // The control law is a function of these three alone: recompute it only
    // when one of them moved in some lane.
    const Vec moved =
        Lanes::Or(Lanes::Or(Lanes::NotEqual(env, last.env), Lanes::NotEqual(cutoff, last.cutoff)),
                  Lanes::NotEqual(resonance, last.resonance));
    if (last.known && !Lanes::Any(moved))
        return;
    if constexpr (FourPole)
        FourPoleControl(env, s.keyTerm, s.below144k);
    else
        TwoPoleControl(env, s.keyTerm);
    last.env = env;
    last.cutoff = cutoff;
    last.resonance = resonance;
    last.known = true;
}

// Whether the controls the last frame made hold for the rest of the
// stretch: the smoothing has reached its targets, where it stays, and every
// later frame's envelope is the one the control law last saw.
template <typename Vec>
bool FilterLanes<Vec>::ControlsSettled(const ControlInputs& last, const StretchRows& rows, uint32_t n,
                                       const RenderSettings& s) const
{
    if (!last.known)
        return false;
    Vec moved =
        Lanes::Or(Lanes::NotEqual(cutoff, s.cutoffTarget), Lanes::NotEqual(resonance, s.resonanceTarget));
    for (uint32_t f = 1; f < n; ++f)
        moved = Lanes::Or(moved, Lanes::NotEqual(Lanes::LoadArray<Vec>(rows.rowsEnv[f]), last.env));
    return !Lanes::Any(moved);
}

// A lone filter, its circuit in every lane, with its chains as waves: step
// t of the interpolation gives the circuit's sub-step t - 7, whose value
// the output stage and the decimation take two sub-steps later, so that the
// three chains overlap and no sub-step is stored. The interpolation's first seven steps come before the
// circuit's first, the decimation's last seven after its last. Computes the
// bits of the stages one after another.
template <typename Vec>
template <int Level, bool FourPole, typename Controls>
void FilterLanes<Vec>::RunLone(Circuit& circuit, Controls& control, ControlInputs& last, StretchRows& rows,
                               uint32_t n, const RenderSettings& s)
{
    using namespace DecimatorWaveMath;
    Filter& filter = *filters[0];
    const Row row(*filter.decimation);
    const auto rotate = Rotation();
    WaveChain up(filter.interpolation);
    WaveChain down(filter.decimationChain);
    const uint32_t every = s.oversampling;
    const uint32_t steps = n * every;
    // The sub-step of a frame at which the interpolation takes the frame
    // seven ahead, and the one whose decimated value is kept.
    const uint32_t inputAt = (every - 7 % every) % every;
    const uint32_t keptAt = 6 % every;
    alignas(32) float unconnected[FilterLaneMath::kChunk];
    float* output = rows.outputs[0] != nullptr ? rows.outputs[0] : unconnected;
    uint32_t outputAt = 0;
    auto keep = [&](float value) { output[outputAt++] = FourPole ? value : value * 2.0f; };

    for (uint32_t t = 0; t < 7; ++t)
        up.template Advance<true>(row, t < steps && t % every == 0 ? Sample(rows.samples[t]) : NoSample(),
                                  rotate, t, steps);
    // Once the smoothed cutoff and resonance sit on their targets and the
    // envelope holds, every later frame of the stretch has the controls the
    // first one made: their smoothing and checks are left out.
    bool settled = false;
    // The output stage and the decimation take each sub-step's value two
    // sub-steps later, when it is long known: their steps then wait on
    // nothing of the circuit's chain, which keeps the processor's queues to
    // itself (a lone two-pole filter 8 % faster; one sub-step later, 2 %).
    constexpr uint32_t kDelay = 2;
    Vec pending[kDelay] = {};
    auto shift = [&pending]()
    {
        for (uint32_t d = 0; d + 1 < kDelay; ++d)
            pending[d] = pending[d + 1];
    };
    auto decimate = [&](uint32_t u, auto masked)
    {
        Vec value;
        if constexpr (FourPole)
            value = s.gain * pending[0];
        else
            value = s.gain * TwoPoleOutput(circuit, pending[0]);
        down.template Advance<decltype(masked)::value>(row, value.v[0], rotate, u, steps);
        if (u % every == keptAt && u >= 7)
            keep(LastLane(down.y));
    };
    auto frame = [&](uint32_t f, auto edge)
    {
        constexpr bool kEdge = decltype(edge)::value;
        if (!settled)
            FrameControls<FourPole>(last, Lanes::LoadArray<Vec>(rows.rowsEnv[f]), s);
        for (uint32_t r = 0; r < every; ++r)
        {
            const uint32_t u = f * every + r;
            const uint32_t t = u + 7;
            const bool withInput = r == inputAt && (!kEdge || t < steps);
            up.template Advance<kEdge>(row, withInput ? Sample(rows.samples[t]) : NoSample(), rotate, t,
                                       steps);
            Vec input;
            input.v[0] = LastLaneEverywhere(up.y);
            const Vec value = CircuitStep<Level, FourPole, true>(circuit, input, control);
            // The due value's steps after the circuit's: 2 % faster than before them.
            if (u >= kDelay)
            {
                if (kEdge || u < 7 + kDelay)
                    decimate(u - kDelay, std::true_type{});
                else
                    decimate(u - kDelay, std::false_type{});
            }
            shift();
            pending[kDelay - 1] = value;
        }
    };
    for (uint32_t f = 0; f < n; ++f)
    {
        // Frames whose steps all lie past the interpolation's first seven
        // and before its last seven need no masks.
        if (f * every < 7 || (f + 1) * every + 7 > steps)
            frame(f, std::true_type{});
        else
            frame(f, std::false_type{});
        if (f == 0)
            settled = ControlsSettled(last, rows, n, s);
    }
    // The last sub-steps' values; a stretch shorter than the delay moves
    // its first one to the front.
    for (uint32_t u = steps; u < kDelay; ++u)
        shift();
    for (uint32_t u = steps > kDelay ? steps - kDelay : 0; u < steps; ++u)
    {
        decimate(u, std::true_type{});
        shift();
    }
    for (uint32_t u = steps; u < steps + 7; ++u)
    {
        down.template Advance<true>(row, NoSample(), rotate, u, steps);
        if (u >= 7 && (u - 6) % every == 0)
            keep(LastLane(down.y));
    }
    up.StoreTo(filter.interpolation);
    down.StoreTo(filter.decimationChain);
}

// The circuit's sub-steps down to one value a frame.
template <typename Vec>
template <bool FourPole>
void FilterLanes<Vec>::Decimate(DecimatorWaves& waves, StretchRows& rows, uint32_t n, const RenderSettings& s)
{
    if (s.waves)
    {
        RunWaves(waves, &Filter::decimationChain, n * s.oversampling, rows.samples[0], rows.staged[0]);
        if constexpr (!FourPole)
            for (uint32_t f = 0; f < n; ++f)
                Lanes::StoreArray(Lanes::LoadArray<Vec>(rows.staged[f]) * 2.0f, rows.staged[f]);
        return;
    }
    for (uint32_t f = 0; f < n; ++f)
    {
        Vec value;
        for (uint32_t j = f * s.oversampling; j < (f + 1) * s.oversampling; ++j)
            value = decimation.Process(s.row, Lanes::LoadArray<Vec>(rows.samples[j]));
        Lanes::StoreArray(FourPole ? value : value * 2.0f, rows.staged[f]);
    }
}

} // namespace Brenvik::Processor
