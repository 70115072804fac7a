#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fx/FXVariant.h"
#include "engine/fx/reverb/DattorroCore.h"
#include "engine/processor/DispersionConditions.h"
#include "engine/processor/WriteThroughs.h"

namespace Brenvik::Processor
{

template <size_t N> constexpr double SumOfLengths(const std::array<float, N>& lengths)
{
    double sum = 0.0;
    for (const float length : lengths)
        sum += length;
    return sum;
}

// A sound's parameter values by the engine's names, as a host's copy of
// them holds them.
class ISoundValues
{
public:
    virtual ~ISoundValues() = default;
    // The normalised value; NaN when the sound has no such parameter.
    virtual float Normalized(std::string_view name) const = 0;
    // The value in the units of the parameter's knob for a normalised one.
    virtual float Plain(std::string_view name, float normalized) const = 0;
    // The index of the list item a normalised value selects.
    virtual int32_t Item(std::string_view name, float normalized) const = 0;
};

// How long the engine's sound goes on after its last note-off, at most: the
// amplitude envelope's release and the tail of every effect it then passes,
// down by kSoundTailRange. None when the sound may go on without end (a
// frozen reverb, a delay that repeats without loss, an arpeggio that holds,
// a held sustain pedal) or the values cannot say.
class SoundTail
{
public:
    static constexpr double kSoundTailRange = 90.0; // dB
    // Modulated times and feedbacks are taken at their worst.
    static std::optional<double> Seconds(const ISoundValues& values)
    {
        const SoundTail tail(values);
        return tail.Total();
    }

private:
    explicit SoundTail(const ISoundValues& values) : mValues(values) {}

    // The matrix's destinations of the times and effects read here, and its
    // sources per destination.
    static constexpr int kEnv2AttackDestination = 16;
    static constexpr int kEnv2DecayDestination = 17;
    static constexpr int kEnv2ReleaseDestination = 19;
    static constexpr int kFirstFxMixDestination = 44;
    static constexpr int kFirstFxEffectDestination = 47;
    static constexpr int kModulationSources = 11;
    // The envelope's drift stretches a segment up to 1 + 2 x the amount.
    static constexpr double kDriftStretch = 2.0;
    // The voice's own end after its envelope: its killer's fade, the filter
    // ringing out, the engine's control block.
    static constexpr double kVoiceEndSeconds = 0.01;
    // The reverb's lengths, in samples at its reference rate, scale with its
    // size; two decay gains per loop of its tank.
    static constexpr double kReverbReferenceRate = dsp::kDattorroReferenceRate;
    static constexpr double kReverbLoopSamples = SumOfLengths(dsp::kDattorroTankLoopLengths);
    static constexpr double kReverbDiffuserSamples = SumOfLengths(dsp::kDattorroDiffuserLengths);
    static constexpr double kReverbMaxSize = 1.9;
    static constexpr double kReverbMaxDecay = 0.925;
    // The delay's lines hold 4 s, the right one up to 20 % more.
    static constexpr double kDelayLineSeconds = 4.0 * 1.2;
    static constexpr double kLowestFrequency = 20.0;
    static constexpr double kPhaserLowestFrequency = 30.0;
    static constexpr double kFilterMaxResonance = 15.0;
    static constexpr float kLossless = 0.999f;
    static constexpr uint32_t kEnvDispersionId = OwnParamId("EnvDispersionAmount");

    float Norm(std::string_view name) const { return mValues.Normalized(name); }
    bool On(std::string_view name) const { return Norm(name) >= 0.5f; }
    float PlainOf(std::string_view name) const { return mValues.Plain(name, Norm(name)); }

    // How far the matrix may move a destination: its routes' amounts.
    double Reach(int destination) const
    {
        double reach = 0.0;
        for (int source = 1; source <= kModulationSources; ++source)
        {
            const std::string route =
                "Modulations_Dst" + std::to_string(destination) + "_Src" + std::to_string(source);
            const float amount = Norm(route + "_Amount");
            if (std::isfinite(amount) && On(route + "_Activated"))
                reach += std::fabs(2.0 * amount - 1.0);
        }
        return reach;
    }

    // A time of the envelope in seconds, with what the matrix may add.
    double EnvelopeTime(std::string_view name, int destination) const
    {
        const float base = Norm(name);
        if (!std::isfinite(base))
            return std::nan("");
        const auto moved = static_cast<float>(std::clamp(base + Reach(destination), 0.0, 1.0));
        return mValues.Plain(name, moved);
    }

    // The drift amount of the envelopes: a preset condition's, else the
    // sound's own.
    double EnvelopeDrift() const
    {
        float amount = Norm("EnvDispersionAmount");
        const int32_t condition = mValues.Item("Condition", Norm("Condition"));
        if (condition >= 0 && condition < static_cast<int32_t>(kCustomCondition))
            for (const DispersionAmount& entry : kDispersionAmounts)
                if (entry.processorId == kEnvDispersionId)
                    amount = entry.conditions[static_cast<size_t>(condition)];
        for (std::string_view name : {"Env_DispersionAmount", "Env2_DispersionAmount"})
            if (const float own = Norm(name); std::isfinite(own))
                amount = std::isfinite(amount) ? std::max(amount, own) : own;
        const float plain = std::isfinite(amount) ? mValues.Plain("Env2_DispersionAmount", amount) : 1.0f;
        return std::isfinite(plain) ? std::clamp(static_cast<double>(plain), 0.0, 1.0) : 1.0;
    }

    // After the last note-off: the release (or the decay it follows); a
    // sound without sustain runs its whole envelope from a short note.
    std::optional<double> Voice() const
    {
        if (On("VST3_CtrlSustainOnOff") || (On("ArpSeq_On") && On("ArpSeq_Hold")))
            return std::nullopt;
        const double decay = EnvelopeTime("Env2_Decay", kEnv2DecayDestination);
        double release =
            On("Env2_ReleaseLink") ? decay : EnvelopeTime("Env2_Release", kEnv2ReleaseDestination);
        if (On("Env2_ADRMode"))
            release += EnvelopeTime("Env2_Attack", kEnv2AttackDestination) + decay;
        if (!std::isfinite(release))
            return std::nullopt;
        return release * (1.0 + kDriftStretch * EnvelopeDrift()) + kVoiceEndSeconds;
    }

    // Passes of a loop of the given gain until it fell by the range; none
    // for a loop that does not lose.
    static std::optional<double> Passes(double gain)
    {
        gain = std::fabs(gain);
        if (gain >= kLossless)
            return std::nullopt;
        if (gain < 1e-6)
            return 1.0;
        return 1.0 + kSoundTailRange / (-20.0 * std::log10(gain));
    }

    std::optional<double> Effect(size_t slot) const
    {
        const std::string prefix(kEffectSlotPrefixes[slot]);
        const auto value = [&](std::string_view name) { return PlainOf(prefix + std::string(name)); };
        const auto on = [&](std::string_view name) { return On(prefix + std::string(name)); };
        const std::string typeName = prefix + "ModuleType";
        const int32_t type = mValues.Item(typeName, Norm(typeName));
        const int index = static_cast<int>(slot);
        if (type == static_cast<int32_t>(FXVariant::kPassThrough) || on("Bypass") ||
            (Norm(prefix + "Dry_Wet") == 0.0f && Reach(kFirstFxMixDestination + index) == 0.0))
            return 0.0;
        const bool moved = Reach(kFirstFxEffectDestination + index) > 0.0;
        switch (type)
        {
        case FXVariant::kReverb:
        {
            if (on("Dattorro_Freeze"))
                return std::nullopt;
            const double size = moved ? kReverbMaxSize : value("Dattorro_E_Size");
            const double decay = moved ? kReverbMaxDecay : value("Dattorro_Decay");
            const std::optional<double> loops = Passes(decay * decay);
            if (!loops)
                return std::nullopt;
            const double scale = size / kReverbReferenceRate;
            return value("Dattorro_Predelay") + kReverbDiffuserSamples * scale +
                   kReverbLoopSamples * scale * (*loops + 1.0);
        }
        case FXVariant::kDelay:
        {
            // A synced time follows the host's tempo; a modulated one (its
            // vibrato too) may reach the lines' length.
            double seconds = kDelayLineSeconds;
            if (!on("Delay_MidiSync") && !moved)
            {
                // A value the sound lacks leaves the time unknown (NaN).
                const double time =
                    (value("Delay_DelayTimeMs") + std::max(0.0f, value("Delay_DelayFineMs"))) * 0.001 *
                    (1.0 + value("Delay_StereoWidth"));
                seconds = std::isfinite(time) ? std::min(kDelayLineSeconds, time) : time;
            }
            const std::optional<double> passes = Passes(moved ? 1.0 : value("Delay_Feedback"));
            if (!passes)
                return std::nullopt;
            return seconds * *passes;
        }
        case FXVariant::kChorus:
        case FXVariant::kFlanger:
        {
            const bool flanger = type == static_cast<int32_t>(FXVariant::kFlanger);
            const std::string name = flanger ? "Flanger_Chorus_" : "Chorus_";
            double milliseconds = value(name + "Delay") + value(name + "Depth");
            if (flanger)
                milliseconds += value("Flanger_MinDelay") + value("Flanger_DepthFlanger");
            const std::optional<double> passes = Passes(moved ? 0.99 : value(name + "Feedback"));
            if (!passes)
                return std::nullopt;
            return milliseconds * 0.001 * *passes;
        }
        case FXVariant::kPhaser:
        {
            // An all-pass chain delays its lowest frequencies most.
            const std::string polesName = prefix + "Phaser_NPoles";
            const double poles = 2.0 * (1 + std::max(0, mValues.Item(polesName, Norm(polesName))));
            const std::optional<double> passes = Passes(moved ? 0.99 : value("Phaser_Feedback"));
            if (!passes)
                return std::nullopt;
            return poles / (std::numbers::pi * kPhaserLowestFrequency) * *passes;
        }
        case FXVariant::kCompressor:
            return on("Compressor_LookaheadEnable") ? value("Compressor_LookaheadTimeMs") * 0.001 : 0.0;
        case FXVariant::kFilter:
        {
            const std::string modeName = prefix + "MultiModeFilter_Mode";
            const int32_t mode = mValues.Item(modeName, Norm(modeName));
            if (mode >= 3)
            {
                // A comb of one period, fed back by the resonance.
                const double period = 1.0 / (moved ? kLowestFrequency : value("MultiModeFilter_CombFreq"));
                if (mode == 4)
                    return period;
                const std::optional<double> passes =
                    Passes(0.99 * (moved ? 1.0 : Norm(prefix + "MultiModeFilter_Q")));
                if (!passes)
                    return std::nullopt;
                return period * *passes;
            }
            // Each resonant stage rings with a time constant of Q / (pi f).
            const double q = moved ? kFilterMaxResonance : value("MultiModeFilter_Q");
            const double frequency = moved ? kLowestFrequency : value("MultiModeFilter_Freq");
            const std::string slopeName = prefix + "MultiModeFilter_Slope";
            const double stages = 1 + std::max(0, mValues.Item(slopeName, Norm(slopeName)));
            return stages * q / (std::numbers::pi * frequency) * (kSoundTailRange / 20.0) * std::log(10.0);
        }
        default:
            return 0.0;
        }
    }

    std::optional<double> Total() const
    {
        const std::optional<double> voice = Voice();
        if (!voice)
            return std::nullopt;
        if (!On("FX_Enable"))
            return *voice;
        // Serial slots add their tails; parallel ones take the longest.
        const bool parallel = On("FX_Routing");
        double effects = 0.0;
        for (size_t slot = 0; slot < kEffectSlotPrefixes.size(); ++slot)
        {
            const std::optional<double> tail = Effect(slot);
            if (!tail || !std::isfinite(*tail))
                return std::nullopt;
            effects = parallel ? std::max(effects, *tail) : effects + *tail;
        }
        return *voice + effects;
    }

    const ISoundValues& mValues;
};

} // namespace Brenvik::Processor
