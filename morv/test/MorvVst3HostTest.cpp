// The built bundle in the project's VST 3 test host, which loads it through
// JUCE's own VST 3 hosting.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestHome.h"
#include "Vst3Host.h"

namespace
{

const std::string kBundle = MORV_BUNDLE;
constexpr double kRate = 48000.0;

// A playable sound set through the host by parameter title: one saw through
// an open filter at full sustain, centred bend and tuning, 0 dB.
const std::vector<std::pair<std::string, float>> kPlayablePatch = {
    {"VST3 PitchBend", 0.5f}, {"Master Volume", 1.0f}, {"MasterTune", 0.5f}, {"Osc Freq1", 0.5f},
    {"Osc Detune2", 0.5f},    {"Osc Saw1", 1.0f},      {"Osc Level1", 1.0f}, {"Osc Level2", 0.0f},
    {"Spread Mode", 0.0f},    {"Filter Freq", 1.0f},   {"Env1 Sustain", 1.0f}, {"Env2 Sustain", 1.0f},
};

void SetPatch(Brenvik::vst3host::Vst3Host& host)
{
    for (const auto& [title, value] : kPlayablePatch)
        host.SetParameter(title, value);
}

// A4 held from 0.1 s to 1.6 s.
juce::AudioBuffer<float> RenderA4(Brenvik::vst3host::Vst3Host& host)
{
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0.1);
    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 1.6);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 1.8;
    return host.Render(midi, settings);
}

// Rising zero crossings between two times, as cycles per second.
double Frequency(const juce::AudioBuffer<float>& audio, double from, double to)
{
    const float* left = audio.getReadPointer(0);
    int first = -1;
    int last = -1;
    int cycles = 0;
    for (int k = static_cast<int>(from * kRate) + 1; k < static_cast<int>(to * kRate); ++k)
    {
        if (left[k - 1] < 0.0f && left[k] >= 0.0f)
        {
            if (first < 0)
                first = k;
            else
                ++cycles;
            last = k;
        }
    }
    return cycles > 0 ? cycles * kRate / (last - first) : 0.0;
}

TEST(MorvVst3HostTest, HostFindsTheInstrumentClassAndCreatesIt)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<Brenvik::vst3host::PluginClassInfo> classes = Brenvik::vst3host::Vst3Host::ListClasses(kBundle);
    // The host lists audio-module classes only; the compatibility class is
    // checked through the module's factory directly.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].name, "Morv V");
    EXPECT_EQ(classes[0].vendor, "Brenvik");
    EXPECT_EQ(classes[0].category, "Instrument|Synth");
    EXPECT_EQ(classes[0].version, "1.7.4.6366");
    EXPECT_TRUE(classes[0].isInstrument);
}

TEST(MorvVst3HostTest, HostCreatesTheController)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    EXPECT_EQ(host.ClassInfo().name, "Morv V");
}

TEST(MorvVst3HostTest, ANoteAtA4PlaysAtItsPitch)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    SetPatch(host);
    const juce::AudioBuffer<float> audio = RenderA4(host);
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_NEAR(Frequency(audio, 0.5, 1.5), 439.87, 0.5);
    EXPECT_GT(audio.getMagnitude(0, static_cast<int>(0.5 * kRate), static_cast<int>(kRate)), 0.05f);
    for (int k = 0; k < audio.getNumSamples(); ++k)
        ASSERT_TRUE(std::isfinite(audio.getSample(0, k)) && std::isfinite(audio.getSample(1, k))) << k;
}

TEST(MorvVst3HostTest, StateSavedInOneInstanceRestoresInAnother)
{
    Brenvik::Morv::testing::TestHome home;
    std::vector<uint8_t> state;
    juce::AudioBuffer<float> saved;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetPatch(host);
        host.SetParameter("Filter Freq", 0.4f);
        host.SetParameter("Osc Level1", 0.7f);
        state = host.SaveState();
        saved = RenderA4(host);
    }
    ASSERT_FALSE(state.empty());

    Brenvik::vst3host::Vst3Host host(kBundle);
    host.LoadState(state);
    for (const auto& [title, value] : kPlayablePatch)
    {
        const float expected = title == "Filter Freq" ? 0.4f : title == "Osc Level1" ? 0.7f : value;
        EXPECT_NEAR(host.GetParameter(title), expected, 1e-6f) << title;
    }
    const juce::AudioBuffer<float> restored = RenderA4(host);
    EXPECT_NEAR(Frequency(restored, 0.5, 1.5), Frequency(saved, 0.5, 1.5), 0.5);
}

} // namespace
