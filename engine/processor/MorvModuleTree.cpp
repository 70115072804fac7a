/*
 * Builds the tables of Gaussian offsets that make the sixteen clones of a voice module differ from
 * one another. Each entry pairs a parameter index local to the clone, not an engine id, with a
 * standard deviation.
 */
#include "engine/processor/MorvModuleTree.h"

namespace Brenvik::Processor
{

using dsp::MakeGaussianDispersion;

Osc::Dispersions OscDispersions()
{
    return {MakeGaussianDispersion(MorvOsc::Pitch1Dispersion, 0.005f),
            MakeGaussianDispersion(MorvOsc::Pitch2Dispersion, 0.005f),
            MakeGaussianDispersion(MorvOsc::PW1Dispersion, 0.02f),
            MakeGaussianDispersion(MorvOsc::PW2Dispersion, 0.02f)};
}

FilterCloner::Dispersions FilterDispersions()
{
    return {MakeGaussianDispersion(Filter::CutoffDispersion, 0.06f),
            MakeGaussianDispersion(Filter::ResonanceDispersion, 0.15f)};
}

EnvelopesCloner::Dispersions EnvelopeDispersions()
{
    // Attack, decay and release of each envelope.
    constexpr uint32_t kAttack = LoudnessEnvelope::kAttackDispersion;
    constexpr uint32_t kDecay = LoudnessEnvelope::kDecayDispersion;
    constexpr uint32_t kRelease = LoudnessEnvelope::kReleaseDispersion;
    // The second envelope's indexes are the first's moved up by one envelope's parameter count.
    // With a count of 18, the dispersed indexes 14 to 16 become 32 to 34.
    constexpr uint32_t kEnv2 = LoudnessEnvelope::kParameterCount;
    return {MakeGaussianDispersion(kAttack, 0.075f),       MakeGaussianDispersion(kDecay, 0.15f),
            MakeGaussianDispersion(kRelease, 0.15f),       MakeGaussianDispersion(kEnv2 + kAttack, 0.075f),
            MakeGaussianDispersion(kEnv2 + kDecay, 0.15f), MakeGaussianDispersion(kEnv2 + kRelease, 0.15f)};
}

} // namespace Brenvik::Processor
