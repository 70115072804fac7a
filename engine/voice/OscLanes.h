#pragma once

// The lane form of the oscillators' sample loop, shared by the SSE2 and AVX2
// compilations of the oscillator batch. A translation unit includes
// MorvOsc.h and OscBatch.h before its target options and this header after
// them.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/voice/DecimatorLanes.h"
#include "engine/voice/DecimatorWave.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscBatch.h"
#include "engine/voice/VoiceLanes.h"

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

    template <typename Field> void Store(Vec lanes, Field field) const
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
        const Vec p = o.phase;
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
        if (lanes == 0)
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
