/*
 * Checks the tail SoundTail::Seconds computes against lengths worked out by hand, and checks which
 * sounds get none. FakeSound stands in for a host's copy of the values: Define gives a name its
 * scale and item count, Set then moves only the normalised value, and SoundTail reads both back
 * through the ISoundValues overrides. The tests change one sound step by step, so each expectation
 * depends on the values left by the steps before it.
 */
#include "engine/processor/SoundTail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Brenvik::Processor
{
namespace
{

// Normalised values by name; times and amounts map linearly onto the ranges
// given, lists onto their item counts.
class FakeSound final : public ISoundValues
{
public:
    FakeSound()
    {
        Define("Env2_Release", 0.1f, 10.0f);
        Define("Env2_Decay", 0.0f, 10.0f);
        Define("Env2_Attack", 0.0f, 10.0f);
        Define("Env2_DispersionAmount", 0.0f, 1.0f);
        // Item turns this into index 3 of 0 to 3, so EnvelopeDrift takes no amount from the
        // condition table.
        Define("Condition", 1.0f, 1.0f, 4); // Custom: the sound's own drift, none
        for (const char* prefix : {"FX1_", "FX2_", "FX3_"})
        {
            const std::string slot = prefix;
            Define(slot + "ModuleType", 0.0f, 1.0f, 10);
            Define(slot + "Dry_Wet", 0.5f, 1.0f);
            Define(slot + "Dattorro_Decay", 0.5f, 1.0f);
            Define(slot + "Dattorro_E_Size", 1.0f, 1.0f);
            Define(slot + "Dattorro_Predelay", 0.0f, 0.2f);
            Define(slot + "Delay_DelayTimeMs", 0.5f, 1000.0f);
            Define(slot + "Delay_Feedback", 0.5f, 1.0f);
            Define(slot + "Delay_DelayFineMs", 0.0f, 50.0f);
            Define(slot + "Delay_StereoWidth", 0.0f, 0.2f);
        }
    }

    void Define(const std::string& name, float normalized, float scale, int items = 0)
    {
        mValues[name] = {normalized, scale, items};
    }
    // An undefined name is created here with scale 1 and no items, which is enough for switches
    // and route amounts, since those are read only as normalised values.
    void Set(const std::string& name, float normalized) { mValues[name].normalized = normalized; }

    float Normalized(std::string_view name) const override
    {
        const auto found = mValues.find(std::string(name));
        // NaN compares false with 0.5, so a switch the sound lacks reads as off, and Reach skips a
        // route without an amount.
        return found != mValues.end() ? found->second.normalized : std::nanf("");
    }
    // Scales the value passed in, not the stored one, because EnvelopeTime asks for times the
    // matrix has already moved.
    float Plain(std::string_view name, float normalized) const override
    {
        const auto found = mValues.find(std::string(name));
        return found != mValues.end() ? normalized * found->second.scale : std::nanf("");
    }
    int32_t Item(std::string_view name, float normalized) const override
    {
        const auto found = mValues.find(std::string(name));
        if (found == mValues.end() || found->second.items < 2)
            return -1;
        // Rounding absorbs float error in fractions such as 1/9, which must select item 1 of 10.
        return static_cast<int32_t>(std::lround(normalized * static_cast<float>(found->second.items - 1)));
    }

private:
    struct Value
    {
        float normalized = 0.0f;
        float scale = 1.0f;
        int items = 0;
    };
    std::map<std::string, Value> mValues;
};

// Indices 1 and 2 of the ten module types, as normalised values.
constexpr float kReverb = 1.0f / 9.0f;
constexpr float kDelay = 2.0f / 9.0f;

TEST(SoundTailTest, TheReleaseAndWhatStretchesItSetTheVoicesTail)
{
    FakeSound sound;
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 1.0 + 0.01);

    // A drifting envelope may take up to three times as long.
    sound.Set("Env2_DispersionAmount", 0.5f);
    // Drift 0.5 stretches the 1 s release by 1 + 2 x 0.5 = 2.
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 2.0 + 0.01);
    sound.Set("Env2_DispersionAmount", 0.0f);

    // An active route to the release may lengthen it by its amount.
    sound.Set("Modulations_Dst19_Src5_Amount", 0.75f);
    sound.Set("Modulations_Dst19_Src5_Activated", 1.0f);
    // Amount 0.75 reaches |2 x 0.75 - 1| = 0.5, so the release moves from 0.1 to 0.6 of 10 s.
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 6.0 + 0.01);
    sound.Set("Modulations_Dst19_Src5_Activated", 0.0f);
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 1.0 + 0.01);

    // Linked to the decay, or without sustain, the envelope's other times count.
    sound.Set("Env2_Decay", 0.3f);
    sound.Set("Env2_ReleaseLink", 1.0f);
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 3.0 + 0.01);
    sound.Set("Env2_ReleaseLink", 0.0f);
    sound.Set("Env2_Attack", 0.2f);
    sound.Set("Env2_ADRMode", 1.0f);
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), 1.0 + 2.0 + 3.0 + 0.01);
}

TEST(SoundTailTest, EffectsAddTheirTailsInSeriesAndTheLongestInParallel)
{
    FakeSound sound;
    sound.Set("FX1_ModuleType", kDelay);
    sound.Set("FX2_ModuleType", kReverb);
    // Taken before FX_Enable is set, so later differences isolate the effects' share.
    const double voice = *SoundTail::Seconds(sound);
    // Effects off: only the voice.
    EXPECT_DOUBLE_EQ(voice, 1.01);

    sound.Set("FX_Enable", 1.0f);
    const double serial = *SoundTail::Seconds(sound) - voice;
    // Echoes of 0.5 s at half the level each pass, until 90 dB down.
    const double delay = 0.5 * (1.0 + 90.0 / (-20.0 * std::log10(0.5)));
    // The delay alone lasts about 7.97 s; the reverb's tail comes on top.
    EXPECT_GT(serial, delay);
    sound.Set("FX_Routing", 1.0f);
    const double parallel = *SoundTail::Seconds(sound) - voice;
    EXPECT_LT(parallel, serial);
    // Equality is allowed because the delay may be the longer of the two.
    EXPECT_GE(parallel, delay);

    // A bypassed slot or one without mix adds nothing.
    sound.Set("FX2_Bypass", 1.0f);
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound) - voice, delay);
    sound.Set("FX1_Dry_Wet", 0.0f);
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound), voice);
    // Unless the matrix may raise the mix.
    sound.Set("Modulations_Dst44_Src1_Amount", 1.0f);
    sound.Set("Modulations_Dst44_Src1_Activated", 1.0f);
    // Destination 44 is the first slot's mix. Its effect destination, 47, stays unrouted, so the
    // feedback still counts as 0.5 and the tail stays finite.
    EXPECT_DOUBLE_EQ(*SoundTail::Seconds(sound) - voice, delay);
}

TEST(SoundTailTest, ASoundThatMayGoOnWithoutEndHasNoTail)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, float>> values;
    };
    // In the last case amount 0 is a full negative route, |2 x 0 - 1| = 1; the neutral amount is
    // 0.5. Any reach on destination 47 makes the delay count as lossless.
    const std::vector<Case> cases = {
        {"a held sustain pedal", {{"VST3_CtrlSustainOnOff", 1.0f}}},
        {"an arpeggio that holds", {{"ArpSeq_On", 1.0f}, {"ArpSeq_Hold", 1.0f}}},
        {"a frozen reverb",
         {{"FX_Enable", 1.0f}, {"FX1_ModuleType", kReverb}, {"FX1_Dattorro_Freeze", 1.0f}}},
        {"echoes without loss",
         {{"FX_Enable", 1.0f}, {"FX1_ModuleType", kDelay}, {"FX1_Delay_Feedback", 1.0f}}},
        {"a modulated feedback",
         {{"FX_Enable", 1.0f},
          {"FX1_ModuleType", kDelay},
          {"Modulations_Dst47_Src2_Amount", 0.0f},
          {"Modulations_Dst47_Src2_Activated", 1.0f}}},
    };
    for (const Case& entry : cases)
    {
        // A fresh sound per case keeps one case's values from causing the next one's result.
        FakeSound sound;
        for (const auto& [name, value] : entry.values)
            sound.Set(name, value);
        EXPECT_EQ(SoundTail::Seconds(sound), std::nullopt) << entry.what;
    }

    // The hold alone, without the arpeggiator, holds nothing.
    FakeSound sound;
    sound.Set("ArpSeq_Hold", 1.0f);
    EXPECT_NE(SoundTail::Seconds(sound), std::nullopt);
}

} // namespace
} // namespace Brenvik::Processor
