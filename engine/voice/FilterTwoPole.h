#pragma once

#include <algorithm>

#include "engine/voice/DcBlocker.h"
#include "engine/voice/FilterSaturators.h"

namespace Brenvik::Processor
{

// Sample-rate coefficients of the two-pole circuit (computed by the filter).
struct TwoPoleCoefficients
{
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
    float b7 = 0, b8 = 0, b9 = 0, b10 = 0;
    float b12 = 0, b13 = 0, b14 = 0, b15 = 0, b16 = 0, b17 = 0, b18 = 0;
    float c = 0, f = 0;
    float ro = 0, go = 0;
    // The input stage's gain of the last saturator's output, 6 hg2 with hg2
    // g2's (1.0989011e-5 x 15151.516), and its constant: 7.5 hg2 - 0.8937471.
    float hg6 = 0, hgRest = 0;

    // The same network folded per rate into affine forms of the state, so
    // that the step's longest chain (first stage, limiter, input stage,
    // first stage) is a few operations long.
    // p = p0 + p2 s2 + p3 s3 + p4 s4 + pSat sat1 (g1 = 6 sat1 + 7.5)
    float p0 = 0, p2 = 0, p3 = 0, p4 = 0, pSat = 0;
    // m1 = m3 s3 + m4 s4; t = t0 + tg g1 + f s2 + t3 s3 + t4 s4
    float m3 = 0, m4 = 0, t3 = 0, t4 = 0;
    // r = r0 + re t + s3 + a3 o + rl lim
    float r0 = 0, re = 0, rl = 0;
    // r2 before the limiter's share: (q0 + q2 s2 + q3 s3 + q4 s4 + qG g1) +
    // a0 g1 + s4, and r2l the limiter current's share. Only the small terms
    // (all scaled by a1) fold: s4 integrates r2 - g1 with a pole next to 1, so
    // its own terms keep their rounding, or a coefficient's would drift it.
    float q0 = 0, q2 = 0, q3 = 0, q4 = 0, qG = 0, r2l = 0;
    // The limiter's current b17 W(21.952932 |p| + b18) - 2.52e-9 as a
    // function of |p|: a cubic between the dead and the logarithmic zones
    // (finest level), or the scaled rectifier (the others).
    float l0 = 0, l1 = 0, l2 = 0, l3 = 0, deadBelow = 0, logFrom = 0;
    float rectifierScale = 0, rectifierOffset = 0;

    // Folds the fields above from the network's own, in doubles.
    void Fold();
};

// Per-frame control values of the two-pole circuit.
struct TwoPoleControl
{
    float q = 0;
    float s = 0;
    float rho2 = 0;
    float bias = 0;
    // Derived by Finish: the input stage's gain of r2 and of the limiter
    // current, the integrators' gains in a stage's argument (s 1e-5) and in
    // their state (s 6e-5), and their drive at rest (s 6.85e-5).
    float kr = 0, hl = 0, sz = 0, s6 = 0, sHeld = 0;

    void Finish(const TwoPoleCoefficients& k)
    {
        kr = (2.2222223e-6f - 0.01610018f * rho2) * 15151.516f;
        hl = kr * k.r2l;
        sz = s * 1e-5f;
        s6 = s * 6e-5f;
        sHeld = s * 6.85e-5f;
    }
};

// The limiter current for the network's p: b17 W(21.952932 |p| + b18) - 2.52e-9
// with the sign of p, 0 when p is.
template <int Level> inline float LimitedCurrent(const TwoPoleCoefficients& k, float p)
{
    if (p == 0.0f)
        return 0.0f;
    const float u = p < 0.0f ? -p : p;
    float current;
    if constexpr (Level == kFilterAccuracyFine)
    {
        if (!(u >= k.deadBelow))
            current = -2.52e-9f;
        else if (u >= k.logFrom)
            current = k.b17 * LimiterLog(21.952932f * u + k.b18) - 2.52e-9f;
        else
            current = (k.l0 + k.l1 * u) + (u * u) * (k.l2 + k.l3 * u);
    }
    else
    {
        current = std::max(k.rectifierScale * u + k.rectifierOffset, 0.0f) - 2.52e-9f;
    }
    return p < 0.0f ? -current : current;
}

// Nodal model of a two-integrator filter with a transistor-pair resonance
// limiter, three saturating stages and an output high-pass.
struct TwoPoleCore
{
    float g1 = 0;   // first saturating stage
    float sat1 = 0; // its saturator's output: g1 = 6 sat1 + 7.5
    float g2 = 0;   // last stage
    float sat2 = 0; // its saturator's output: g2 = 6 sat2 + 7.5
    float s2 = 0, s3 = 0, s4 = 0;
    float integrator1 = 0;
    float integrator2 = 0;
    DcBlocker<float> highPass; // the output high-pass

    // Rest state for the normalized resonance r.
    void LoadRest(const TwoPoleCoefficients& k, float r)
    {
        const float y = (0.6666667f * r + 0.33333334f) * r * -9.9e-5f;
        const float hr = (1.389957f * y + 0.00013899569f) / (y + 0.00022402275f);
        g1 = 6.9f;
        sat1 = (6.9f - 7.5f) / 6.0f;
        g2 = 5.838155f + hr;
        sat2 = (g2 - 7.5f) / 6.0f;
        s2 = -0.5214753f * k.b0;
        s3 = -0.56884724f * k.a2;
        s4 = -6.5525703f * k.a0;
        integrator1 = -63.0f;
        integrator2 = -63.0f;
        highPass.in = (5.838155f + hr) * k.go;
        highPass.out = 0.0f;
    }

    // Runs the silent circuit to its operating point, so that a voice
    // starts without a low thump: the rest state is only near it. The
    // integrators balance whatever the cutoff, so they settle under the
    // fastest one; the output network's slow state is solved for between
    // rounds. The high-pass then starts settled. Audio thread (a reset).
    template <int Level> void Settle(const TwoPoleCoefficients& k, TwoPoleControl control, float e2)
    {
        constexpr float kFastestCurrent = 3.0f;
        const float den = 1.0f / (3333.3333f * kFastestCurrent + e2);
        control.q = e2 * den;
        control.s = -3.3333332e9f * kFastestCurrent * den;
        control.Finish(k);
        const double a0 = k.a0;
        const double a1 = k.a1;
        const double gain = a0 * (1.0 + a1 * k.b2);
        for (int round = 0; round < kSettleRounds; ++round)
        {
            for (int i = 0; i < kSettleSteps; ++i)
                Step<Level>(k, control, 0.0f);
            const double r = Front<Level>(k).r;
            const double drive = (k.b3 * (r + 0.44032258) + k.b4 * g1 + k.b5) * a1 + (a0 - 1.0) * g1;
            s4 = static_cast<float>(a0 * drive / (1.0 - gain));
        }
        highPass.in = k.go * g2;
        highPass.out = 0.0f;
    }

    // One sub-step on the input current. Audio thread.
    template <int Level> float Step(const TwoPoleCoefficients& k, const TwoPoleControl& control, float input)
    {
        const TwoPoleFront front = Front<Level>(k);
        const float e = front.e;
        const float r = front.r;
        s2 = k.b0 * (e - r - 0.44032258f);
        s3 = k.a2 * (r - 0.65f - e);
        const float r2 = front.r2;
        s4 = (r2 - g1) * k.a0;

        // The terms of the step's loops (the last stage, the limiter, the
        // first stage) come last in their sums.
        const float h =
            ((15151.516f * input + control.kr * (0.07185929f + front.r2Open) + k.hgRest) + k.hg6 * sat2) +
            control.hl * front.limited;
        const float kk = Saturate<Level>(h);
        const float open = (control.q * integrator1 + control.sHeld) + control.sz * e;
        integrator1 = open - control.s6 * kk;
        sat1 = Saturate<Level>((open * (1.0f / 6.0f) + 10.400001f) - control.sz * kk);
        g1 = 6.0f * sat1 + 7.5f;
        const float held = control.q * integrator2 + control.sHeld;
        integrator2 = held + control.s6 * sat1;
        sat2 = Saturate<Level>((control.bias + held) * (1.0f / 6.0f) + control.sz * sat1);
        g2 = 6.0f * sat2 + 7.5f;

        return highPass.Step(k.go * g2, k.ro);
    }

private:
    // Six solves of the slow state, four steps of the fast ones before
    // each: a start within a few hundredths of a percent of rest.
    static constexpr int kSettleRounds = 10;
    static constexpr int kSettleSteps = 8;

    struct TwoPoleFront
    {
        float e, r, r2, r2Open, limited;
    };

    // The resonance network and its limiter, from the current state.
    template <int Level> TwoPoleFront Front(const TwoPoleCoefficients& k) const
    {
        const float o = k.b10 * g1 + (k.m3 * s3 + k.m4 * s4) + k.b7;
        const float t = k.b14 + k.b12 * g1 + k.f * s2 + k.t3 * s3 + k.t4 * s4;
        const float rOpen = k.r0 + k.re * t + s3 + k.a3 * o;
        const float r2Open = ((k.q0 + k.q2 * s2 + k.q3 * s3 + k.q4 * s4 + k.qG * g1) + k.a0 * g1) + s4;
        const float p = (k.p0 + k.p2 * s2 + k.p3 * s3 + k.p4 * s4) + k.pSat * sat1;
        const float limited = LimitedCurrent<Level>(k, p);
        return {t + k.b13 * limited, rOpen + k.rl * limited, r2Open + k.r2l * limited, r2Open, limited};
    }
};

} // namespace Brenvik::Processor
