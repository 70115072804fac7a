// The factory bank shipped in the built bundle, played through the project's
// VST 3 test host.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestHome.h"
#include "Vst3Host.h"

namespace
{

namespace fs = std::filesystem;

const std::string kFactoryBundle = MORV_BUNDLE;
constexpr double kFactoryRate = 48000.0;
const fs::path kFactoryBank = fs::path(kFactoryBundle) / "Contents/Resources/Presets/Morv V/Factory/Factory";

// The fundamental of the left channel between two times, from its
// autocorrelation: two detuned oscillators cross zero more than once a cycle.
double FactoryPitch(const juce::AudioBuffer<float>& audio, double from, double to)
{
    const float* left = audio.getReadPointer(0) + static_cast<int>(from * kFactoryRate);
    const int length = static_cast<int>((to - from) * kFactoryRate);
    const int shortest = static_cast<int>(kFactoryRate / 2000.0);
    const int longest = static_cast<int>(kFactoryRate / 50.0);
    std::vector<double> correlation(static_cast<size_t>(longest + 2), 0.0);
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
    {
        double sum = 0.0;
        for (int k = 0; k + lag < length; ++k)
            sum += static_cast<double>(left[k]) * left[k + lag];
        correlation[static_cast<size_t>(lag)] = sum / (length - lag);
    }
    // The first peak within 90% of the highest: the period, not a multiple.
    const double highest = *std::max_element(correlation.begin() + shortest, correlation.end() - 1);
    for (int lag = shortest; lag <= longest; ++lag)
    {
        const double a = correlation[static_cast<size_t>(lag - 1)];
        const double b = correlation[static_cast<size_t>(lag)];
        const double c = correlation[static_cast<size_t>(lag + 1)];
        if (b >= 0.9 * highest && b >= a && b >= c)
        {
            const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
            return kFactoryRate / (lag + offset);
        }
    }
    return 0.0;
}

juce::AudioBuffer<float> RenderNotes(Brenvik::vst3host::Vst3Host& host, const std::vector<int>& notes,
                                     double seconds)
{
    juce::MidiMessageSequence midi;
    for (int note : notes)
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0.0);
        midi.addEvent(juce::MidiMessage::noteOff(1, note), seconds - 0.1);
    }
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kFactoryRate;
    settings.seconds = seconds;
    return host.Render(midi, settings);
}

struct FactoryLevels
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;
};

FactoryLevels Measure(const juce::AudioBuffer<float>& audio)
{
    FactoryLevels levels;
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int k = 0; k < audio.getNumSamples(); ++k)
        {
            const float sample = audio.getSample(channel, k);
            levels.finite = levels.finite && std::isfinite(sample);
            levels.peak = std::max(levels.peak, std::abs(sample));
            sum += static_cast<double>(sample) * sample;
        }
    levels.rms = std::sqrt(sum / (audio.getNumChannels() * audio.getNumSamples()));
    return levels;
}

// The values of a preset archive, read by the product's own codec.
std::map<std::string, float> ArchiveValues(const std::string& path)
{
    std::map<std::string, float> values;
    const std::string command = std::string("\"") + MORV_PRESET_VALUES + "\" \"" + path + "\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr)
        return values;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
    {
        std::istringstream fields(line);
        std::string name;
        float value = 0.0f;
        if (std::getline(fields, name, '\t') && fields >> value)
            values[name] = value;
    }
    return values;
}

// The plug-in's own record inside a host state, written to a file.
std::string StateArchive(const std::vector<uint8_t>& state, const fs::path& file)
{
    const std::unique_ptr<juce::XmlElement> record =
        juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
    const juce::XmlElement* component = record != nullptr ? record->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || !bytes.fromBase64Encoding(component->getAllSubText()))
        return {};
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(bytes.getData()), static_cast<std::streamsize>(bytes.getSize()));
    return file.string();
}

std::vector<std::string> FactoryPresetNames()
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(kFactoryBank, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The default preset reaches the engine when it is bound at start-up.
TEST(MorvFactoryBankTest, FreshInstancePlaysTheInitSoundInTune)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    // Nothing set: the plug-in starts on its default preset.
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0.1);
    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 1.1);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kFactoryRate;
    settings.seconds = 1.2;
    const juce::AudioBuffer<float> audio = host.Render(midi, settings);
    // The oscillators' analogue drift keeps a cent or so off the ideal.
    EXPECT_NEAR(FactoryPitch(audio, 0.3, 1.0), 440.0, 1.0);
    EXPECT_GT(
        audio.getMagnitude(0, static_cast<int>(0.3 * kFactoryRate), static_cast<int>(0.7 * kFactoryRate)),
        0.05f);

    // What it holds is the Init preset of the bank.
    const std::map<std::string, float> init = ArchiveValues((kFactoryBank / "Init").string());
    const std::map<std::string, float> held =
        ArchiveValues(StateArchive(host.SaveState(), fs::path(home.Path()) / "state"));
    ASSERT_FALSE(init.empty());
    for (const auto& [name, value] : init)
    {
        if (held.count(name) != 0)
        {
            EXPECT_NEAR(held.at(name), value, 1e-5) << name;
        }
    }
}

TEST(MorvFactoryBankTest, InitPlaysA4At440Hz)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, "Init"));
    const juce::AudioBuffer<float> audio = RenderNotes(host, {69}, 1.0);
    // The oscillators' analogue drift keeps a cent or so off the ideal.
    EXPECT_NEAR(FactoryPitch(audio, 0.2, 0.8), 440.0, 1.0);
    EXPECT_GT(
        audio.getMagnitude(0, static_cast<int>(0.2 * kFactoryRate), static_cast<int>(0.8 * kFactoryRate)),
        0.05f);
}

// Every preset of the bank, loaded by name as a host does, plays a held note
// and a chord at sane levels and holds exactly the values of its file.
TEST(MorvFactoryBankTest, EveryFactoryPresetLoadsAndPlays)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<std::string> names = FactoryPresetNames();
    ASSERT_GE(names.size(), 25u);
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string file = Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, name);
        host.LoadPresetFile(file);

        const std::map<std::string, float> stored = ArchiveValues(file);
        const std::map<std::string, float> held =
            ArchiveValues(StateArchive(host.SaveState(), fs::path(home.Path()) / "state"));
        ASSERT_FALSE(stored.empty());
        int compared = 0;
        for (const auto& [parameter, value] : stored)
        {
            const auto found = held.find(parameter);
            if (found == held.end())
                continue;
            ++compared;
            EXPECT_NEAR(found->second, value, 1e-5) << parameter;
        }
        // Nearly every stored value is a parameter the plug-in keeps.
        EXPECT_GT(compared, static_cast<int>(stored.size() * 9 / 10));

        const FactoryLevels note = Measure(RenderNotes(host, {57}, 0.5));
        EXPECT_TRUE(note.finite);
        EXPECT_GT(note.rms, 1e-3);
        EXPECT_LE(note.peak, 1.0f);
        const FactoryLevels chord = Measure(RenderNotes(host, {48, 60, 64, 67, 71}, 0.5));
        EXPECT_TRUE(chord.finite);
        EXPECT_GT(chord.rms, 1e-3);
        EXPECT_LE(chord.peak, 1.4125f); // +3 dBFS
    }
}

// A broken, cut or too new preset file is refused by the plug-in, which
// keeps the sound it had.
TEST(MorvFactoryBankTest, BadPresetFilesLeaveTheSoundAsItWas)
{
    Brenvik::Morv::testing::TestHome home;
    const fs::path folder = home.Path();
    std::ifstream source(kFactoryBank / "Warm Pad", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)), {});
    const std::string header = "22 serialization::archive 10 0 7 ";
    ASSERT_EQ(text.rfind(header, 0), 0u);
    const std::map<std::string, std::string> bad = {
        {"Broken", "not a preset at all\n"},
        {"Truncated", text.substr(0, text.size() / 2)},
        {"Newer", "22 serialization::archive 10 0 10 " + text.substr(header.size())},
    };

    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    host.LoadPresetFile((kFactoryBank / "Warm Pad").string());
    const std::map<std::string, float> before =
        ArchiveValues(StateArchive(host.SaveState(), folder / "before"));
    for (const auto& [name, content] : bad)
    {
        SCOPED_TRACE(name);
        std::ofstream(folder / name, std::ios::binary) << content;
        try
        {
            host.LoadPresetFile((folder / name).string());
        }
        catch (const std::exception&)
        {
            // Refusing by an error is as good as ignoring it.
        }
        EXPECT_EQ(ArchiveValues(StateArchive(host.SaveState(), folder / "after")), before);
    }
}

} // namespace
