// The factory bank shipped in the built bundle, played through the project's
// VST 3 test host.
#include <algorithm>
#include <cctype>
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

// What a listener hears of a render: level, offset and sub-audio share, the
// stereo width while the chord is held, the tail after its release, and the
// share of energy above 5 kHz.
struct FactorySound
{
    float peak = 0.0f;
    double dc = 0.0;
    double lowShare = 0.0;
    double midRms = 0.0;
    double sideRms = 0.0;
    double tailRms = 0.0;
    double brightShare = 0.0;
};

// A second-order Butterworth section, low- or high-pass.
class FactoryBiquad
{
public:
    FactoryBiquad(double cutoff, double rate, bool highPass)
    {
        const double w = 2.0 * M_PI * cutoff / rate;
        const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
        b0 = b2 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
        this->b1 = b1 / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

constexpr double kChordStart = 0.05;
constexpr double kChordRelease = 1.05;
constexpr double kChordSeconds = 2.5;
// A second after the release: dry releases are over, tails are not.
constexpr double kTailFrom = kChordRelease + 0.6;
constexpr double kTailTo = kChordRelease + 1.0;

juce::AudioBuffer<float> RenderChord(Brenvik::vst3host::Vst3Host& host)
{
    juce::MidiMessageSequence midi;
    for (int note : {48, 55, 60, 64})
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), kChordStart);
        midi.addEvent(juce::MidiMessage::noteOff(1, note), kChordRelease);
    }
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kFactoryRate;
    settings.seconds = kChordSeconds;
    return host.Render(midi, settings);
}

FactorySound Listen(const juce::AudioBuffer<float>& audio)
{
    FactorySound sound;
    const int length = audio.getNumSamples();
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getReadPointer(audio.getNumChannels() > 1 ? 1 : 0);
    FactoryBiquad low1(20.0, kFactoryRate, false);
    FactoryBiquad low2(20.0, kFactoryRate, false);
    FactoryBiquad high1(5000.0, kFactoryRate, true);
    FactoryBiquad high2(5000.0, kFactoryRate, true);
    const auto at = [](double seconds) { return static_cast<int>(seconds * kFactoryRate); };
    double sum = 0.0, energy = 0.0, lowEnergy = 0.0, heldMid = 0.0, heldSide = 0.0, bright = 0.0, tail = 0.0;
    for (int k = 0; k < length; ++k)
    {
        const double mid = 0.5 * (left[k] + right[k]);
        const double side = 0.5 * (left[k] - right[k]);
        sound.peak = std::max({sound.peak, std::abs(left[k]), std::abs(right[k])});
        sum += mid;
        energy += mid * mid + side * side;
        const double low = low2(low1(mid));
        lowEnergy += low * low;
        const double high = high2(high1(mid));
        if (k >= at(kChordStart + 0.1) && k < at(kChordRelease))
        {
            heldMid += mid * mid;
            heldSide += side * side;
            bright += high * high;
        }
        if (k >= at(kTailFrom) && k < at(kTailTo))
            tail += mid * mid + side * side;
    }
    const double held = at(kChordRelease) - at(kChordStart + 0.1);
    sound.dc = sum / length;
    sound.lowShare = energy > 0.0 ? lowEnergy / energy : 0.0;
    sound.midRms = std::sqrt(heldMid / held);
    sound.sideRms = std::sqrt(heldSide / held);
    sound.brightShare = heldMid > 0.0 ? bright / heldMid : 0.0;
    sound.tailRms = std::sqrt(tail / (at(kTailTo) - at(kTailFrom)));
    return sound;
}

double Decibels(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-9));
}

// The effects a preset's values switch on, by slot type.
struct DeclaredEffects
{
    bool wide = false; // a reverb, or a chorus in stereo
    bool tail = false; // a reverb or a delay
    bool crusher = false;
    bool randomOrder = false; // an arpeggio in random order
};

DeclaredEffects EffectsOf(const std::map<std::string, float>& values)
{
    const auto value = [&](const std::string& name)
    {
        const auto found = values.find(name);
        return found != values.end() ? found->second : 0.0f;
    };
    DeclaredEffects effects;
    // "ArpSeq_ArpModeInternal" has six steps, the last one random.
    effects.randomOrder = value("ArpSeq_On") >= 0.5f && value("ArpSeq_ArpModeInternal") >= 0.9f;
    if (value("FX_Enable") < 0.5f)
        return effects;
    for (const std::string slot : {"FX1_", "FX2_", "FX3_"})
    {
        if (value(slot + "Bypass") >= 0.5f || value(slot + "Dry_Wet") <= 0.0f)
            continue;
        // "ModuleType" has ten steps: 1 reverb, 2 delay, 3 chorus, 8 bit crusher.
        const long type = std::lround(value(slot + "ModuleType") * 9.0f);
        effects.wide = effects.wide || type == 1 || (type == 3 && value(slot + "Chorus_StereoMode") >= 0.5f);
        effects.tail = effects.tail || type == 1 || type == 2;
        effects.crusher = effects.crusher || type == 8;
    }
    return effects;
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

// Every preset, loaded by name as a host does, sounds as it declares, within
// a level a mix keeps, and reopens from a saved song as it played.
class MorvFactorySoundTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(MorvFactorySoundTest, PlaysItsEffectsAndRestoresAlike)
{
    Brenvik::Morv::testing::TestHome home;
    const std::string file = Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, GetParam());
    const DeclaredEffects effects = EffectsOf(ArchiveValues(file));

    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    host.LoadPresetFile(file);
    const FactorySound played = Listen(RenderChord(host));
    const std::vector<uint8_t> song = host.SaveState();
    const FactorySound again = Listen(RenderChord(host));

    // A chord of four at velocity 100 leaves a decibel of headroom, with no
    // offset and next to nothing below hearing.
    EXPECT_LE(played.peak, 0.8913f) << Decibels(played.peak) << " dBFS";
    EXPECT_LT(std::abs(played.dc), 0.005);
    EXPECT_LT(played.lowShare, 0.01);
    EXPECT_GT(played.midRms, 1e-3);
    if (effects.wide)
    {
        EXPECT_GT(played.sideRms, 0.05 * played.midRms) << "no side signal";
    }

    if (effects.tail || effects.crusher)
    {
        host.SetParameter("Effects On", 0.0f);
        const FactorySound dry = Listen(RenderChord(host));
        if (effects.tail)
        {
            // Twice the tail, or twice the tail against the held chord: a long
            // release leaves a dry tail whose level the drift moves by a tenth
            // from render to render, and the effects' share of the chord
            // with it. Without the effects running both stay near one.
            const double absolute = played.tailRms / (dry.tailRms + 1e-4);
            const double relative = (played.tailRms / played.midRms) / (dry.tailRms / dry.midRms + 1e-4);
            EXPECT_TRUE(absolute > 2.0 || relative > 2.0) << "no tail: " << absolute << ", " << relative;
        }
        if (effects.crusher)
        {
            EXPECT_GT(played.brightShare, 1.5 * dry.brightShare) << "not brighter";
        }
    }

    // The saved song in a new instance plays as the first instance plays
    // from one render to the next: its analogue drift keeps renders apart by
    // a margin of its own, the restored one stays within that margin and a
    // decibel more (three for an arpeggio in random order, whose notes differ
    // from render to render: its tail alone spreads over five decibels from
    // one render to the next, so the restored levels are the power mean of
    // two renders).
    const double slack = effects.randomOrder ? 3.0 : 1.0;
    Brenvik::vst3host::Vst3Host reopened(kFactoryBundle);
    reopened.LoadState(song);
    FactorySound restored = Listen(RenderChord(reopened));
    if (effects.randomOrder)
    {
        const FactorySound second = Listen(RenderChord(reopened));
        for (double FactorySound::*measure :
             {&FactorySound::midRms, &FactorySound::sideRms, &FactorySound::tailRms})
            restored.*measure =
                std::sqrt(0.5 * (restored.*measure * restored.*measure + second.*measure * second.*measure));
    }
    const auto within = [](double restoredValue, double first, double second, double slack)
    {
        const double low = Decibels(std::min(first, second)) - slack;
        const double high = Decibels(std::max(first, second)) + slack;
        const double value = Decibels(restoredValue);
        return value >= low && value <= high;
    };
    EXPECT_TRUE(within(restored.midRms, played.midRms, again.midRms, slack))
        << Decibels(restored.midRms / played.midRms) << " dB";
    if (effects.wide)
    {
        EXPECT_TRUE(within(restored.sideRms, played.sideRms, again.sideRms, slack + 0.5))
            << Decibels(restored.sideRms / played.sideRms) << " dB";
    }
    if (effects.tail)
    {
        EXPECT_TRUE(within(restored.tailRms, played.tailRms, again.tailRms, slack + 0.5))
            << Decibels(restored.tailRms / played.tailRms) << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(Bank, MorvFactorySoundTest, ::testing::ValuesIn(FactoryPresetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name;
                             for (const char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A host shows a fresh instance's values as the defaults it reads, and they
// are what plays: the Init preset's.
TEST(MorvFactoryBankTest, FreshInstanceReportsItsSoundAsTheDefaults)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    std::vector<std::string> differing;
    for (const Brenvik::vst3host::ParameterInfo& parameter : host.Parameters())
    {
        if (std::abs(parameter.value - parameter.defaultValue) > 1e-6f)
            differing.push_back(parameter.name + " " + std::to_string(parameter.value) + " against default " +
                                std::to_string(parameter.defaultValue));
    }
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

} // namespace
