#pragma once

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
};

// Per-frame control values of the two-pole circuit.
struct TwoPoleControl
{
    float q = 0;
    float s = 0;
    float rho2 = 0;
    float bias = 0;
};

// Nodal model of a two-integrator filter with a transistor-pair resonance
// limiter, three saturating stages and an output high-pass.
struct TwoPoleCore
{
    float g1 = 0; // first saturating stage
    float g2 = 0; // last stage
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
        g2 = 5.838155f + hr;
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
        const float r2 = (k.b3 * (r + 0.44032258f) + k.b4 * g1 + k.b2 * s4 + k.b5) * k.a1 + k.a0 * g1 + s4;
        s4 = (r2 - g1) * k.a0;

        const float h =
            (1.0989011e-5f * g2 + input + (2.2222223e-6f - 0.01610018f * control.rho2) * (0.07185929f + r2)) *
                15151.516f -
            0.8937471f;
        const float kk = Saturate<Level>(h);
        const float l = (e + 8.15f - 6.0f * kk) * 1e-5f - 1.3e-5f;
        integrator1 = control.q * integrator1 + control.s * l;
        g1 = 6.0f * Saturate<Level>(integrator1 * (1.0f / 6.0f) + 10.400001f) + 7.5f;
        const float lb = 1e-5f * g1 - 6.5e-6f;
        integrator2 = control.q * integrator2 + control.s * lb;
        g2 = 6.0f * Saturate<Level>((control.bias + integrator2) * (1.0f / 6.0f)) + 7.5f;

        return highPass.Step(k.go * g2, k.ro);
    }

private:
    // Six solves of the slow state, four steps of the fast ones before
    // each: a start within a few hundredths of a percent of rest.
    static constexpr int kSettleRounds = 10;
    static constexpr int kSettleSteps = 8;

    struct TwoPoleFront
    {
        float e, r;
    };

    // The resonance network and its limiter, from the current state.
    template <int Level> TwoPoleFront Front(const TwoPoleCoefficients& k) const
    {
        const float m1 = ((k.b3 * s3 + k.b2 * s4) * k.a1 + s4) * k.c;
        const float o = k.b10 * g1 + m1 + k.b7;
        const float t = k.b12 * g1 + k.b14 + ((m1 * k.a3 + s3) * k.b0 + s2) * k.f;
        const float p = k.b16 + s3 + o * k.a3 + k.b15 * t;
        float limited = 0.0f;
        if (p != 0.0f)
        {
            const float magnitude = p < 0.0f ? -p : p;
            const float current = k.b17 * Limiter<Level>(21.952932f * magnitude + k.b18) - 2.52e-9f;
            limited = p < 0.0f ? -current : current;
        }
        const float e = k.b13 * limited + t;
        const float r = (0.65f + e) * k.a2 + s3 + ((0.65f + e) * k.b9 + o + k.b8 * limited) * k.a3;
        return {e, r};
    }
};

} // namespace Brenvik::Processor
