#pragma once

// The lane form of the oscillators' sample loop, shared by the SSE2 and AVX2
// compilations of the oscillator batch. A translation unit includes
// MorvOsc.h and OscBatch.h before its target options and this header after
// them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/voice/DecimatorLanes.h"
#include "engine/voice/DecimatorWave.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscBatch.h"
#include "engine/voice/VoiceLanes.h"
#include "engine/voice/VoiceMath.h"

namespace Brenvik::Processor
{

namespace OscLaneMath
{

// Frames per pass over the envelopes; a missing envelope reads silence.
constexpr uint32_t kChunk = 64;
// Sub-steps a stretch of frames holds with waves, and the most pairs that
// run their chains as waves (DecimatorWave.h) rather than in lanes.
constexpr uint32_t kSteps = 128;
constexpr uint32_t kWavePairs = 4;
alignas(32) inline constexpr float kSilence[kChunk] = {};

template <typename Vec> [[gnu::always_inline]] inline Vec Splat(float x)
{
    return Lanes::Splat<Vec>(x);
}

template <typename Vec> [[gnu::always_inline]] inline Vec FromArray(const float* values)
{
    return Lanes::LoadArray<Vec>(values);
}

// All bits set in the lanes where flag holds.
template <typename Vec, typename Flag> Vec Mask(MorvOsc* const* oscs, Flag flag)
{
    alignas(32) float values[Vec::kLanes];
    for (uint32_t l = 0; l < Vec::kLanes; ++l)
    {
        const uint32_t bits = flag(*oscs[l]) ? 0xFFFFFFFFu : 0u;
        std::memcpy(&values[l], &bits, sizeof bits);
    }
    return FromArray<Vec>(values);
}

} // namespace OscLaneMath

// One oscillator pair per lane. Lanes past the last block repeat the first
// block's pair and write nothing.
template <typename Vec> struct OscLanes
{
    static constexpr uint32_t kLanes = Vec::kLanes;
    [[gnu::always_inline]] static Vec Splat(float x) { return OscLaneMath::Splat<Vec>(x); }
    [[gnu::always_inline]] static Vec FromArray(const float* values)
    {
        return OscLaneMath::FromArray<Vec>(values);
    }
    using Shape = MorvOsc::Shape;

    // The lane form of one of the pair's oscillators.
    struct Oscillator
    {
        Vec saw, pulse, triangle;
        bool anySaw, anyPulse, anyTriangle;
        Vec phase;
        const Shape* shapes[kLanes];
        DecimatorChainLanes<Vec> chain;
    };

    MorvOsc* oscs[kLanes];
    uint32_t active;
    Oscillator first;
    Oscillator second;
    Vec lastHalfSaw;
    Vec pulseWidth1, pulseWidth2, level1, level2;

    template <typename Field> Vec Load(Field field) const
    {
        alignas(32) float values[kLanes];
        for (uint32_t l = 0; l < kLanes; ++l)
            values[l] = field(*oscs[l]);
        return FromArray(values);
    }

    template <typename Field> void Store(const Vec& lanes, Field field) const
    {
        alignas(32) float values[kLanes];
        Lanes::StoreArray(lanes, values);
        for (uint32_t l = 0; l < active; ++l)
            field(*oscs[l]) = values[l];
    }

    OscLanes(OscBatch::Block* const* blocks, uint32_t count)
    {
        active = count;
        for (uint32_t l = 0; l < kLanes; ++l)
            oscs[l] = blocks[l < count ? l : 0]->osc;
        SetUp(first, &MorvOsc::shape1);
        SetUp(second, &MorvOsc::shape2);
        alignas(32) float words1[kLanes];
        alignas(32) float words2[kLanes];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 2; ++k)
            {
                for (uint32_t l = 0; l < kLanes; ++l)
                {
                    words1[l] = oscs[l]->chains[0].state[i][k];
                    words2[l] = oscs[l]->chains[1].state[i][k];
                }
                first.chain.state[i][k] = FromArray(words1);
                second.chain.state[i][k] = FromArray(words2);
            }
        first.phase = Load([](MorvOsc& x) -> float& { return x.phase1; });
        second.phase = Load([](MorvOsc& x) -> float& { return x.phase2; });
        lastHalfSaw = Load([](MorvOsc& x) -> float& { return x.lastHalfSaw; });
        pulseWidth1 = Load([](MorvOsc& x) -> float& { return x.pulseWidth1; });
        pulseWidth2 = Load([](MorvOsc& x) -> float& { return x.pulseWidth2; });
        level1 = Load([](MorvOsc& x) -> float& { return x.level1; });
        level2 = Load([](MorvOsc& x) -> float& { return x.level2; });
    }

    void SetUp(Oscillator& o, Shape MorvOsc::*shape)
    {
        o.saw = OscLaneMath::Mask<Vec>(oscs, [shape](const MorvOsc& x) { return (x.*shape).saw; });
        o.pulse = OscLaneMath::Mask<Vec>(oscs, [shape](const MorvOsc& x) { return (x.*shape).pulse; });
        o.triangle = OscLaneMath::Mask<Vec>(oscs, [shape](const MorvOsc& x) { return (x.*shape).triangle; });
        o.anySaw = Lanes::Any(o.saw);
        o.anyPulse = Lanes::Any(o.pulse);
        o.anyTriangle = Lanes::Any(o.triangle);
        for (uint32_t l = 0; l < kLanes; ++l)
            o.shapes[l] = &(oscs[l]->*shape);
    }

    // With waves the pairs' own chains already hold their state.
    void StoreState(bool waves)
    {
        Store(first.phase, [](MorvOsc& x) -> float& { return x.phase1; });
        Store(second.phase, [](MorvOsc& x) -> float& { return x.phase2; });
        Store(lastHalfSaw, [](MorvOsc& x) -> float& { return x.lastHalfSaw; });
        Store(pulseWidth1, [](MorvOsc& x) -> float& { return x.pulseWidth1; });
        Store(pulseWidth2, [](MorvOsc& x) -> float& { return x.pulseWidth2; });
        Store(level1, [](MorvOsc& x) -> float& { return x.level1; });
        Store(level2, [](MorvOsc& x) -> float& { return x.level2; });
        if (waves)
            return;
        alignas(32) float words1[kLanes];
        alignas(32) float words2[kLanes];
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 2; ++k)
            {
                Lanes::StoreArray(first.chain.state[i][k], words1);
                Lanes::StoreArray(second.chain.state[i][k], words2);
                for (uint32_t l = 0; l < active; ++l)
                {
                    oscs[l]->chains[0].state[i][k] = words1[l];
                    oscs[l]->chains[1].state[i][k] = words2[l];
                }
            }
    }

    // Where a position's crossing lies within the window, in either direction.
    [[gnu::always_inline]] static Vec NearCrossing(Vec phase, Vec position, Vec window)
    {
        const Vec d = phase - position;
        const Vec since = Lanes::Select(Lanes::GreaterEqual(d, Splat(0.0f)), d, d + 1.0f);
        return Lanes::Or(Lanes::Less(since, window), Lanes::Less(1.0f - since, window));
    }

    // NaiveValue + Corrections of MorvOsc for one oscillator after its
    // phase moved by increment. The corrections are non-zero only near an
    // event; those lanes take the oscillator's own (lane l's of oscs[l]).
    [[gnu::always_inline]] static Vec Value(MorvOsc* const* oscs, const Oscillator& o, Vec increment,
                                            Vec width)
    {
        return Value(oscs, o, o.phase, increment, width);
    }

    // The same at phase p, which a caller may keep apart from the oscillator.
    [[gnu::always_inline]] static Vec Value(MorvOsc* const* oscs, const Oscillator& o, Vec p, Vec increment,
                                            Vec width)
    {
        Vec value = Splat(0.0f);
        if (o.anySaw)
            value = value + Lanes::And(o.saw, 5.0f * (2.0f * p - 1.0f));
        if (o.anyPulse)
            value = value + Lanes::And(o.pulse, 4.0f * Lanes::Select(Lanes::GreaterEqual(p, width),
                                                                     Splat(1.0f), Splat(-1.0f)));
        if (o.anyTriangle)
            value = value + Lanes::And(o.triangle, 8.0f * (2.0f * Lanes::Min(p, 1.0f - p) - 0.5f));

        const Vec window = 2.0f * increment;
        Vec near = Lanes::Or(Lanes::Less(p, window), Lanes::Less(1.0f - p, window));
        if (o.anyPulse)
            near = Lanes::Or(near, Lanes::And(o.pulse, NearCrossing(p, width, window)));
        if (o.anyTriangle)
            near = Lanes::Or(near, Lanes::And(o.triangle, NearCrossing(p, Splat(0.5f), window)));
        uint32_t lanes = Lanes::Bits(near);
        if (__builtin_expect(lanes == 0, 1))
            return value + Splat(0.0f);

        alignas(32) float phases[kLanes];
        alignas(32) float increments[kLanes];
        alignas(32) float widths[kLanes];
        alignas(32) float corrections[kLanes] = {};
        Lanes::StoreArray(p, phases);
        Lanes::StoreArray(increment, increments);
        Lanes::StoreArray(width, widths);
        for (uint32_t l = 0; lanes != 0; ++l, lanes >>= 1)
        {
            if ((lanes & 1u) == 0)
                continue;
            MorvOsc::Shape shape = *o.shapes[l];
            shape.width = widths[l];
            corrections[l] = oscs[l]->Corrections(phases[l], increments[l], shape);
        }
        return value + FromArray(corrections);
    }

    // MorvOsc::Step without hard sync. Audio thread.
    [[gnu::always_inline]] void Step(Vec base1, Vec base2, Vec width1, Vec width2, const Vec& xmodOn,
                                     bool anyXmod, Vec xmodDepth, Vec maxIncrement, Vec& value1, Vec& value2)
    {
        Vec f1 = base1;
        if (anyXmod)
            f1 = Lanes::Select(xmodOn, base1 * Lanes::FastExp2(lastHalfSaw * xmodDepth), base1);
        f1 = Lanes::Min(f1, maxIncrement);
        const Vec f2 = Lanes::Min(base2, maxIncrement);
        first.phase = Wrap(first.phase + f1);
        second.phase = Wrap(second.phase + f2);
        value1 = Value(oscs, first, f1, width1);
        value2 = Value(oscs, second, f2, width2);
        lastHalfSaw = (2.0f * second.phase - 1.0f) * 0.5f;
    }

    // The first wrap is taken without a branch: which lanes wrap is as good
    // as random, a branch on it would often be mispredicted. A second one is
    // needed only for increments of a whole cycle.
    [[gnu::always_inline]] static Vec Wrap(Vec phase)
    {
        Vec over = Lanes::GreaterEqual(phase, Splat(1.0f));
        do
        {
            phase = Lanes::Select(over, phase - 1.0f, phase);
            over = Lanes::GreaterEqual(phase, Splat(1.0f));
        } while (Lanes::Any(over));
        return phase;
    }

    template <bool Oversampled> static void Render(OscBatch::Block* const* blocks, uint32_t count);

    // An oscillator's value at its level; the level curve is MorvOsc's.
    [[gnu::always_inline]] static Vec AtLevel(Vec value, Vec level)
    {
        return value * level * (0.4f * level + 0.6f);
    }

    // The levels of a stretch that decimated as waves, after the chains.
    [[gnu::always_inline]] static void ApplyLevels(float (*staged)[kLanes], const float (*levels)[kLanes],
                                                   uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            Lanes::StoreArray(AtLevel(FromArray(staged[i]), FromArray(levels[i])), staged[i]);
    }

    // A stretch's rows out to the blocks' outputs from frame start; an
    // unconnected output takes nothing.
    [[gnu::always_inline]] static void ScatterOutputs(OscBatch::Block* const* blocks, uint32_t count,
                                                      float* OscBatch::Block::*output, uint32_t start,
                                                      const float (*staged)[kLanes], uint32_t n)
    {
        float* outputs[kLanes];
        for (uint32_t l = 0; l < count; ++l)
            outputs[l] = blocks[l]->*output != nullptr ? blocks[l]->*output + start : nullptr;
        Lanes::ScatterRows<Vec>(staged, n, outputs, count);
    }
};

// The oscillator part of MorvOsc::Process for up to kLanes blocks of one kind.
template <typename Vec>
template <bool Oversampled>
void OscLanes<Vec>::Render(OscBatch::Block* const* blocks, uint32_t count)
{
    OscLanes<Vec> lanes(blocks, count);
    const MorvOsc& lead = *blocks[0]->osc;
    const DecimationRowLanes<Vec> row(lead.decimation);
    const int32_t oversampling = lead.oversampling;

    OscBatch::Block* laneBlocks[kLanes];
    for (uint32_t l = 0; l < kLanes; ++l)
        laneBlocks[l] = blocks[l < count ? l : 0];
    auto blockField = [&](float OscBatch::Block::*field)
    {
        alignas(32) float values[kLanes];
        for (uint32_t l = 0; l < kLanes; ++l)
            values[l] = laneBlocks[l]->*field;
        return FromArray(values);
    };
    const Vec widthMod1 = blockField(&OscBatch::Block::widthMod1);
    const Vec widthMod2 = blockField(&OscBatch::Block::widthMod2);
    const Vec levelMod1 = blockField(&OscBatch::Block::levelMod1);
    const Vec levelMod2 = blockField(&OscBatch::Block::levelMod2);
    const Vec increment1 = lanes.Load([](MorvOsc& x) -> float& { return x.increment1; });
    const Vec increment2 = lanes.Load([](MorvOsc& x) -> float& { return x.increment2; });
    const Vec xmodDepth = lanes.Load([](MorvOsc& x) -> float& { return x.xmodDepth; });
    const Vec maxIncrement = lanes.Load([](MorvOsc& x) -> float& { return x.maxIncrement; });
    const Vec widthTarget1 = lanes.Load([](MorvOsc& x) -> float& { return x.pulseWidthTarget1; });
    const Vec widthTarget2 = lanes.Load([](MorvOsc& x) -> float& { return x.pulseWidthTarget2; });
    const Vec levelTarget1 = lanes.Load([](MorvOsc& x) -> float& { return x.levelTarget1; });
    const Vec levelTarget2 = lanes.Load([](MorvOsc& x) -> float& { return x.levelTarget2; });
    const Vec pwPole = lanes.Load([](MorvOsc& x) -> float& { return x.pwPole; });
    const Vec levelPole = lanes.Load([](MorvOsc& x) -> float& { return x.levelPole; });
    const Vec envelopeAmount = lanes.Load([](MorvOsc& x) -> float& { return x.pitchEnvAmount; });
    const Vec xmodOn =
        OscLaneMath::Mask<Vec>(lanes.oscs, [](const MorvOsc& x) { return x.xmodDepth != 0.0f; });
    const bool anyXmod = Lanes::Any(xmodOn);
    alignas(32) float useEnvelope[kLanes];
    for (uint32_t l = 0; l < kLanes; ++l)
    {
        const uint32_t bits = laneBlocks[l]->envelope != nullptr && laneBlocks[l]->osc->pitchEnvAmount != 0.0f
                                  ? 0xFFFFFFFFu
                                  : 0u;
        std::memcpy(&useEnvelope[l], &bits, sizeof bits);
    }
    const Vec envelopeOn = FromArray(useEnvelope);
    const bool anyEnvelope = Lanes::Any(envelopeOn);

    const uint32_t frames = blocks[0]->frames;
    // A few pairs decimate as waves, from each step's values (scaled by the
    // chains' gain) over a stretch, and take the levels after.
    const bool waves = Oversampled && count <= OscLaneMath::kWavePairs;
    const uint32_t steps = Oversampled ? static_cast<uint32_t>(std::clamp(oversampling, 1, 8)) : 1u;
    const uint32_t stretch =
        waves ? std::min(OscLaneMath::kChunk, OscLaneMath::kSteps / steps) : OscLaneMath::kChunk;
    const Vec gain = Splat(Oversampled ? lead.decimation->gain : 1.0f);
    DecimatorWaves chainWaves;
    chainWaves.row = lead.decimation;
    chainWaves.count = waves ? 2 * count : 0;
    chainWaves.inputStride = kLanes;
    chainWaves.outputStride = kLanes;
    chainWaves.outputEvery = steps;
    const float* envelopes[kLanes];
    // Each sample's lanes in one row; the rows go out to the blocks after
    // the pass, one block at a time.
    alignas(32) float staged1[OscLaneMath::kChunk][kLanes] = {};
    alignas(32) float staged2[OscLaneMath::kChunk][kLanes] = {};
    alignas(32) float values1[OscLaneMath::kSteps][kLanes];
    alignas(32) float values2[OscLaneMath::kSteps][kLanes];
    alignas(32) float levels1[OscLaneMath::kChunk][kLanes];
    alignas(32) float levels2[OscLaneMath::kChunk][kLanes];
    for (uint32_t l = 0; waves && l < count; ++l)
    {
        chainWaves.jobs[2 * l] = {&lanes.oscs[l]->chains[0], &values1[0][l], &staged1[0][l]};
        chainWaves.jobs[2 * l + 1] = {&lanes.oscs[l]->chains[1], &values2[0][l], &staged2[0][l]};
    }
    for (uint32_t start = 0; start < frames; start += stretch)
    {
        const uint32_t n = std::min(stretch, frames - start);
        for (uint32_t l = 0; l < kLanes; ++l)
            envelopes[l] =
                laneBlocks[l]->envelope != nullptr ? laneBlocks[l]->envelope + start : OscLaneMath::kSilence;
        for (uint32_t i = 0; i < n; ++i)
        {
            lanes.pulseWidth1 = widthTarget1 + pwPole * (lanes.pulseWidth1 - widthTarget1);
            lanes.pulseWidth2 = widthTarget2 + pwPole * (lanes.pulseWidth2 - widthTarget2);
            lanes.level1 = levelTarget1 + levelPole * (lanes.level1 - levelTarget1);
            lanes.level2 = levelTarget2 + levelPole * (lanes.level2 - levelTarget2);
            const Vec width1 =
                Lanes::Min(Lanes::Max(lanes.pulseWidth1 + widthMod1, Splat(0.45f)), Splat(0.99f));
            const Vec width2 =
                Lanes::Min(Lanes::Max(lanes.pulseWidth2 + widthMod2, Splat(0.45f)), Splat(0.99f));
            const Vec l1 = Lanes::Min(Lanes::Max(lanes.level1 + levelMod1, Splat(0.0f)), Splat(1.0f));
            const Vec l2 = Lanes::Min(Lanes::Max(lanes.level2 + levelMod2, Splat(0.0f)), Splat(1.0f));

            Vec pitchFactor = Splat(1.0f);
            if (anyEnvelope)
                pitchFactor = Lanes::Select(
                    envelopeOn, Lanes::FastExp2(Lanes::Gather<Vec>(envelopes, i) * envelopeAmount),
                    pitchFactor);
            const Vec base1 = increment1 * pitchFactor;
            const Vec base2 = increment2 * pitchFactor;

            Vec v1;
            Vec v2;
            if constexpr (Oversampled)
            {
                for (uint32_t k = 0; k < steps; ++k)
                {
                    lanes.Step(base1, base2, width1, width2, xmodOn, anyXmod, xmodDepth, maxIncrement, v1,
                               v2);
                    if (waves)
                    {
                        Lanes::StoreArray(gain * v1, values1[i * steps + k]);
                        Lanes::StoreArray(gain * v2, values2[i * steps + k]);
                        continue;
                    }
                    v1 = lanes.first.chain.Process(row, v1);
                    v2 = lanes.second.chain.Process(row, v2);
                }
            }
            else
            {
                lanes.Step(base1, base2, width1, width2, xmodOn, anyXmod, xmodDepth, maxIncrement, v1, v2);
            }

            if (waves)
            {
                Lanes::StoreArray(l1, levels1[i]);
                Lanes::StoreArray(l2, levels2[i]);
                continue;
            }
            Lanes::StoreArray(AtLevel(v1, l1), staged1[i]);
            Lanes::StoreArray(AtLevel(v2, l2), staged2[i]);
        }
        if (waves)
        {
            chainWaves.steps = n * steps;
            RunDecimatorWaves(chainWaves);
            ApplyLevels(staged1, levels1, n);
            ApplyLevels(staged2, levels2, n);
        }
        ScatterOutputs(blocks, count, &OscBatch::Block::output1, start, staged1, n);
        ScatterOutputs(blocks, count, &OscBatch::Block::output2, start, staged2, n);
    }
    lanes.StoreState(waves);
}

// Renders a group of up to Vec::kLanes blocks of one kind (same length and
// oversampling). Audio thread.
template <typename Vec> void RenderOscGroup(OscBatch::Block* const* group, uint32_t size, bool oversampled)
{
    if (oversampled)
        OscLanes<Vec>::template Render<true>(group, size);
    else
        OscLanes<Vec>::template Render<false>(group, size);
}

} // namespace Brenvik::Processor

namespace Brenvik::Processor
{

// The loops of one oscillator pair, or two side by side, in the four lanes
// of one register (Vec: Lanes::Pack<1>), the same bits in every compilation.
template <typename Vec> struct PairLoops
{
    using PairLanes = OscLanes<Vec>;
    using Pair = Vec;
    using Shape = MorvOsc::Shape;

    // A frame's steps of an oscillator pair in the lanes of one register,
    // each step's values, times gain, to take(k, values). increments() gives
    // a step's increments, stepped(phases) sees its phases. Steps of 0 take
    // their count from count.
    // The phases stay apart from the pair, in registers.
    template <uint32_t Steps, typename Take, typename Increments, typename Stepped>
    [[gnu::always_inline]] static void StepPair(const typename PairLanes::Oscillator& pair, Pair& phases,
                                                MorvOsc* const* oscs, Pair widths, float gain, Take take,
                                                uint32_t count, Increments increments, Stepped stepped)
    {
        const uint32_t steps = Steps != 0 ? Steps : count;
#pragma GCC unroll 8
        for (uint32_t k = 0; k < steps; ++k)
        {
            const Pair step = increments();
            // A wrap is rare at a lane's own rate: a branch on it is well predicted.
            Pair phase = phases + step;
            Pair over = Lanes::GreaterEqual(phase, Lanes::Splat<Pair>(1.0f));
            while (Lanes::Any(over))
            {
                phase = Lanes::Select(over, phase - 1.0f, phase);
                over = Lanes::GreaterEqual(phase, Lanes::Splat<Pair>(1.0f));
            }
            phases = phase;
            const Pair value = gain * PairLanes::Value(oscs, pair, phase, step, widths);
            take(k, value.v[0]);
            stepped(phase);
        }
    }

    static Pair PairOf(float first, float second, float rest)
    {
        Pair pair;
        pair.v[0] = _mm_setr_ps(first, second, rest, rest);
        return pair;
    }

    static Pair MaskOf(bool first, bool second)
    {
        Pair mask;
        mask.v[0] = _mm_castsi128_ps(_mm_setr_epi32(first ? -1 : 0, second ? -1 : 0, 0, 0));
        return mask;
    }

    // Without sync the two oscillators step side by side in the lanes of one
    // register: oscillator 1 in the first, 2 in the second. The other two
    // stand still at mid-phase with no waveform and no increment, so they
    // never come near an event, and their widths are never read. The pair
    // points at s1 and s2.
    static typename PairLanes::Oscillator PairOfOscillators(const Shape& s1, const Shape& s2, float phase1,
                                                            float phase2)
    {
        // Every field but the chain, which a pair's loop leaves to the
        // oscillator's own chains: clearing it took a string store a block.
        typename PairLanes::Oscillator pair;
        pair.saw = MaskOf(s1.saw, s2.saw);
        pair.pulse = MaskOf(s1.pulse, s2.pulse);
        pair.triangle = MaskOf(s1.triangle, s2.triangle);
        pair.anySaw = s1.saw || s2.saw;
        pair.anyPulse = s1.pulse || s2.pulse;
        pair.anyTriangle = s1.triangle || s2.triangle;
        pair.shapes[0] = pair.shapes[2] = pair.shapes[3] = &s1;
        pair.shapes[1] = &s2;
        pair.phase = PairOf(phase1, phase2, 0.5f);
        return pair;
    }

    static void StoreLanes(__m128 lanes, float& first, float& second, float& third, float& fourth)
    {
        alignas(16) float values[4];
        _mm_store_ps(values, lanes);
        first = values[0];
        second = values[1];
        third = values[2];
        fourth = values[3];
    }

    // An oscillator's decimated values at its smoothed levels.
    [[gnu::always_inline]] static void ScaleByLevel(float* out, const float* value, const float* level,
                                                    uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = value[i] * level[i] * (0.4f * level[i] + 0.6f);
    }

    // Calls next with flag as a compile-time constant.
    template <typename Next> [[gnu::always_inline]] static void WithFlag(bool flag, Next next)
    {
        if (flag)
            next(std::true_type{});
        else
            next(std::false_type{});
    }

    // A stretch of frames at an oscillator's rate: the oscillators' steps
    // first, then the decimation chains over the stretch as waves, then the
    // levels.
    struct Stretch
    {
        static constexpr uint32_t kFrames = 64;
        static constexpr uint32_t kSteps = 128;

        Stretch(const DecimationRow* row, int oversampling, uint32_t chains)
            : steps(row != nullptr ? static_cast<uint32_t>(std::clamp(oversampling, 1, 8)) : 1u),
              frames(std::min(kFrames, kSteps / steps)), gain(row != nullptr ? row->gain : 1.0f)
        {
            waves.row = row;
            waves.count = chains;
            waves.inputStride = chains;
            waves.outputEvery = steps;
        }

        uint32_t steps;
        uint32_t frames;
        // The chains' inputs carry the row's gain.
        float gain;
        DecimatorWaves waves;
    };

    // A pair's two widths and two levels smoothing side by side in one
    // register, the widths in its first two lanes, the levels in the last
    // two; min(high, max(low, x)) is std::clamp to the bit, NaN included.
    struct Smoothing
    {
        __m128 smoothed, targets, poles, mods;

        Smoothing(const MorvOsc& osc, const OscBatch::Block& block)
            : smoothed(_mm_setr_ps(osc.pulseWidth1, osc.pulseWidth2, osc.level1, osc.level2)),
              targets(_mm_setr_ps(osc.pulseWidthTarget1, osc.pulseWidthTarget2, osc.levelTarget1,
                                  osc.levelTarget2)),
              poles(_mm_setr_ps(osc.pwPole, osc.pwPole, osc.levelPole, osc.levelPole)),
              mods(_mm_setr_ps(block.widthMod1, block.widthMod2, block.levelMod1, block.levelMod2))
        {
        }

        // A frame's clamped widths and levels; the levels go to level1 and
        // level2.
        [[gnu::always_inline]] __m128 Next(float& level1, float& level2)
        {
            const __m128 lows = _mm_setr_ps(0.45f, 0.45f, 0.0f, 0.0f);
            const __m128 highs = _mm_setr_ps(0.99f, 0.99f, 1.0f, 1.0f);
            smoothed = _mm_add_ps(targets, _mm_mul_ps(poles, _mm_sub_ps(smoothed, targets)));
            const __m128 clamped = _mm_min_ps(highs, _mm_max_ps(lows, _mm_add_ps(smoothed, mods)));
            _mm_store_ss(&level1, _mm_movehl_ps(clamped, clamped));
            _mm_store_ss(&level2, _mm_shuffle_ps(clamped, clamped, 3));
            return clamped;
        }

        void StoreTo(MorvOsc& osc) const
        {
            StoreLanes(smoothed, osc.pulseWidth1, osc.pulseWidth2, osc.level1, osc.level2);
        }
    };

    // Twice oversampled, the chains step as waves beside the oscillators'
    // steps: their short dependency chains fill the gaps of the steps' work
    // instead of running after it. A wave takes each step's values one frame
    // later, from memory: its operations then wait on its own chain alone,
    // not on the step that makes its sample too, and leave the processor's
    // queues to the steps.
    static constexpr uint32_t kWaveLag = 4;
    // The frames whose waves' steps fill the sections, a section at a time.
    static constexpr uint32_t kWaveHeadFrames = (8 + kWaveLag) / 2;
    // RenderFree's twice-oversampled frames of a stretch with the waves
    // fused in: freeFrames steps the oscillators, store keeps a step's
    // values. Audio thread.
    template <typename FreeFrames, typename Store, typename Crossed, typename Enveloped>
    static void FusedFrames(MorvOsc& osc, const DecimationRow& decimation,
                            float (&values)[Stretch::kSteps][2], float (&decimated)[2][Stretch::kFrames],
                            uint32_t start, uint32_t n, FreeFrames& freeFrames, Store& store, Crossed crossed,
                            Enveloped enveloped);

    static void RenderFree(MorvOsc& osc, const OscBatch::Block& block);
    static void RenderTwoFree(const OscBatch::Block& a, const OscBatch::Block& b);
};

template <typename Vec>
template <typename FreeFrames, typename Store, typename Crossed, typename Enveloped>
void PairLoops<Vec>::FusedFrames(MorvOsc& osc, const DecimationRow& decimation,
                                 float (&values)[Stretch::kSteps][2], float (&decimated)[2][Stretch::kFrames],
                                 uint32_t start, uint32_t n, FreeFrames& freeFrames, Store& store,
                                 Crossed crossed, Enveloped enveloped)
{
    using namespace DecimatorWaveMath;
    const uint32_t total = 2 * n;
    const Row row(decimation);
    WaveChain wave0(osc.chains[0]);
    WaveChain wave1(osc.chains[1]);
    auto advance = [&](auto masked, uint32_t t) __attribute__((always_inline))
    {
        wave0.template Advance<masked>(row, Sample(&values[t][0]), Rotation(), t, total);
        wave1.template Advance<masked>(row, Sample(&values[t][1]), Rotation(), t, total);
    };
    // Step t gives sample t - 7's output, kept at the second sample of
    // each frame.
    auto output = [&](uint32_t t) __attribute__((always_inline))
    {
        decimated[0][(t - 8) / 2] = LastLane(wave0.y);
        decimated[1][(t - 8) / 2] = LastLane(wave1.y);
    };
    freeFrames(start, 0, kWaveLag / 2, std::true_type{}, crossed, enveloped, store);
    freeFrames(
        start, kWaveLag / 2, kWaveHeadFrames, std::true_type{}, crossed,
        enveloped, [&](uint32_t i, uint32_t k, __m128 v) __attribute__((always_inline)) {
            store(i, k, v);
            advance(std::true_type{}, 2 * i + k - kWaveLag);
        });
    freeFrames(
        start, kWaveHeadFrames, n, std::true_type{}, crossed,
        enveloped, [&](uint32_t i, uint32_t k, __m128 v) __attribute__((always_inline)) {
            store(i, k, v);
            advance(std::false_type{}, 2 * i + k - kWaveLag);
            if (k == 0)
                output(2 * i - kWaveLag);
        });
    for (uint32_t t = total - kWaveLag; t < total; ++t)
    {
        advance(std::false_type{}, t);
        if (t % 2 == 0)
            output(t);
    }
    for (uint32_t t = total; t < total + 7; ++t)
    {
        wave0.template Advance<true>(row, NoSample(), Rotation(), t, total);
        wave1.template Advance<true>(row, NoSample(), Rotation(), t, total);
        if (t % 2 == 0)
            output(t);
    }
    wave0.StoreTo(osc.chains[0]);
    wave1.StoreTo(osc.chains[1]);
}

// MorvOsc::RenderOscillators without hard sync. Audio thread.
template <typename Vec> void PairLoops<Vec>::RenderFree(MorvOsc& osc, const OscBatch::Block& block)
{
    const uint32_t frames = block.frames;
    const float* envelope = block.envelope;
    const bool useEnvelope = envelope != nullptr && osc.pitchEnvAmount != 0.0f;
    const Shape s1 = osc.shape1;
    const Shape s2 = osc.shape2;
    const DecimationRow* decimation = osc.decimation;
    Stretch layout(decimation, osc.oversampling, 2);
    const uint32_t steps = layout.steps;
    const uint32_t stretch = layout.frames;
    const float gain = layout.gain;
    DecimatorWaves& waves = layout.waves;
    // Each step's two values side by side.
    alignas(16) float values[Stretch::kSteps][2];
    float levels[2][Stretch::kFrames];
    float decimated[2][Stretch::kFrames];
    waves.jobs[0] = {&osc.chains[0], &values[0][0], decimated[0]};
    waves.jobs[1] = {&osc.chains[1], &values[0][1], decimated[1]};

    Smoothing smoothing(osc, block);
    auto smooth = [&](uint32_t i) __attribute__((always_inline))
    {
        return smoothing.Next(levels[0][i], levels[1][i]);
    };

    MorvOsc* const pairOscs[Pair::kLanes] = {&osc, &osc, &osc, &osc};
    const typename PairLanes::Oscillator pair = PairOfOscillators(s1, s2, osc.phase1, osc.phase2);
    Pair phases = pair.phase;
    const Pair maxIncrements = Lanes::Splat<Pair>(osc.maxIncrement);
    const float increment1 = osc.increment1;
    const float increment2 = osc.increment2;
    const float xmodDepth = osc.xmodDepth;
    const float pitchEnvAmount = osc.pitchEnvAmount;
    // Without a pitch envelope every frame steps by the same increments.
    const Pair steadyBases = Lanes::Min(PairOf(increment1, increment2, 0.0f), maxIncrements);
    const bool xmod = xmodDepth != 0.0f;
    float halfSaw = osc.lastHalfSaw;

    // Frames from..to of a stretch, with the oversampling (twice or not),
    // the cross-modulation and the pitch envelope fixed for the loop;
    // take(i, k, values) takes frame i's step k.
    auto freeFrames =
        [&](uint32_t start, uint32_t from, uint32_t to, auto twice, auto crossed, auto enveloped, auto take)
    {
        for (uint32_t i = from; i < to; ++i)
        {
            Pair widths;
            widths.v[0] = smooth(i);
            float base1 = increment1;
            float base2 = increment2;
            Pair bases = steadyBases;
            if constexpr (enveloped)
            {
                const float factor = FastExp2(envelope[start + i] * pitchEnvAmount);
                base1 = increment1 * factor;
                base2 = increment2 * factor;
                bases = Lanes::Min(PairOf(base1, base2, 0.0f), maxIncrements);
            }
            auto takeStep = [&take, i ](uint32_t k, __m128 v) __attribute__((always_inline))
            {
                take(i, k, v);
            };
            constexpr uint32_t kFixedSteps = twice ? 2 : 0;
            if constexpr (crossed)
                StepPair<kFixedSteps>(
                    pair, phases, pairOscs, widths, gain, takeStep, steps,
                    [&] {
                        return Lanes::Min(PairOf(base1 * FastExp2(halfSaw * xmodDepth), base2, 0.0f),
                                          maxIncrements);
                    },
                    [&halfSaw](Pair phases) {
                        halfSaw =
                            (2.0f * _mm_cvtss_f32(_mm_shuffle_ps(phases.v[0], phases.v[0], 1)) - 1.0f) * 0.5f;
                    });
            else
                StepPair<kFixedSteps>(
                    pair, phases, pairOscs, widths, gain, takeStep, steps, [bases] { return bases; },
                    [](Pair) {});
        }
    };
    auto store = [&](uint32_t i, uint32_t k, __m128 v) __attribute__((always_inline))
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(values[i * steps + k]), v);
    };

    for (uint32_t start = 0; start < frames; start += stretch)
    {
        const uint32_t n = std::min(stretch, frames - start);
        const bool fused = steps == 2 && n > kWaveHeadFrames;
        WithFlag(steps == 2,
                 [&](auto twice)
                 {
                     WithFlag(xmod,
                              [&](auto crossed)
                              {
                                  WithFlag(useEnvelope,
                                           [&](auto enveloped)
                                           {
                                               if constexpr (twice)
                                               {
                                                   if (fused)
                                                   {
                                                       FusedFrames(osc, *decimation, values, decimated, start,
                                                                   n, freeFrames, store, crossed, enveloped);
                                                       return;
                                                   }
                                               }
                                               freeFrames(start, 0, n, twice, crossed, enveloped, store);
                                           });
                              });
                 });
        if (decimation != nullptr && !fused)
        {
            waves.steps = n * steps;
            RunDecimatorWaves(waves);
        }
        else if (decimation == nullptr)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                decimated[0][i] = values[i][0];
                decimated[1][i] = values[i][1];
            }
        }
        if (block.output1 != nullptr)
            ScaleByLevel(block.output1 + start, decimated[0], levels[0], n);
        if (block.output2 != nullptr)
            ScaleByLevel(block.output2 + start, decimated[1], levels[1], n);
    }
    smoothing.StoreTo(osc);
    if (frames > 0)
    {
        float rest[2];
        StoreLanes(phases.v[0], osc.phase1, osc.phase2, rest[0], rest[1]);
        osc.lastHalfSaw = (2.0f * osc.phase2 - 1.0f) * 0.5f;
    }
}

// MorvOsc::RenderTwoPairs for two free-running pairs at one rate: as
// RenderFree, with the second pair in the lanes the first's leaves standing
// still. Audio thread.
template <typename Vec> void PairLoops<Vec>::RenderTwoFree(const OscBatch::Block& a, const OscBatch::Block& b)
{
    MorvOsc& first = *a.osc;
    MorvOsc& second = *b.osc;
    const uint32_t frames = a.frames;
    const DecimationRow* decimation = first.decimation;
    Stretch layout(decimation, first.oversampling, 4);
    const uint32_t steps = layout.steps;
    alignas(16) float values[Stretch::kSteps][4];
    float levels[4][Stretch::kFrames];
    float decimated[4][Stretch::kFrames];
    for (uint32_t k = 0; k < 4; ++k)
    {
        MorvOsc& osc = k < 2 ? first : second;
        layout.waves.jobs[k] = {&osc.chains[k % 2], &values[0][k], decimated[k]};
    }

    Smoothing smoothings[2] = {{first, a}, {second, b}};
    auto smooth = [&](uint32_t pair, uint32_t i) __attribute__((always_inline))
    {
        return smoothings[pair].Next(levels[2 * pair][i], levels[2 * pair + 1][i]);
    };

    MorvOsc* const oscs[Pair::kLanes] = {&first, &first, &second, &second};
    const Shape shapes[4] = {first.shape1, first.shape2, second.shape1, second.shape2};
    auto lanesOf = [&shapes](bool Shape::*flag)
    {
        Pair mask;
        mask.v[0] = _mm_castsi128_ps(_mm_setr_epi32(shapes[0].*flag ? -1 : 0, shapes[1].*flag ? -1 : 0,
                                                    shapes[2].*flag ? -1 : 0, shapes[3].*flag ? -1 : 0));
        return mask;
    };
    auto any = [&shapes](bool Shape::*flag)
    { return shapes[0].*flag || shapes[1].*flag || shapes[2].*flag || shapes[3].*flag; };
    typename PairLanes::Oscillator pairs{};
    pairs.saw = lanesOf(&Shape::saw);
    pairs.pulse = lanesOf(&Shape::pulse);
    pairs.triangle = lanesOf(&Shape::triangle);
    pairs.anySaw = any(&Shape::saw);
    pairs.anyPulse = any(&Shape::pulse);
    pairs.anyTriangle = any(&Shape::triangle);
    for (uint32_t l = 0; l < 4; ++l)
        pairs.shapes[l] = &shapes[l];
    pairs.phase.v[0] = _mm_setr_ps(first.phase1, first.phase2, second.phase1, second.phase2);
    Pair maxIncrements;
    maxIncrements.v[0] =
        _mm_setr_ps(first.maxIncrement, first.maxIncrement, second.maxIncrement, second.maxIncrement);
    Pair bases;
    bases.v[0] = _mm_setr_ps(first.increment1, first.increment2, second.increment1, second.increment2);
    bases = Lanes::Min(bases, maxIncrements);

    Pair phases = pairs.phase;
    for (uint32_t start = 0; start < frames; start += layout.frames)
    {
        const uint32_t n = std::min(layout.frames, frames - start);
        auto stepFrames = [&](auto twice)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                Pair widths;
                const __m128 widthsA = smooth(0, i);
                const __m128 widthsB = smooth(1, i);
                widths.v[0] = _mm_shuffle_ps(widthsA, widthsB, _MM_SHUFFLE(1, 0, 1, 0));
                constexpr uint32_t kFixedSteps = decltype(twice)::value ? 2 : 0;
                float(*out)[4] = values + i * steps;
                StepPair<kFixedSteps>(
                    pairs, phases, oscs, widths, layout.gain,
                    [out](uint32_t k, __m128 v) { _mm_store_ps(out[k], v); }, steps,
                    [bases] { return bases; }, [](Pair) {});
            }
        };
        WithFlag(steps == 2, stepFrames);
        if (decimation != nullptr)
        {
            layout.waves.steps = n * steps;
            RunDecimatorWaves(layout.waves);
        }
        else
        {
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t k = 0; k < 4; ++k)
                    decimated[k][i] = values[i][k];
        }
        float* outputs[4] = {a.output1, a.output2, b.output1, b.output2};
        for (uint32_t k = 0; k < 4; ++k)
            if (outputs[k] != nullptr)
                ScaleByLevel(outputs[k] + start, decimated[k], levels[k], n);
    }
    StoreLanes(smoothings[0].smoothed, first.pulseWidth1, first.pulseWidth2, first.level1, first.level2);
    StoreLanes(smoothings[1].smoothed, second.pulseWidth1, second.pulseWidth2, second.level1, second.level2);
    if (frames > 0)
    {
        StoreLanes(phases.v[0], first.phase1, first.phase2, second.phase1, second.phase2);
        first.lastHalfSaw = (2.0f * first.phase2 - 1.0f) * 0.5f;
        second.lastHalfSaw = (2.0f * second.phase2 - 1.0f) * 0.5f;
    }
}

} // namespace Brenvik::Processor
