// The factory bank shipped in the built bundle, played through the project's
// VST 3 test host.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "HostStateArchive.h"
#include "HostThreadCheck.h"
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

// Notes struck together and released a tenth of a second before the end,
// from silence: the engine keeps its voices and effect tails when the host
// prepares it again at the same rate, and resets at a new rate (one it runs
// at).
juce::AudioBuffer<float> RenderNotes(Brenvik::vst3host::Vst3Host& host, const std::vector<int>& notes,
                                     double seconds, int velocity = 100, double tempo = 120.0)
{
    Brenvik::vst3host::RenderSettings reset;
    reset.sampleRate = kFactoryRate * 2.0;
    reset.seconds = 0.01;
    host.Render(juce::MidiMessageSequence(), reset);
    juce::MidiMessageSequence midi;
    for (int note : notes)
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), 0.0);
        midi.addEvent(juce::MidiMessage::noteOff(1, note), seconds - 0.1);
    }
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kFactoryRate;
    settings.seconds = seconds;
    settings.tempo = tempo;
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

// The values of a preset archive, read by the product's own codec, and its
// type when asked.
std::map<std::string, float> ArchiveValues(const std::string& path, std::string* type = nullptr)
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
        if (!std::getline(fields, name, '\t'))
            continue;
        if (name == "@Type")
        {
            if (type != nullptr)
                std::getline(fields, *type);
        }
        else if (fields >> value)
        {
            values[name] = value;
        }
    }
    return values;
}

// The plug-in's own record inside a host state, written to a file.
std::string StateArchive(const std::vector<uint8_t>& state, const fs::path& file)
{
    const std::string archive = Brenvik::Morv::testing::ComponentArchive(state);
    if (archive.empty())
        return {};
    std::ofstream(file, std::ios::binary).write(archive.data(), static_cast<std::streamsize>(archive.size()));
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

// A second-order section: Butterworth low- or high-pass, or given
// coefficients (a0 = 1).
class FactoryBiquad
{
public:
    FactoryBiquad(double b0, double b1, double b2, double a1, double a2)
        : b0(b0), b1(b1), b2(b2), a1(a1), a2(a2)
    {
    }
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

float ValueOf(const std::map<std::string, float>& values, const std::string& name, float fallback = 0.0f)
{
    const auto found = values.find(name);
    return found != values.end() ? found->second : fallback;
}

DeclaredEffects EffectsOf(const std::map<std::string, float>& values)
{
    const auto value = [&](const std::string& name) { return ValueOf(values, name); };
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

// The loudest 400 ms of a render in LUFS: the K-weighting of BS.1770 over
// both channels, ungated, a window every 100 ms.
double MomentaryLoudness(const juce::AudioBuffer<float>& audio)
{
    const int length = audio.getNumSamples();
    std::vector<double> power(static_cast<size_t>(length), 0.0);
    for (int channel = 0; channel < std::min(audio.getNumChannels(), 2); ++channel)
    {
        // The standard's two stages at 48 kHz.
        FactoryBiquad shelf(1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                            0.73248077421585);
        FactoryBiquad highPass(1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
        const float* samples = audio.getReadPointer(channel);
        for (int k = 0; k < length; ++k)
        {
            const double weighted = highPass(shelf(samples[k]));
            power[static_cast<size_t>(k)] += weighted * weighted;
        }
    }
    const int window = static_cast<int>(0.4 * kFactoryRate);
    const int hop = static_cast<int>(0.1 * kFactoryRate);
    double loudest = 0.0;
    for (int start = 0; start + window <= length; start += hop)
        loudest = std::max(
            loudest, std::accumulate(power.begin() + start, power.begin() + start + window, 0.0) / window);
    return -0.691 + 10.0 * std::log10(std::max(loudest, 1e-12));
}

double NoteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The mid signal of a render from one time to another, high-passed above
// highPass Hz when that is not 0.
std::vector<double> MidSignal(const juce::AudioBuffer<float>& audio, double from, double to,
                              double highPass = 0.0)
{
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getReadPointer(audio.getNumChannels() > 1 ? 1 : 0);
    FactoryBiquad first(std::max(highPass, 1.0), kFactoryRate, true);
    FactoryBiquad second(std::max(highPass, 1.0), kFactoryRate, true);
    std::vector<double> mid;
    for (int k = static_cast<int>(from * kFactoryRate),
             end = std::min(static_cast<int>(to * kFactoryRate), audio.getNumSamples());
         k < end; ++k)
    {
        const double sample = 0.5 * (left[k] + right[k]);
        mid.push_back(highPass > 0.0 ? second(first(sample)) : sample);
    }
    return mid;
}

// The level of a note's fundamental in the mid signal between two times:
// Hann-windowed, the strongest of three tunings ten cents apart, as the
// voices drift and spread a little.
double FundamentalLevel(const juce::AudioBuffer<float>& audio, int note, double from, double to)
{
    std::vector<double> mid = MidSignal(audio, from, to);
    const double count = static_cast<double>(mid.size());
    for (size_t k = 0; k < mid.size(); ++k)
        mid[k] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(k) / count);
    double strongest = 0.0;
    for (const double cents : {-10.0, 0.0, 10.0})
    {
        const double w = 2.0 * M_PI * NoteFrequency(note) * std::pow(2.0, cents / 1200.0) / kFactoryRate;
        const double c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (const double sample : mid)
        {
            const double s = sample + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        strongest = std::max(strongest, std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / count);
    }
    return strongest;
}

// The level of a signal in dB, in windows every hop seconds.
std::vector<double> LevelSteps(const std::vector<double>& signal, double window, double hop)
{
    const auto length = static_cast<size_t>(window * kFactoryRate);
    const auto step = static_cast<size_t>(hop * kFactoryRate);
    std::vector<double> levels;
    for (size_t start = 0; start + length <= signal.size(); start += step)
    {
        const double sum = std::inner_product(signal.begin() + static_cast<long>(start),
                                              signal.begin() + static_cast<long>(start + length),
                                              signal.begin() + static_cast<long>(start), 0.0);
        levels.push_back(Decibels(std::sqrt(sum / static_cast<double>(length))));
    }
    return levels;
}

// An in-place radix-2 FFT; the size is a power of two.
void FactoryFft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
            }
        }
    }
}

// The spectral centroid of a render's mid signal in Hz: the mean frequency
// of its amplitude spectrum, from Hann-windowed frames of 4096 samples half
// overlapping, their powers summed, so the loud part of a note weighs most.
double SpectralCentroid(const juce::AudioBuffer<float>& audio)
{
    constexpr size_t size = 4096;
    const std::vector<double> mid = MidSignal(audio, 0.0, audio.getNumSamples() / kFactoryRate);
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> frame(size);
    for (size_t start = 0; start + size <= mid.size(); start += size / 2)
    {
        for (size_t k = 0; k < size; ++k)
            frame[k] = mid[start + k] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(k) / size));
        FactoryFft(frame);
        for (size_t k = 1; k < size / 2; ++k)
            power[k] += std::norm(frame[k]);
    }
    double weighted = 0.0, total = 0.0;
    for (size_t k = 1; k < size / 2; ++k)
    {
        const double amplitude = std::sqrt(power[k]);
        weighted += amplitude * static_cast<double>(k) * kFactoryRate / size;
        total += amplitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

constexpr double kFluxFrame = 0.01;

// How much the sound changes, 10 ms step by step: the moves of its level
// (40 ms windows, longer than the beats of neighbouring notes) in octave
// bands from 125 Hz to 8 kHz, summed. A step of an arpeggio shows as a new
// note even where the level of the whole hardly moves.
std::vector<double> SpectralFlux(const juce::AudioBuffer<float>& audio, double from, double to)
{
    const std::vector<double> mid = MidSignal(audio, from, to);
    std::vector<double> flux;
    for (int band = 0; band < 7; ++band)
    {
        // A band-pass of an octave (Q 1.41) with 0 dB at its centre.
        const double w = 2.0 * M_PI * 125.0 * std::pow(2.0, band) / kFactoryRate;
        const double alpha = std::sin(w) / (2.0 * 1.41);
        const double a0 = 1.0 + alpha;
        FactoryBiquad filter(alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha) / a0);
        std::vector<double> signal(mid.size());
        std::transform(mid.begin(), mid.end(), signal.begin(), std::ref(filter));
        const std::vector<double> levels = LevelSteps(signal, 0.04, kFluxFrame);
        flux.resize(levels.size(), 0.0);
        for (size_t k = 1; k < levels.size(); ++k)
            flux[k] += std::abs(levels[k] - levels[k - 1]);
    }
    return flux;
}

// The arpeggiator's tempo-synced step lengths in whole notes, by the index
// of its sync rate.
constexpr double kArpSyncWholeNotes[] = {1.0,        1.0 / 2.0,  1.0 / 3.0,  1.0 / 4.0,
                                         1.0 / 6.0,  1.0 / 8.0,  1.0 / 12.0, 1.0 / 16.0,
                                         1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0};

// The arpeggiator's step in seconds at a tempo, from its tempo-synced rate.
double ArpStepSeconds(const std::map<std::string, float>& values, double tempo)
{
    const auto rate = std::min<size_t>(static_cast<size_t>(ValueOf(values, "ArpSeq_RateSynced") * 12.0f), 11);
    return kArpSyncWholeNotes[rate] * 4.0 * 60.0 / tempo;
}

// The period near expected (within a fifth of it either way) at which a
// flux repeats best, after the first 0.3 s, where every sound's own attack
// lies: the one whose multiples, up to 0.6 of what is left, sum its
// autocorrelation highest. An arpeggio's flux repeats with each step, or
// each few where steps differ, whatever else in the sound does not follow
// the song (a free chorus, a function timed in seconds, a hall's tail),
// which a match of the whole repeat curves at two tempos took for a change
// of rate.
double FluxPeriodNear(const std::vector<double>& flux, double expected)
{
    std::vector<double> values(
        flux.begin() + std::min<long>(static_cast<long>(0.3 / kFluxFrame), static_cast<long>(flux.size())),
        flux.end());
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / std::max<size_t>(values.size(), 1);
    for (double& value : values)
        value -= mean;
    const size_t longest = values.size() * 6 / 10;
    std::vector<double> repeats(longest + 2, 0.0);
    for (size_t lag = 0; lag < repeats.size(); ++lag)
    {
        double sum = 0.0;
        for (size_t k = 0; k + lag < values.size(); ++k)
            sum += values[k] * values[k + lag];
        repeats[lag] =
            sum / static_cast<double>(std::max<size_t>(values.size() - std::min(lag, values.size()), 1));
    }
    double best = expected, bestScore = -1e300;
    for (double period = 0.8 * expected; period <= 1.25 * expected; period += 0.0005)
    {
        double score = 0.0;
        for (double at = period / kFluxFrame; at <= static_cast<double>(longest); at += period / kFluxFrame)
        {
            const auto index = static_cast<size_t>(at);
            score +=
                repeats[index] + (at - static_cast<double>(index)) * (repeats[index + 1] - repeats[index]);
        }
        if (score > bestScore)
        {
            bestScore = score;
            best = period;
        }
    }
    return best;
}

// What a player hears of one preset of the bank.
struct BankRow
{
    std::string name;
    std::string type;
    double loudness = 0.0;             // LUFS, the chord of four at velocity 100
    double note = 0.0;                 // LUFS, C4 at velocity 127
    double velocity = 0.0;             // LU, C4 at velocity 127 against 32
    double brightening = 0.0;          // C4's spectral centroid at velocity 127 against 32
    double span = 0.0;                 // LU, C6 against C4, both at velocity 100
    double peak = 0.0;                 // dBFS, six notes at velocity 127
    bool soundsChords = true;          // polyphonic, no arpeggio: a chord sounds at once
    size_t invited = 1;                // notes of the chord the type invites (0: not counted)
    size_t sounding = 1;               // of them, those heard
    double tempoFollow = std::nan(""); // the step rate's 90 to 140 bpm ratio against the tempo's
};

// A single note lasts long enough for a slow attack to reach its level.
constexpr double kNoteSeconds = 2.0;

bool PlaysMelodies(const std::string& type)
{
    for (const char* melodic : {"Lead", "Keys", "Pad", "Strings", "Brass & Winds", "Organ"})
        if (type == melodic)
            return true;
    return false;
}

// Basses, effects and one-voice presets play one note at a time; leads and
// arpeggios a triad; chord instruments a chord of five.
size_t InvitedNotes(const std::string& type, const std::map<std::string, float>& values)
{
    // "Polyphony" steps from one voice at 0.
    if (type == "Bass" || type == "Sound Effects" || ValueOf(values, "Polyphony", 1.0f) < 0.05f)
        return 1;
    if (type == "Lead" || type == "Sequence")
        return 3;
    return 5;
}

// A close chord whose fundamentals are no low harmonic of one another, so
// each note can be heard apart: C3 E3 G3 B3 D4 F4.
const std::vector<int> kBankChord = {48, 52, 55, 59, 62, 65};

// Every preset of the bank, loaded by name as a host does, holds exactly the
// values of its file and plays as a player expects: a chord of four as loud
// as on the other presets of its kind, a note struck hard as loud as on any
// other preset, two thirds of the bank answering velocity in level or in
// brightness, no sound more than 10 dB quieter at C6 than at C4 (a melodic
// one no louder either), headroom on six notes struck hard, every note of
// the chord its type invites heard, and arpeggios at the song's tempo. Init
// is held to all of it but the chord's level. Each voice starts its
// oscillators at random phases and drifts a little in its own way, so levels
// and peaks move by a few decibels from one render to the next: the bank
// keeps that margin inside the limits.
//
// The bank takes minutes to play under the sanitizers: slices of it play
// side by side, each holding its presets to what each must do alone, and
// leave their rows in the folder MORV_FACTORY_ROWS names (ctest gives all
// the bank's entries the same one); the bank's comparison reads them and
// plays itself what no slice left there.

// Loads one preset and measures what a player hears of it, holding it to
// the values of its file.
void MeasureBankRow(Brenvik::vst3host::Vst3Host& host, const std::string& name, const fs::path& scratch,
                    BankRow& row)
{
    SCOPED_TRACE(name);
    row.name = name;
    const std::string file = Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, name);
    host.LoadPresetFile(file);

    const std::map<std::string, float> values = ArchiveValues(file, &row.type);
    const std::map<std::string, float> kept =
        ArchiveValues(StateArchive(host.SaveState(), scratch / "state"));
    ASSERT_FALSE(values.empty());
    int compared = 0;
    for (const auto& [parameter, value] : values)
    {
        const auto found = kept.find(parameter);
        if (found == kept.end())
            continue;
        ++compared;
        EXPECT_NEAR(found->second, value, 1e-5) << parameter;
    }
    // Nearly every stored value is a parameter the plug-in keeps.
    EXPECT_GT(compared, static_cast<int>(values.size() * 9 / 10));

    const juce::AudioBuffer<float> played = RenderNotes(host, {48, 55, 60, 64}, 1.0);
    EXPECT_TRUE(Measure(played).finite);
    row.loudness = MomentaryLoudness(played);
    // Long enough for sweeps and swells to reach their loudest.
    const FactoryLevels hard = Measure(RenderNotes(host, kBankChord, 1.3, 127));
    EXPECT_TRUE(hard.finite);
    row.peak = Decibels(hard.peak);
    // Single notes of two seconds, long enough for a pad's attack: C4
    // struck softly and hard, and C4 against C6.
    const juce::AudioBuffer<float> soft = RenderNotes(host, {60}, kNoteSeconds, 32);
    const juce::AudioBuffer<float> struck = RenderNotes(host, {60}, kNoteSeconds, 127);
    row.note = MomentaryLoudness(struck);
    row.velocity = row.note - MomentaryLoudness(soft);
    row.brightening = SpectralCentroid(struck) / std::max(SpectralCentroid(soft), 1.0);
    row.span = MomentaryLoudness(RenderNotes(host, {84}, kNoteSeconds)) -
               MomentaryLoudness(RenderNotes(host, {60}, kNoteSeconds));
    // The chord the type invites, held; an arpeggio's for as long as it
    // takes to play every note, and a triad at two tempos for its step
    // rate.
    // "Polyphony" steps from one voice at 0, two at 0.111.
    row.soundsChords = ValueOf(values, "ArpSeq_On") < 0.5f && ValueOf(values, "Polyphony", 1.0f) > 0.15f;
    row.invited = InvitedNotes(row.type, values);
    const std::vector<int> chord(kBankChord.begin(), kBankChord.begin() + static_cast<long>(row.invited));
    juce::AudioBuffer<float> held;
    if (ValueOf(values, "ArpSeq_On") >= 0.5f)
    {
        const std::vector<int> triad(kBankChord.begin(), kBankChord.begin() + 3);
        // Long enough for ten steps of eighths at 140 bpm: each render
        // plays with voices of its own, and fewer steps leave the period
        // a few percent apart from one render to the next.
        const juce::AudioBuffer<float> slow = RenderNotes(host, triad, 3.2, 100, 90.0);
        held = RenderNotes(host, triad, 2.6, 100, 140.0);
        row.tempoFollow = FluxPeriodNear(SpectralFlux(slow, 0.0, 3.1), ArpStepSeconds(values, 90.0)) /
                          FluxPeriodNear(SpectralFlux(held, 0.0, 2.5), ArpStepSeconds(values, 140.0)) /
                          (140.0 / 90.0);
        if (row.invited != 3)
            held = RenderNotes(host, chord, 1.8, 100, 140.0);
    }
    else if (row.invited > 1)
    {
        held = RenderNotes(host, chord, 1.0);
    }
    // An arpeggio in random order may leave a held note out of a render
    // this short: its notes are not counted.
    if (EffectsOf(values).randomOrder)
        row.invited = row.sounding = 0;
    else if (held.getNumSamples() > 0)
    {
        std::vector<double> levels;
        for (int note : chord)
            levels.push_back(FundamentalLevel(held, note, 0.25, held.getNumSamples() / kFactoryRate - 0.1));
        const double strongest = *std::max_element(levels.begin(), levels.end());
        row.sounding = static_cast<size_t>(std::count_if(
            levels.begin(), levels.end(), [&](double level) { return level > 0.03 * strongest; }));
    }
}

// What each preset must do whatever the rest of the bank does.
void CheckBankRow(const BankRow& row)
{
    SCOPED_TRACE(row.name);
    EXPECT_LE(row.peak, -0.3) << "dBFS";
    EXPECT_GE(row.span, -10.0) << "C6 against C4";
    if (PlaysMelodies(row.type))
    {
        EXPECT_LE(row.span, 10.0) << "C6 against C4";
    }
    EXPECT_EQ(row.sounding, row.invited) << "notes heard";
    if (!std::isnan(row.tempoFollow))
    {
        EXPECT_NEAR(row.tempoFollow, 1.0, 0.05) << "step rate against the tempo";
    }
}

// The folder the bank's entries share their rows in, empty outside ctest.
fs::path BankRowsFolder()
{
    const char* folder = std::getenv("MORV_FACTORY_ROWS");
    return folder != nullptr ? fs::path(folder) : fs::path();
}

fs::path BankRowFile(const fs::path& folder, const std::string& name)
{
    return folder / (name + ".row");
}

// A row as text: its type, then its figures in full precision.
void WriteBankRow(const fs::path& folder, const BankRow& row)
{
    char figures[512];
    std::snprintf(figures, sizeof figures, "%.17g %.17g %.17g %.17g %.17g %.17g %d %zu %zu %.17g",
                  row.loudness, row.note, row.velocity, row.brightening, row.span, row.peak,
                  row.soundsChords ? 1 : 0, row.invited, row.sounding, row.tempoFollow);
    std::ofstream(BankRowFile(folder, row.name)) << row.type << '\n' << figures << '\n';
}

bool ReadBankRow(const fs::path& folder, const std::string& name, BankRow& row)
{
    std::ifstream file(BankRowFile(folder, name));
    std::string line;
    row.name = name;
    if (!std::getline(file, row.type) || !std::getline(file, line))
        return false;
    std::istringstream fields(line);
    std::vector<double> figures;
    for (std::string field; fields >> field;)
        figures.push_back(std::strtod(field.c_str(), nullptr));
    if (figures.size() != 10)
        return false;
    row.loudness = figures[0];
    row.note = figures[1];
    row.velocity = figures[2];
    row.brightening = figures[3];
    row.span = figures[4];
    row.peak = figures[5];
    row.soundsChords = figures[6] != 0.0;
    row.invited = static_cast<size_t>(figures[7]);
    row.sounding = static_cast<size_t>(figures[8]);
    row.tempoFollow = figures[9];
    return true;
}

// The slice's presets of the bank's sorted names: an even share each.
std::vector<std::string> BankSlice(const std::vector<std::string>& names, int slice)
{
    const size_t count = names.size();
    const auto first = static_cast<long>(count * static_cast<size_t>(slice) / MORV_FACTORY_BANK_SLICES);
    const auto end = static_cast<long>(count * static_cast<size_t>(slice + 1) / MORV_FACTORY_BANK_SLICES);
    return {names.begin() + first, names.begin() + end};
}

class MorvFactoryBankSliceTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MorvFactoryBankSliceTest, EveryPresetLoadsAndPlaysAsItsKind)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<std::string> names = FactoryPresetNames();
    ASSERT_GE(names.size(), 25u);
    const fs::path folder = BankRowsFolder();
    const std::vector<std::string> slice = BankSlice(names, GetParam());
    std::error_code ignored;
    if (!folder.empty())
    {
        fs::create_directories(folder, ignored);
        // A row of an earlier run is never read as this one's.
        for (const std::string& name : slice)
            fs::remove(BankRowFile(folder, name), ignored);
    }
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    for (const std::string& name : slice)
    {
        BankRow row;
        ASSERT_NO_FATAL_FAILURE(MeasureBankRow(host, name, home.Path(), row));
        CheckBankRow(row);
        if (!folder.empty())
            WriteBankRow(folder, row);
    }
}

INSTANTIATE_TEST_SUITE_P(Bank, MorvFactoryBankSliceTest, ::testing::Range(0, MORV_FACTORY_BANK_SLICES));

// The bank's rows, each from a slice's file or played here.
std::vector<BankRow> BankRows(const std::vector<std::string>& names, const fs::path& scratch)
{
    const fs::path folder = BankRowsFolder();
    std::vector<BankRow> rows;
    std::unique_ptr<Brenvik::vst3host::Vst3Host> host;
    for (const std::string& name : names)
    {
        BankRow row;
        if (folder.empty() || !ReadBankRow(folder, name, row))
        {
            if (host == nullptr)
                host = std::make_unique<Brenvik::vst3host::Vst3Host>(kFactoryBundle);
            row = BankRow();
            MeasureBankRow(*host, name, scratch, row);
            if (::testing::Test::HasFatalFailure())
                return {};
            CheckBankRow(row);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(MorvFactoryBankTest, EveryFactoryPresetLoadsAndPlaysEvenly)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<std::string> names = FactoryPresetNames();
    ASSERT_GE(names.size(), 25u);
    const std::vector<BankRow> rows = BankRows(names, home.Path());
    ASSERT_FALSE(HasFatalFailure());

    // The template's values are the engine's defaults, which a host shows and
    // resets to: its chord's level is the engine's, not one the bank chooses.
    const auto chosen = [](const BankRow& row) { return row.type != "Template"; };
    // Four keys struck on a polyphonic preset sound four notes, on a mono one
    // or an arpeggio one at a time, whose level is matched with the notes of
    // the others: each kind's chords are matched among themselves.
    const auto medianOf = [&](bool chords)
    {
        std::vector<double> loudness;
        for (const BankRow& row : rows)
        {
            if (chosen(row) && row.soundsChords == chords)
                loudness.push_back(row.loudness);
        }
        if (loudness.empty())
            return std::nan("");
        std::nth_element(loudness.begin(), loudness.begin() + static_cast<long>(loudness.size() / 2),
                         loudness.end());
        return loudness[loudness.size() / 2];
    };
    const double chordMedian = medianOf(true);
    const double noteMedian = medianOf(false);
    std::printf("%-18s %-14s %-6s %7s %7s %7s %7s %7s %7s %6s %6s\n", "preset", "type", "plays", "chord",
                "note", "vel LU", "bright", "C6-C4", "peak", "notes", "tempo");
    for (const BankRow& row : rows)
        std::printf("%-18s %-14s %-6s %7.1f %7.1f %7.1f %7.2f %7.1f %7.1f %4zu/%zu %6.2f\n", row.name.c_str(),
                    row.type.c_str(), row.soundsChords ? "chords" : "single", row.loudness, row.note,
                    row.velocity, row.brightening, row.span, row.peak, row.sounding, row.invited,
                    row.tempoFollow);
    std::printf("chords of four: median %.1f LUFS where they sound at once, %.1f where one note at a time\n",
                chordMedian, noteMedian);

    const auto answersVelocity = [](const BankRow& row)
    { return std::abs(row.velocity) >= 3.0 || std::abs(row.brightening - 1.0) >= 0.15; };
    const auto [quietestNote, loudestNote] = std::minmax_element(
        rows.begin(), rows.end(), [](const BankRow& a, const BankRow& b) { return a.note < b.note; });
    std::printf("velocity answered by %zu of %zu; C4 at 127 from %.1f (%s) to %.1f LUFS (%s)\n",
                static_cast<size_t>(std::count_if(rows.begin(), rows.end(), answersVelocity)), rows.size(),
                quietestNote->note, quietestNote->name.c_str(), loudestNote->note, loudestNote->name.c_str());
    // Most of the bank answers how hard a key is struck, in level or in
    // brightness; a played note is as loud from one preset to the next
    // within what a mixer's fader corrects at a glance.
    EXPECT_GE(3 * std::count_if(rows.begin(), rows.end(), answersVelocity),
              2 * static_cast<long>(rows.size()))
        << "presets answering velocity";
    EXPECT_LE(loudestNote->note - quietestNote->note, 8.0)
        << "LU from " << quietestNote->name << " to " << loudestNote->name << ", C4 at velocity 127";
    for (const BankRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (chosen(row))
        {
            const double median = row.soundsChords ? chordMedian : noteMedian;
            EXPECT_NEAR(row.loudness, median, 3.0) << "LUFS against the median " << median;
        }
    }
}

// The wobble of a held note, the level above 400 Hz rising and falling as
// the filter opens and closes, is as deep on the later arpeggio steps as on
// the first: the function that deepens it restarts with every step,
// whichever voice the step plays on, and the one that wobbles follows it.
TEST(MorvFactoryBankTest, WobbleStepsWobblesOnEveryStep)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kFactoryBundle);
    const std::string file = Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, "Wobble Steps");
    const std::map<std::string, float> values = ArchiveValues(file);
    ASSERT_GE(ValueOf(values, "ArpSeq_MidiSync"), 0.5f);
    const double step = ArpStepSeconds(values, 120.0);
    host.LoadPresetFile(file);
    const juce::AudioBuffer<float> audio = RenderNotes(host, {48}, 8.5 * step + 0.1);
    std::vector<double> depths;
    for (int k = 0; k < 8; ++k)
    {
        // The middle of the step, away from its start and its end.
        const std::vector<double> levels =
            LevelSteps(MidSignal(audio, (k + 0.15) * step, (k + 0.85) * step, 400.0), 0.01, 0.005);
        const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
        depths.push_back(*loudest - *quietest);
    }
    std::printf("Wobble Steps: depth of each step %s dB\n", ::testing::PrintToString(depths).c_str());
    for (size_t k = 0; k < depths.size(); ++k)
    {
        EXPECT_GT(depths[k], 8.0) << "step " << k;
    }
}

// The share of a render's left channel between two times that lies off the
// harmonics of its fundamental, below 20 kHz: aliases, mostly, of partials
// above half the rate. Blackman-Harris frames of 16384 samples at 48 kHz
// (32768 at 96 kHz, the same 2.9 Hz bins), half overlapping; the
// fundamental is the strongest partial within a tenth of the note's.
double OffHarmonicDecibels(const juce::AudioBuffer<float>& audio, double rate, double noteHz, double from,
                           double to)
{
    const size_t size = rate > 50000.0 ? 32768 : 16384;
    const float* left = audio.getReadPointer(0);
    const auto first = static_cast<size_t>(from * rate);
    const auto last = std::min(static_cast<size_t>(to * rate), static_cast<size_t>(audio.getNumSamples()));
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> frame(size);
    for (size_t start = first; start + size <= last; start += size / 2)
    {
        for (size_t k = 0; k < size; ++k)
        {
            const double x = 2.0 * M_PI * static_cast<double>(k) / static_cast<double>(size - 1);
            const double window =
                0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
            frame[k] = left[start + k] * window;
        }
        FactoryFft(frame);
        for (size_t k = 0; k < size / 2; ++k)
            power[k] += std::norm(frame[k]);
    }
    const double binHz = rate / static_cast<double>(size);
    const auto near = static_cast<size_t>(0.9 * noteHz / binHz);
    const auto far = static_cast<size_t>(1.1 * noteHz / binHz);
    const size_t peak = static_cast<size_t>(
        std::max_element(power.begin() + static_cast<long>(near), power.begin() + static_cast<long>(far)) -
        power.begin());
    const double a = std::log(power[peak - 1]), b = std::log(power[peak]), c = std::log(power[peak + 1]);
    const double f0 = (static_cast<double>(peak) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
    double harmonic = 0.0, other = 0.0;
    for (size_t k = static_cast<size_t>(40.0 / binHz); k < static_cast<size_t>(20000.0 / binHz); ++k)
    {
        const double partial = static_cast<double>(k) * binHz / f0;
        const bool onHarmonic = std::abs(partial - std::round(partial)) * f0 <= 8.0 * binHz;
        (onHarmonic ? harmonic : other) += power[k];
    }
    return 10.0 * std::log10(other / harmonic);
}

// The synced lead at C7 through the test host, its effects off, at 48 and
// 96 kHz: the oscillators run at the same inner rate at both, and the one at
// 48 kHz aliases no more (its off-harmonic share within 6 dB). With its
// effects on the overdrive, which clips at the rate it is given, aliases at
// 48 kHz: that is the overdrive's own (it has no oversampling) and not
// measured here.
TEST(MorvFactoryBankTest, TheSyncedLeadsOscillatorsAliasNoMoreAt48kHzThanAt96kHz)
{
    Brenvik::Morv::testing::TestHome home;
    const double noteHz = 440.0 * std::pow(2.0, (96 - 69) / 12.0);
    std::map<double, double> off;
    for (const double rate : {48000.0, 96000.0})
    {
        Brenvik::vst3host::Vst3Host host(kFactoryBundle);
        host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kFactoryBundle, "Sync Scream"));
        host.SetParameter("Effects On", 0.0f);
        juce::MidiMessageSequence midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 96, static_cast<juce::uint8>(100)), 0.0);
        Brenvik::vst3host::RenderSettings settings;
        settings.sampleRate = rate;
        settings.seconds = 1.6;
        // Past the pitch envelope's sweep of the synced oscillator.
        off[rate] = OffHarmonicDecibels(host.Render(midi, settings), rate, noteHz, 0.5, 1.6);
    }
    std::printf("Sync Scream at C7, effects off: off-harmonic %.1f dB at 48 kHz, %.1f dB at 96 kHz\n",
                off[48000.0], off[96000.0]);
    EXPECT_LT(off[48000.0], off[96000.0] + 6.0);
    EXPECT_LT(off[48000.0], -50.0);
}

} // namespace
