// The built bundle in the project's VST 3 test host, which loads it through
// JUCE's own VST 3 hosting.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BundleCopy.h"
#include "HostCommandLine.h"
#include "HostStateArchive.h"
#include "HostThreadCheck.h"
#include "OtherInstance.h"
#include "RemoteScript.h"
#include "TestHome.h"
#include "Vst3Host.h"
#include "basictools/testing/WaitFor.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLTypes.h"
#include "engine/processor/WriteThroughs.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCType.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"

namespace
{

const std::string kBundle = MORV_BUNDLE;
constexpr double kRate = 48000.0;
// Steinberg::Vst::kParamValuesChanged; the SDK's headers stay the host's.
constexpr int32_t kParamValuesChangedFlag = 1 << 2;
// Steinberg::Vst::ParameterInfo::kIsHidden.
constexpr int32_t kHiddenFlag = 1 << 4;

std::string TitleOf(const std::string& name);
float StateValue(const std::vector<uint8_t>& state, const std::string& name);

// A playable sound set through the host by parameter name: one saw through
// an open filter at full sustain, centred bend and tuning, 0 dB.
const std::vector<std::pair<std::string, float>> kPlayablePatch = {
    {"VST3_PitchBend", 0.5f}, {"Master_Volume", 1.0f}, {"MasterTune", 0.5f},   {"Osc_Freq1", 0.5f},
    {"Osc_Detune2", 0.5f},    {"Osc_Saw1", 1.0f},      {"Osc_Level1", 1.0f},   {"Osc_Level2", 0.0f},
    {"Spread_Mode", 0.0f},    {"Filter_Freq", 1.0f},   {"Env1_Sustain", 1.0f}, {"Env2_Sustain", 1.0f},
};

void SetPatch(Brenvik::vst3host::Vst3Host& host)
{
    for (const auto& [name, value] : kPlayablePatch)
        host.SetParameter(TitleOf(name), value);
}

// The patch for a sound another instance must play alike: seed 0 draws the
// drift from the calendar second, so two instances made in different
// seconds drift apart; fixed seeds travel with the sound.
void SetComparablePatch(Brenvik::vst3host::Vst3Host& host)
{
    SetPatch(host);
    for (const char* seed : {"Osc_DispersionSeed1", "Osc_DispersionSeed2", "Osc_DispersionSeed3",
                             "Osc_DispersionSeed4", "Filter_DispersionSeed1", "Filter_DispersionSeed2"})
        host.SetParameter(TitleOf(seed), 0.37f);
}

// A4 held from start (0.1 s unless told) to 1.6 s.
juce::AudioBuffer<float> RenderA4(Brenvik::vst3host::Vst3Host& host, double start = 0.1)
{
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), start);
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

// The title a host shows for a parameter name: the display name the
// bundle's contents give it, else the name itself.
std::string TitleOf(const std::string& name)
{
    static const std::map<std::string, std::string> titles = []
    {
        std::map<std::string, std::string> found;
        Brenvik::XmlDocument document;
        std::string text;
        const Brenvik::XmlNode* root =
            Brenvik::LoadXmlRoot(kBundle + "/Contents/Resources/params/MorvEngineVst.xml", document, text);
        for (const Brenvik::XmlNode* param = root != nullptr ? root->first_node("param") : nullptr;
             param != nullptr; param = param->next_sibling("param"))
        {
            const Brenvik::XmlAttribute* title = param->first_attribute("display_name");
            if (title != nullptr)
                found.emplace(std::string(Brenvik::ValueOf(param->first_attribute("name"))),
                              std::string(Brenvik::ValueOf(title)));
        }
        return found;
    }();
    const auto title = titles.find(name);
    return title != titles.end() ? title->second : name;
}

// What the engine writes through from a master, the plug-in's copies of
// the targets follow, whether the host or the plug-in moved the master. The
// copies are hidden from hosts, but for the arpeggiator's hold, a value of
// the sound that the host lists and hears of as an edit.
TEST(MorvVst3HostTest, TheHostShowsWhatTheEngineWritesThrough)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    std::map<std::string, int32_t> flagsOf;
    for (const Brenvik::vst3host::ParameterInfo& info : host.Parameters())
        flagsOf[info.name] = info.flags;
    size_t pairs = 0;
    Brenvik::Processor::ForEachWriteThrough(
        [&](const std::string& master, const std::string& target,
            const Brenvik::Processor::ControlWriteThrough* control)
        {
            const bool listed = (flagsOf.at(TitleOf(target)) & kHiddenFlag) == 0;
            EXPECT_EQ(listed, target == "ArpSeq_Hold") << target;
            for (const float value : {1.0f, 0.0f})
            {
                host.SetParameter(TitleOf(master), value);
                const float expected = control != nullptr ? control->TargetValue(value) : value;
                EXPECT_NEAR(host.ControllerValue(TitleOf(target)), expected, 1e-6f)
                    << master << " -> " << target;
                if (listed)
                {
                    EXPECT_NEAR(host.GetParameter(TitleOf(target)), expected, 1e-6f)
                        << master << " -> " << target;
                }
            }
            ++pairs;
        });
    EXPECT_GE(pairs, 40u);
}

// A host's write of a slot's mix changes no other value the host lists:
// the slot's effect mixes follow inside the plug-in, the host is asked to
// reread nothing (a host that rereads takes back its own writes still on
// their way: "Effects On" fell back to Off), and the state keeps each value.
TEST(MorvVst3HostTest, AHostWriteOfASlotMixChangesNoOtherHostValue)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
    host.SetParameter("Effects On", 1.0f);
    host.SetParameter("FX 1 Mix", 0.3f);
    host.SetParameter("FX 2 Mix", 0.6f);
    const Brenvik::vst3host::HostCallCounts calls = host.HostCalls();
    EXPECT_EQ(calls.performEdits, 0);
    EXPECT_EQ(calls.restarts, std::vector<int32_t>{});

    for (const auto& [slot, mix] : {std::pair{1, 0.3f}, std::pair{2, 0.6f}})
    {
        const std::string prefix = "FX" + std::to_string(slot) + "_";
        for (const std::string_view module : Brenvik::Processor::kEffectSlotWriteThroughs[0].targets)
            EXPECT_NEAR(host.ControllerValue(TitleOf(prefix + std::string(module))), mix, 1e-6f) << module;
    }
    const std::vector<uint8_t> state = host.SaveState();
    EXPECT_FLOAT_EQ(StateValue(state, "FX_Enable"), 1.0f);
    EXPECT_NEAR(StateValue(state, "FX1_Dry_Wet"), 0.3f, 1e-6f);
    EXPECT_NEAR(StateValue(state, "FX2_Dry_Wet"), 0.6f, 1e-6f);
}

// The polyphony never falls below the unison count, whichever of the two
// the host moves, from the first move of a fresh instance on; the host hears
// the plug-in's own change, and after a render the engine holds it too.
TEST(MorvVst3HostTest, ThePolyphonyNeverFallsBelowTheUnisonCount)
{
    Brenvik::Morv::testing::TestHome home;
    // Steps: unison 1 to 8 voices over 7, polyphony 1 to 8, 12 and 16 over 9.
    struct Case
    {
        const char* what;
        float unison;
        float polyphony;
        const char* moved;
        float to;
        float unisonAfter;
        float polyphonyAfter;
    };
    const Case cases[] = {
        {"unison 6 over polyphony 4", 0.0f, 3.0f / 9.0f, "Unison Voices", 5.0f / 7.0f, 5.0f / 7.0f,
         5.0f / 9.0f},
        {"polyphony 3 under unison 6", 5.0f / 7.0f, 5.0f / 9.0f, "Voices", 2.0f / 9.0f, 2.0f / 7.0f,
         2.0f / 9.0f},
        {"unison 8 under polyphony 12", 0.0f, 8.0f / 9.0f, "Unison Voices", 1.0f, 1.0f, 8.0f / 9.0f},
        {"polyphony 16 over unison 8", 1.0f, 8.0f / 9.0f, "Voices", 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        host.SetParameter("Voices", c.polyphony);
        host.SetParameter("Unison Voices", c.unison);
        host.SetParameter(c.moved, c.to);
        EXPECT_NEAR(host.GetParameter("Unison Voices"), c.unisonAfter, 1e-5f) << c.what;
        EXPECT_NEAR(host.GetParameter("Voices"), c.polyphonyAfter, 1e-5f) << c.what;
        RenderA4(host);
        EXPECT_NEAR(host.GetParameter("Unison Voices"), c.unisonAfter, 1e-5f) << c.what << ", after a render";
        EXPECT_NEAR(host.GetParameter("Voices"), c.polyphonyAfter, 1e-5f) << c.what << ", after a render";
    }
}

TEST(MorvVst3HostTest, HostFindsTheInstrumentClassAndCreatesIt)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<Brenvik::vst3host::PluginClassInfo> classes =
        Brenvik::vst3host::Vst3Host::ListClasses(kBundle);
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

// The mean square level of each 20 ms window from 0.2 s on, where the
// note's attack is over.
std::vector<double> WindowLevels(const juce::AudioBuffer<float>& audio)
{
    const int window = static_cast<int>(0.02 * kRate);
    std::vector<double> levels;
    for (int start = static_cast<int>(0.2 * kRate); start + window <= audio.getNumSamples(); start += window)
    {
        double sum = 0.0;
        for (int k = start; k < start + window; ++k)
            sum += static_cast<double>(audio.getSample(0, k)) * audio.getSample(0, k);
        levels.push_back(sum / window);
    }
    return levels;
}

// The same pitch and level within what the analogue drift lets two
// instances differ: each instance starts its oscillators at phases of its
// own, so single windows beat apart by a few percent while the level over
// the whole note stays within one. A restore that misses values moves it by
// a quarter or more.
void ExpectSameSound(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    EXPECT_NEAR(Frequency(actual, 0.5, 1.5), Frequency(expected, 0.5, 1.5), 0.5);
    const std::vector<double> expectedLevels = WindowLevels(expected);
    const std::vector<double> actualLevels = WindowLevels(actual);
    ASSERT_EQ(actualLevels.size(), expectedLevels.size());
    double expectedSum = 0.0;
    double actualSum = 0.0;
    for (size_t k = 0; k < expectedLevels.size(); ++k)
    {
        EXPECT_NEAR(actualLevels[k], expectedLevels[k], 0.1 * expectedLevels[k] + 1e-7) << "window " << k;
        expectedSum += expectedLevels[k];
        actualSum += actualLevels[k];
    }
    EXPECT_NEAR(actualSum, expectedSum, 0.03 * expectedSum);
}

// The playable patch with two values edited, saved in an instance that then
// plays A4: the state and what it sounded like.
std::pair<std::vector<uint8_t>, juce::AudioBuffer<float>> SaveEditedPatch()
{
    Brenvik::vst3host::Vst3Host host(kBundle);
    SetComparablePatch(host);
    host.SetParameter(TitleOf("Filter_Freq"), 0.4f);
    host.SetParameter(TitleOf("Osc_Level1"), 0.7f);
    std::vector<uint8_t> state = host.SaveState();
    return {std::move(state), RenderA4(host)};
}

TEST(MorvVst3HostTest, StateRestoresWithoutTheHostEchoingEdits)
{
    Brenvik::Morv::testing::TestHome home;
    const auto [state, saved] = SaveEditedPatch();

    // A host that takes no performEdit back: the restored sound can only
    // come from the plug-in itself. Without its state the fresh instance is
    // silent (its master volume is at the lowest value).
    {
        Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
        host.LoadState(state);
        const Brenvik::vst3host::HostCallCounts calls = host.HostCalls();
        EXPECT_EQ(calls.performEdits, 0);
        // IComponent::setState and IEditController::setState each apply it;
        // the host's run loop then tells it once.
        EXPECT_EQ(calls.restarts, std::vector<int32_t>{kParamValuesChangedFlag});
        // Saved again at once, the state is the same record.
        EXPECT_EQ(host.SaveState(), state);

        ExpectSameSound(RenderA4(host), saved);
    }
}

// A host may hold its own locks inside its calls into the plug-in (Ardour
// 7.3 does around setState): nothing reaches its handler from inside one,
// whatever the call (every test of this program fails on such a call, this
// one makes each kind). What the host must hear of comes from its run loop
// once the call has returned: a restart after a state, a preset as the
// state or a user preset, so that it rereads the values.
TEST(MorvVst3HostTest, NothingReachesTheHostFromInsideItsOwnCalls)
{
    Brenvik::Morv::testing::TestHome home;
    const std::vector<uint8_t> state = SaveEditedPatch().first;
    Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
    host.SaveUserPreset("My Sounds", "Edited");
    struct Step
    {
        const char* what;
        std::function<void()> call;
        bool rereads;
    };
    const Step steps[] = {
        {"setState", [&] { host.LoadState(state); }, true},
        {"a factory preset as the state",
         [&] { host.LoadPresetFile(Brenvik::vst3host::Vst3Host::FindFactoryPreset(kBundle, "Init")); }, true},
        {"a user preset", [&] { host.LoadUserPreset("My Sounds", "Edited"); }, true},
        {"setParamNormalized", [&] { host.SetParameter(TitleOf("Filter_Freq"), 0.3f); }, false},
        // Its linked unison count follows as the plug-in's edit.
        {"setParamNormalized of a linked value", [&] { host.SetParameter("Voices", 0.0f); }, false},
        {"a program change", [&] { host.SetParameter("VST_ProgramChange_0", 0.1f); }, false},
        {"setActive, setupProcessing and process", [&] { RenderA4(host); }, false},
        {"getState", [&] { static_cast<void>(host.SaveState()); }, false},
    };
    for (const Step& step : steps)
    {
        const size_t restartsBefore = host.HostCalls().restarts.size();
        step.call();
        const Brenvik::vst3host::HostCallCounts calls = host.HostCalls();
        EXPECT_EQ(calls.insideHostCalls, std::vector<std::string>{}) << step.what;
        EXPECT_TRUE(calls.offUiThread.empty()) << step.what;
        if (step.rereads)
        {
            EXPECT_EQ(calls.restarts.size(), restartsBefore + 1) << step.what;
        }
    }
}

// A value of the plug-in's own record inside a saved state, as written.
float StateValue(const std::vector<uint8_t>& state, const std::string& name)
{
    // The archive's text: each name is followed by its value.
    const std::string text = Brenvik::Morv::testing::ComponentArchive(state);
    if (text.empty())
        return NAN;
    const size_t at = text.find(" " + name + " ");
    return at == std::string::npos ? NAN : std::strtof(text.c_str() + at + name.size() + 2, nullptr);
}

// The state with the values of names replaced in each of the plug-in's
// records, as another build could have written them.
std::vector<uint8_t> WithValues(const std::vector<uint8_t>& state, const std::vector<std::string>& names,
                                const std::string& value)
{
    const std::unique_ptr<juce::XmlElement> record =
        juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
    if (record == nullptr)
        return {};
    for (juce::XmlElement* chunk : record->getChildIterator())
    {
        juce::MemoryBlock bytes;
        if (!bytes.fromBase64Encoding(chunk->getAllSubText()))
            continue;
        std::string text(static_cast<const char*>(bytes.getData()), bytes.getSize());
        for (const std::string& name : names)
        {
            const size_t at = text.find(" " + name + " ");
            if (at == std::string::npos)
                continue;
            const size_t from = at + name.size() + 2;
            text.replace(from, text.find(' ', from) - from, value);
        }
        chunk->deleteAllTextElements();
        chunk->addTextElement(juce::MemoryBlock(text.data(), text.size()).toBase64Encoding());
    }
    juce::MemoryBlock binary;
    juce::AudioProcessor::copyXmlToBinary(*record, binary);
    const auto* begin = static_cast<const uint8_t*>(binary.getData());
    return std::vector<uint8_t>(begin, begin + binary.getSize());
}

// The engine derives its dispersion amounts and seeds from its condition:
// a state neither holds nor writes them, so an engine that has already run
// keeps what it derived, as a fresh one derives it again.
TEST(MorvVst3HostTest, StateRestoresIntoAnInstanceThatHasProcessed)
{
    Brenvik::Morv::testing::TestHome home;
    const auto [state, saved] = SaveEditedPatch();

    // Once audio has run, the restored values travel with the engine's
    // blocks instead of being set on an idle engine.
    Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 0.05;
    host.Render(juce::MidiMessageSequence(), settings);
    host.LoadState(state);
    EXPECT_EQ(host.HostCalls().performEdits, 0);
    ExpectSameSound(RenderA4(host), saved);
}

// Saves the state once the controller holds a value the engine reports.
std::vector<uint8_t> SaveStateOnceItHolds(Brenvik::vst3host::Vst3Host& host, const std::string& name,
                                          float value)
{
    // The reports reach the controller on its message thread's timer; only
    // a hang reaches the bound.
    std::vector<uint8_t> state;
    Brenvik::testing::WaitFor(
        [&]
        {
            state = host.SaveState();
            return std::abs(StateValue(state, name) - value) < 1e-5f;
        },
        Brenvik::testing::kHangBound);
    return state;
}

TEST(MorvVst3HostTest, RestoredConditionIsNotTakenForAnEditOfItsAmounts)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 0.05;
    constexpr float kConditionOne = 1.0f / 3.0f;
    const std::vector<std::string> kAmounts = {"PitchDispersionAmount",  "PWDispersionAmount",
                                               "CutoffDispersionAmount", "ResoDispersionAmount",
                                               "EnvDispersionAmount",    "ModDispersionAmount"};
    std::vector<uint8_t> conditionOne;
    std::vector<uint8_t> older;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetPatch(host);
        // Earlier builds saved the condition's amounts as 0 until the
        // engine had reported them.
        older = WithValues(host.SaveState(), kAmounts, "0");
        ASSERT_EQ(StateValue(older, "ModDispersionAmount"), 0.0f);
        host.SetParameter("Condition", kConditionOne);
        host.Render(juce::MidiMessageSequence(), settings);
        // The saved state holds the amounts the engine took from the condition.
        conditionOne = SaveStateOnceItHolds(host, "PitchDispersionAmount", 0.57325f);
        ASSERT_FLOAT_EQ(StateValue(conditionOne, "PitchDispersionAmount"), 0.57325f);
    }
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* record;
        float condition;
        float pitchAmount; // what the engine takes from the condition
    };
    for (const Case& c : {Case{"another condition", &conditionOne, kConditionOne, 0.57325f},
                          Case{"amounts of an earlier build", &older, 0.0f, 0.23675f}})
    {
        SCOPED_TRACE(c.what);
        // Restored into an instance that has run at condition 0, the
        // record's amounts must not reach the engine as an edit, which
        // would switch it to the user's own amounts.
        Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
        host.Render(juce::MidiMessageSequence(), settings);
        host.LoadState(*c.record);
        // A polyphony below the unison count comes back from the engine
        // raised to it, in the same block as any report of the restore.
        host.SetParameter(TitleOf("UnisonNb"), 1.0f);
        host.SetParameter(TitleOf("Polyphony"), 1.0f / 9.0f);
        host.Render(juce::MidiMessageSequence(), settings);
        const std::vector<uint8_t> again = SaveStateOnceItHolds(host, "Polyphony", 7.0f / 9.0f);
        ASSERT_NEAR(StateValue(again, "Polyphony"), 7.0f / 9.0f, 1e-5f);
        EXPECT_FLOAT_EQ(StateValue(again, "Condition"), c.condition);
        EXPECT_FLOAT_EQ(StateValue(again, "PitchDispersionAmount"), c.pitchAmount);
    }
}

// The user's own drift amounts (the custom condition) travel in the state:
// a fresh instance that restores it plays those amounts, as the one that
// saved it did, not the amounts of a preset condition.
TEST(MorvVst3HostTest, FreshInstancePlaysTheCustomDriftAmountsOfTheStateItRestores)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 0.05;
    const std::vector<std::pair<std::string, float>> kCustom = {
        {"PitchDispersionAmount", 0.95f}, {"PWDispersionAmount", 0.9f},   {"CutoffDispersionAmount", 0.85f},
        {"ResoDispersionAmount", 0.8f},   {"EnvDispersionAmount", 0.75f}, {"ModDispersionAmount", 0.7f}};
    std::vector<uint8_t> state;
    juce::AudioBuffer<float> saved;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetComparablePatch(host);
        host.SetParameter("Condition", 1.0f);
        for (const auto& [name, value] : kCustom)
            host.SetParameter(TitleOf(name), value);
        host.Render(juce::MidiMessageSequence(), settings);
        state = SaveStateOnceItHolds(host, "ModDispersionAmount", 0.7f);
        saved = RenderA4(host);
    }
    ASSERT_FLOAT_EQ(StateValue(state, "Condition"), 1.0f);
    for (const auto& [name, value] : kCustom)
        ASSERT_NEAR(StateValue(state, name), value, 1e-5f) << name;

    // With the same seeds the drift is the same in every instance: the amounts set the
    // note's pitch, and the condition's amounts play it audibly lower.
    double conditionPitch = 0.0;
    {
        Brenvik::vst3host::Vst3Host plain(kBundle);
        SetPatch(plain);
        conditionPitch = Frequency(RenderA4(plain), 0.5, 1.5);
    }
    const double savedPitch = Frequency(saved, 0.5, 1.5);
    ASSERT_GT(std::abs(savedPitch - conditionPitch), 1.0);

    for (const bool ranFirst : {false, true})
    {
        SCOPED_TRACE(ranFirst ? "an instance that has processed" : "a fresh instance");
        Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
        if (ranFirst)
            host.Render(juce::MidiMessageSequence(), settings);
        host.LoadState(state);
        const juce::AudioBuffer<float> restored = RenderA4(host);
        EXPECT_NEAR(Frequency(restored, 0.5, 1.5), savedPitch, 0.05);
        ExpectSameSound(restored, saved);
        // What the engine plays comes back to the controller: a polyphony
        // below the unison count is raised to it in the same block as any
        // report.
        host.SetParameter(TitleOf("UnisonNb"), 1.0f);
        host.SetParameter(TitleOf("Polyphony"), 1.0f / 9.0f);
        host.Render(juce::MidiMessageSequence(), settings);
        const std::vector<uint8_t> again = SaveStateOnceItHolds(host, "Polyphony", 7.0f / 9.0f);
        ASSERT_NEAR(StateValue(again, "Polyphony"), 7.0f / 9.0f, 1e-5f);
        EXPECT_FLOAT_EQ(StateValue(again, "Condition"), 1.0f);
        for (const auto& [name, value] : kCustom)
            EXPECT_NEAR(StateValue(again, name), value, 1e-5f) << name;
    }
}

TEST(MorvVst3HostTest, CommandLineRestoresWithoutEchoAndCountsTheCalls)
{
    Brenvik::Morv::testing::TestHome home;
    const std::string state = home.Path() + "/saved.state";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(
        Brenvik::vst3host::RunHost(
            {"--plugin", kBundle, "--set", TitleOf("Filter_Freq") + "=0.4", "--save-state", state}, out, err),
        Brenvik::vst3host::kExitOk)
        << err.str();
    ASSERT_EQ(
        Brenvik::vst3host::RunHost({"--plugin", kBundle, "--ignore-edits", "--load-state", state}, out, err),
        Brenvik::vst3host::kExitOk)
        << err.str();
    // No edit at all, and one values-changed restart for both setState
    // calls, from the host's loop once they have returned.
    EXPECT_EQ(out.str(), "host-calls\t0\t0\t0\t0\t4\n");
}

// What an independent host lists, in its order: the controls a musician
// automates among the first 512 and automatable, one mix per effect slot,
// the helpers and internal copies flagged hidden and not automatable after
// every listed parameter, choices as lists with their item names, each id
// once.
TEST(MorvVst3HostTest, TheListShowsWhatAMusicianAutomatesFirstAndHidesTheHelpers)
{
    Brenvik::Morv::testing::TestHome home;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(Brenvik::vst3host::RunHost({"--plugin", kBundle, "--list"}, out, err),
              Brenvik::vst3host::kExitOk)
        << err.str();
    struct Listed
    {
        size_t index;
        std::string text;
        int steps;
        std::string flags;
    };
    std::map<std::string, Listed> byName;
    std::set<long> ids;
    std::istringstream lines(out.str());
    size_t index = 0;
    size_t firstHidden = 0;
    size_t hidden = 0;
    size_t helpers = 0;
    size_t automatable = 0;
    size_t plain = 0;
    std::vector<std::string> listedMixes;
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.empty() || fields[0] != "parameter")
            continue;
        ASSERT_EQ(fields.size(), 9u) << line;
        EXPECT_TRUE(ids.insert(std::stol(fields[1])).second) << line;
        const std::string& flags = fields[8];
        const bool isHidden = flags.find("hidden") != std::string::npos;
        if (isHidden)
        {
            EXPECT_EQ(flags.find("automate"), std::string::npos) << line;
            firstHidden = hidden++ == 0 ? index : firstHidden;
        }
        else
        {
            EXPECT_EQ(hidden, 0u) << "listed after a hidden one: " << line;
            // What the host may automate comes first.
            if (flags.find("automate") != std::string::npos)
            {
                EXPECT_EQ(plain, 0u) << "automatable after one that is not: " << line;
                ++automatable;
            }
            else
            {
                ++plain;
            }
        }
        if (fields[2].rfind("MIDI CC helper ", 0) == 0)
        {
            ++helpers;
            EXPECT_TRUE(isHidden) << line;
        }
        if (!isHidden && fields[2].rfind("FX ", 0) == 0 && fields[2].size() > 4 &&
            fields[2].compare(fields[2].size() - 4, 4, " Mix") == 0)
            listedMixes.push_back(fields[2]);
        byName[fields[2]] = {index++, fields[5], std::stoi(fields[7]), flags};
    }
    EXPECT_EQ(ids.size(), index);
    EXPECT_EQ(static_cast<size_t>(*ids.rbegin()), index - 1);
    EXPECT_EQ(helpers, 2080u);
    EXPECT_GT(firstHidden, 2000u);
    EXPECT_EQ(listedMixes, (std::vector<std::string>{"FX 1 Mix", "FX 2 Mix", "FX 3 Mix"}));
    EXPECT_LE(automatable, 512u);
    EXPECT_GT(plain, 1000u);

    for (const char* name :
         {"Master Volume", "Macro 1", "Macro 2", "Macro 3", "Macro 4", "Effects On", "LFO Rate", "Glide",
          "FX 1 Mix", "Voices", "Unison Voices", "Master Tune", "Velocity to Cutoff", "Mod Wheel to Cutoff"})
    {
        const Listed& listed = byName.at(name);
        EXPECT_LT(listed.index, 512u) << name;
        EXPECT_NE(listed.flags.find("automate"), std::string::npos) << name;
    }
    // Choices: a list of named steps, shown by name.
    const struct
    {
        const char* name;
        int steps;
        const char* text;
    } choices[] = {{"Effects On", 1, "Off"}, {"FX 1 Type", 9, "None"}, {"Voices", 9, "16"}};
    for (const auto& choice : choices)
    {
        const Listed& listed = byName.at(choice.name);
        EXPECT_EQ(listed.steps, choice.steps) << choice.name;
        EXPECT_NE(listed.flags.find("list"), std::string::npos) << choice.name;
        EXPECT_EQ(listed.text, choice.text) << choice.name;
    }
    EXPECT_EQ(byName.at("Osc 1 Pitch").flags, "automate");
}

// The first sample at or after from whose magnitude exceeds a trace.
int Onset(const juce::AudioBuffer<float>& audio, int from)
{
    for (int k = from; k < audio.getNumSamples(); ++k)
        // Silence is exact zeros: a voice starts from rest, so its first
        // samples are small.
        if (audio.getSample(0, k) != 0.0f || audio.getSample(1, k) != 0.0f)
            return k;
    return -1;
}

TEST(MorvVst3HostTest, NoteOnsetMatchesTheReportedLatency)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    SetPatch(host);
    // Each note ends at once, so that the next render starts from silence.
    host.SetParameter(TitleOf("Env1_Release"), 0.0f);
    host.SetParameter(TitleOf("Env2_Release"), 0.0f);
    struct Rate
    {
        double rate;
        int engineBlock;
    };
    // The engine renders blocks of about 1 ms in whole groups of four.
    int onTime = 0;
    int cases = 0;
    for (const Rate& rate : {Rate{44100.0, 44}, Rate{48000.0, 48}, Rate{96000.0, 96}})
    {
        for (const int block : {16, 100, 441, 512, 1024})
        {
            for (const int preroll : {0, 17, rate.engineBlock, 3 * block + 5})
            {
                juce::MidiMessageSequence midi;
                const double noteOn = preroll / rate.rate;
                midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), noteOn);
                midi.addEvent(juce::MidiMessage::noteOff(1, 69), noteOn + 4 * rate.engineBlock / rate.rate);
                Brenvik::vst3host::RenderSettings settings;
                settings.sampleRate = rate.rate;
                settings.blockSize = block;
                settings.seconds = noteOn + 0.05;
                const juce::AudioBuffer<float> audio = host.Render(midi, settings);
                const int latency = host.LatencySamples();
                ASSERT_EQ(latency, rate.engineBlock) << rate.rate;
                // Silence before the note; the engine starts a note at the
                // start of the engine block it falls in, one sample in, and
                // the bridge delays that by the reported latency.
                const int grid = preroll / rate.engineBlock * rate.engineBlock;
                // A voice starts from rest at a drawn phase, so its first
                // sample can be too small for a float now and then: one
                // sample later is allowed for a case, never for most.
                const int onset = Onset(audio, 0);
                EXPECT_TRUE(onset == grid + latency + 1 || onset == grid + latency + 2)
                    << rate.rate << " Hz, blocks of " << block << ", note at " << preroll << ": onset "
                    << onset << ", expected " << grid + latency + 1;
                onTime += onset == grid + latency + 1 ? 1 : 0;
                ++cases;
                ASSERT_EQ(audio.getMagnitude(audio.getNumSamples() - block, block), 0.0f)
                    << "a note still sounds";
            }
        }
    }
    EXPECT_GT(onTime, cases * 3 / 4) << "the onsets are late";
}

// A host deactivates its plug-ins when its audio device or buffer size
// changes, and sends no note-off for a note it sent before: the instance
// starts silent again, its voices and effect tails ended, and plays what
// comes next. Every render of the test host deactivates and reactivates the
// plug-in first.
TEST(MorvVst3HostTest, ANoteHeldAcrossADeactivationIsSilentAfterwards)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle);
    SetPatch(host);
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, float>>{{"FX_Enable", 1.0f},
                                                    {"FX1_ModuleType", 1.0f / 9.0f},
                                                    {"FX1_Dry_Wet", 0.5f},
                                                    {"FX1_Dattorro_Decay", 0.54f},
                                                    {"FX1_Dattorro_E_Size", 0.11f}})
        host.SetParameter(TitleOf(name), value);
    juce::MidiMessageSequence held;
    held.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0.1);
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 2.0;
    const juce::AudioBuffer<float> control = host.Render(held, settings);
    EXPECT_GT(control.getRMSLevel(0, static_cast<int>(1.5 * kRate), static_cast<int>(0.5 * kRate)), 0.01f)
        << "a note held without a deactivation stopped sounding";

    settings.seconds = 1.0;
    host.Render(held, settings);
    const juce::AudioBuffer<float> after = host.Render({}, settings);
    EXPECT_LT(after.getMagnitude(0, after.getNumSamples()), 1e-6f)
        << "the note held across the deactivation sounds on";

    const juce::AudioBuffer<float> next = host.Render(held, settings);
    EXPECT_GT(next.getRMSLevel(0, static_cast<int>(0.5 * kRate), static_cast<int>(0.5 * kRate)), 0.01f)
        << "a note after the deactivation is silent";
}

// What an engine draws at a reset (its oscillators' start phases) moves on
// with every reset, so a reset where nothing sounded would change how the
// next notes play. A host deactivates its plug-ins to restart its engine or
// for a new buffer size with nothing played since: the instance then plays
// an arpeggio into a hall to the sample as a fresh one does.
TEST(MorvVst3HostTest, AnArpeggioAfterDeactivationsWithNothingPlayedIsAsInAFreshInstance)
{
    Brenvik::Morv::testing::TestHome home;
    juce::MidiMessageSequence chord;
    for (int note : {60, 64, 67})
    {
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0.05);
        chord.addEvent(juce::MidiMessage::noteOff(1, note), 1.5);
    }
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 2.0;
    const auto play = [&](int blockSizeChanges)
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetComparablePatch(host);
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, float>>{{"Osc_Saw2", 1.0f},
                                                        {"Osc_Level2", 1.0f},
                                                        {"Osc_Detune2", 0.53f},
                                                        {"ArpSeq_On", 1.0f},
                                                        {"ArpSeq_MidiSync", 1.0f},
                                                        {"ArpSeq_RateSynced", 0.5f},
                                                        {"FX_Enable", 1.0f},
                                                        {"FX1_ModuleType", 1.0f / 9.0f},
                                                        {"FX1_Dry_Wet", 0.4f}})
            host.SetParameter(TitleOf(name), value);
        // Without drift: some of it is drawn from the calendar second, and
        // the two instances may be made in different seconds.
        host.SetParameter(TitleOf("Condition"), 1.0f);
        for (const char* amount : {"PitchDispersionAmount", "PWDispersionAmount", "CutoffDispersionAmount",
                                   "ResoDispersionAmount", "EnvDispersionAmount", "ModDispersionAmount"})
            host.SetParameter(TitleOf(amount), 0.0f);
        // A render stopped before its first block only deactivates and
        // reactivates the plug-in, at the block size it asks for.
        const std::atomic<bool> stopped{true};
        for (int k = 0; k < blockSizeChanges; ++k)
        {
            Brenvik::vst3host::RenderSettings change = settings;
            change.blockSize = k % 2 == 0 ? 256 : 512;
            change.stop = &stopped;
            host.Render({}, change);
        }
        return host.Render(chord, settings);
    };
    const juce::AudioBuffer<float> fresh = play(0);
    ASSERT_GT(fresh.getRMSLevel(0, 0, fresh.getNumSamples()), 0.01f) << "the arpeggio is silent";
    const juce::AudioBuffer<float> cycled = play(3);
    ASSERT_EQ(cycled.getNumSamples(), fresh.getNumSamples());
    float difference = 0.0f;
    for (int channel = 0; channel < fresh.getNumChannels(); ++channel)
        for (int k = 0; k < fresh.getNumSamples(); ++k)
            difference =
                std::max(difference, std::abs(cycled.getSample(channel, k) - fresh.getSample(channel, k)));
    EXPECT_EQ(difference, 0.0f) << "the deactivations changed how the arpeggio plays";
}

// A host that trims a bounce or stops processing by the tail the plug-in
// reports keeps all a sound rings after its note-off (down by 90 dB from its
// peak), and the tail follows the sound, without claiming much more.
TEST(MorvVst3HostTest, TheReportedTailCoversWhatTheSoundRingsAfterItsNoteOff)
{
    struct Sound
    {
        const char* what;
        std::vector<std::pair<std::string, float>> values;
    };
    const std::vector<std::pair<std::string, float>> reverb = {
        {"FX_Enable", 1.0f}, {"FX1_ModuleType", 1.0f / 9.0f}, {"FX1_Dry_Wet", 0.5f}};
    const auto with = [](std::vector<std::pair<std::string, float>> values,
                         const std::vector<std::pair<std::string, float>>& more)
    {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    };
    const std::vector<Sound> sounds = {
        {"the default sound", {}},
        {"a longer release", {{"Env2_Release", 0.5f}}},
        {"a longer release into a reverb", with(reverb, {{"Env2_Release", 0.5f}})},
        {"a reverb that decays",
         with(reverb, {{"FX1_Dattorro_Decay", 0.54f}, {"FX1_Dattorro_E_Size", 0.11f}})},
        {"echoes",
         {{"FX_Enable", 1.0f},
          {"FX1_ModuleType", 2.0f / 9.0f},
          {"FX1_Dry_Wet", 0.5f},
          {"FX1_Delay_DelayTimeMs", 0.35f},
          {"FX1_Delay_Feedback", 0.4f}}},
    };
    constexpr double kNoteOff = 0.6;
    const double range = std::pow(10.0, -90.0 / 20.0);
    std::vector<double> tails;
    for (const Sound& sound : sounds)
    {
        Brenvik::Morv::testing::TestHome home;
        Brenvik::vst3host::Vst3Host host(kBundle);
        for (const auto& [name, value] : sound.values)
            host.SetParameter(TitleOf(name), value);
        const double tail = host.TailSeconds();
        ASSERT_TRUE(std::isfinite(tail)) << sound.what;
        juce::MidiMessageSequence midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0.1);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), kNoteOff);
        Brenvik::vst3host::RenderSettings settings;
        settings.sampleRate = kRate;
        settings.seconds = kNoteOff + tail + 1.0;
        const juce::AudioBuffer<float> audio = host.Render(midi, settings);
        const float peak = audio.getMagnitude(0, audio.getNumSamples());
        ASSERT_GT(peak, 0.01f) << sound.what;
        int last = static_cast<int>(kNoteOff * kRate);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int k = last; k < audio.getNumSamples(); ++k)
                if (std::fabs(audio.getSample(channel, k)) > peak * range)
                    last = std::max(last, k);
        const double ring = last / kRate - kNoteOff;
        EXPECT_GE(tail, ring) << sound.what << " rings longer than its reported tail";
        EXPECT_LE(tail, 3.0 * ring + 0.1)
            << sound.what << ": the tail claims far more than it rings, " << ring << " s";
        tails.push_back(tail);
    }
    EXPECT_GT(tails[1], tails[0] + 0.5) << "the tail does not follow the release";
    EXPECT_GT(tails[3], tails[0] + 0.5) << "the tail does not follow the reverb";
}

// A rate the engine does not run at is refused at set-up with the reason in
// the plug-in's log, and the host says so rather than writing silence.
TEST(MorvVst3HostTest, ARateTheEngineDoesNotRunAtIsRefusedNotPlayedSilent)
{
    Brenvik::Morv::testing::TestHome home;
    const struct
    {
        const char* rate;
        int code;
    } cases[] = {{"32000", Brenvik::vst3host::kExitFailed},
                 {"22050", Brenvik::vst3host::kExitFailed},
                 {"44100", Brenvik::vst3host::kExitOk}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const std::string wav = home.Path() + "/" + c.rate + ".wav";
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(Brenvik::vst3host::RunHost({"--plugin", kBundle, "--notes", "0:69:100:0.2", "--seconds",
                                              "0.3", "--rate", c.rate, "--render", wav},
                                             out, err),
                  c.code)
            << err.str();
        EXPECT_EQ(std::filesystem::exists(wav), c.code == Brenvik::vst3host::kExitOk);
        if (c.code != Brenvik::vst3host::kExitOk)
        {
            EXPECT_NE(err.str().find("the plug-in refuses to process at " + std::string(c.rate) + " Hz"),
                      std::string::npos)
                << err.str();
        }
    }
}

TEST(MorvVst3HostTest, StateSavedInOneInstanceRestoresInAnother)
{
    Brenvik::Morv::testing::TestHome home;
    const auto [state, saved] = SaveEditedPatch();
    ASSERT_FALSE(state.empty());

    Brenvik::vst3host::Vst3Host host(kBundle);
    host.LoadState(state);
    for (const auto& [name, value] : kPlayablePatch)
    {
        const float expected = name == "Filter_Freq" ? 0.4f : name == "Osc_Level1" ? 0.7f : value;
        EXPECT_NEAR(host.GetParameter(TitleOf(name)), expected, 1e-6f) << name;
    }
    const juce::AudioBuffer<float> restored = RenderA4(host);
    EXPECT_NEAR(Frequency(restored, 0.5, 1.5), Frequency(saved, 0.5, 1.5), 0.5);
}

// What a person does: saves the sound as a user preset, then opens the
// plug-in again and loads it; it plays the same.
TEST(MorvVst3HostTest, UserPresetSavedInOneInstanceLoadsInAnother)
{
    Brenvik::Morv::testing::TestHome home;
    const std::string expectedPath = home.Path() + "/share/Brenvik/preset/Morv V/User/My Sounds/Warm Saw";
    juce::AudioBuffer<float> saved;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetComparablePatch(host);
        host.SetParameter(TitleOf("Filter_Freq"), 0.4f);
        host.SetParameter(TitleOf("Osc_Level1"), 0.7f);
        // One voice: loading it changes the engine's voice count, which the
        // plug-in does through an engine change.
        host.SetParameter(TitleOf("Polyphony"), 0.0f);
        EXPECT_EQ(host.SaveUserPreset("My Sounds", "Warm Saw"), expectedPath);
        saved = RenderA4(host);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(expectedPath));

    Brenvik::vst3host::Vst3Host host(kBundle);
    EXPECT_EQ(host.LoadUserPreset("My Sounds", "Warm Saw"), expectedPath);
    for (const auto& [name, value] : kPlayablePatch)
    {
        const float expected = name == "Filter_Freq" ? 0.4f : name == "Osc_Level1" ? 0.7f : value;
        EXPECT_NEAR(host.GetParameter(TitleOf(name)), expected, 1e-6f) << name;
    }
    ExpectSameSound(RenderA4(host), saved);
}

// A user preset's values reach the engine with the load itself, complete
// when the host's call returns, not as one host edit each whose echoes came
// back while the next notes played: the host hears no edit and one
// values-changed restart, and a note at the very first sample after a load
// that changes the voice count plays the loaded sound.
TEST(MorvVst3HostTest, UserPresetLoadPlaysFromTheFirstSampleWithoutHostEdits)
{
    Brenvik::Morv::testing::TestHome home;
    juce::AudioBuffer<float> saved;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetComparablePatch(host);
        host.SetParameter(TitleOf("Filter_Freq"), 0.4f);
        host.SetParameter(TitleOf("Polyphony"), 0.0f);
        host.SaveUserPreset("My Sounds", "Mono Saw");
        saved = RenderA4(host, 0.0);
    }
    {
        Brenvik::vst3host::Vst3Host counting(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
        counting.LoadUserPreset("My Sounds", "Mono Saw");
        const Brenvik::vst3host::HostCallCounts calls = counting.HostCalls();
        EXPECT_EQ(calls.performEdits, 0);
        EXPECT_EQ(calls.restarts, (std::vector<int32_t>{kParamValuesChangedFlag}));
    }
    Brenvik::vst3host::Vst3Host host(kBundle);
    host.LoadUserPreset("My Sounds", "Mono Saw");
    EXPECT_NEAR(host.GetParameter(TitleOf("Filter_Freq")), 0.4f, 1e-6f);
    EXPECT_NEAR(host.GetParameter(TitleOf("Polyphony")), 0.0f, 1e-6f);
    ExpectSameSound(RenderA4(host, 0.0), saved);
}

// A user preset file that does not read (damaged, cut short, empty) is
// refused with the reason; the instance's state, what the host was told and
// the file stay as they were.
TEST(MorvVst3HostTest, UserPresetThatDoesNotReadLeavesTheSoundAndTheFile)
{
    Brenvik::Morv::testing::TestHome home;
    Brenvik::vst3host::Vst3Host host(kBundle, {}, Brenvik::vst3host::EditEcho::Ignore);
    host.SetParameter(TitleOf("Filter_Freq"), 0.4f);
    const std::string good = host.SaveUserPreset("My Sounds", "Good");
    const std::string archive = Brenvik::testing::ReadWhole(good);
    ASSERT_GT(archive.size(), 100u);
    host.SetParameter(TitleOf("Filter_Freq"), 0.6f);
    const std::vector<uint8_t> state = host.SaveState();
    const Brenvik::vst3host::HostCallCounts calls = host.HostCalls();

    const struct
    {
        const char* name;
        std::string bytes;
    } unreadable[] = {
        {"Damaged", "22 serialization::archive 10 0 0 no preset here"},
        {"Cut", archive.substr(0, archive.size() / 2)},
        {"Empty", ""},
    };
    const std::filesystem::path bank = std::filesystem::path(good).parent_path();
    for (const auto& file : unreadable)
    {
        const std::filesystem::path path = bank / file.name;
        std::ofstream(path, std::ios::binary) << file.bytes;
        std::string reason;
        try
        {
            host.LoadUserPreset("My Sounds", file.name);
        }
        catch (const std::exception& error)
        {
            reason = error.what();
        }
        EXPECT_NE(reason.find("Cannot read the user preset " + path.string()), std::string::npos)
            << file.name << ": " << reason;
        EXPECT_EQ(Brenvik::testing::ReadWhole(path.string()), file.bytes) << file.name;
        EXPECT_EQ(host.SaveState(), state) << file.name;
    }
    EXPECT_EQ(Brenvik::testing::ReadWhole(good), archive);
    EXPECT_EQ(host.HostCalls().restarts, calls.restarts);
    EXPECT_EQ(host.HostCalls().performEdits, calls.performEdits);
}

// The same through the command line a user runs; names that could not be
// one file name, or that the system reserves, are refused with the reason
// and write nothing.
TEST(MorvVst3HostTest, CommandLineSavesAndLoadsUserPresetsAndRefusesBadNames)
{
    Brenvik::Morv::testing::TestHome home;
    const std::string presets = home.Path() + "/share/Brenvik/preset";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(Brenvik::vst3host::RunHost({"--plugin", kBundle, "--set", TitleOf("Filter_Freq") + "=0.4",
                                          "--save-user-preset", "Live/Lead 1"},
                                         out, err),
              Brenvik::vst3host::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), "user-preset\t" + presets + "/Morv V/User/Live/Lead 1\n");
    const std::string state = home.Path() + "/loaded.state";
    ASSERT_EQ(
        Brenvik::vst3host::RunHost(
            {"--plugin", kBundle, "--load-user-preset", "Live/Lead 1", "--save-state", state}, out, err),
        Brenvik::vst3host::kExitOk)
        << err.str();
    Brenvik::vst3host::Vst3Host restored(kBundle);
    restored.LoadStateFile(state);
    EXPECT_NEAR(restored.GetParameter(TitleOf("Filter_Freq")), 0.4f, 1e-6f);

    const struct
    {
        const char* preset;
        const char* reason;
    } refused[] = {
        {"Bank/../../escape", "This preset name cannot start or end with a dot."},
        {"Bank/a\\b", "This preset name is not allowed."},
        {"Bank/tab\there", "This preset name is not allowed."},
        {"Bank/con", "This preset name cannot be used because it's reserved by the system."},
        {"FACTORY/Lead", "Reserved bank name: FACTORY is a reserved bank name"},
    };
    for (const auto& bad : refused)
    {
        std::ostringstream badOut;
        std::ostringstream badErr;
        EXPECT_EQ(Brenvik::vst3host::RunHost({"--plugin", kBundle, "--save-user-preset", bad.preset}, badOut,
                                             badErr),
                  Brenvik::vst3host::kExitFailed)
            << bad.preset;
        EXPECT_NE(badErr.str().find(bad.reason), std::string::npos) << badErr.str();
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
        files += entry.is_regular_file() && entry.path().string().find("/User/") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 1u) << "only Live/Lead 1";
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/share/Brenvik/escape"));
}

// A file of levels written so that a separate count of start tags once missed
// them (a quote in each name), and the parser then ran out of stack.
std::string DeeplyNestedXml(int levels)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>";
    for (int level = 0; level < levels; ++level)
        text += "<a\">";
    return text;
}

// Files that the plug-in reads when it loads and that do not read or are
// missing, from the user's folders or the bundle, leave it loaded and
// playing; the user's file is kept whole.
TEST(MorvVst3HostTest, UnreadableFilesLeaveThePluginLoadedAndPlaying)
{
    const struct
    {
        const char* what;
        std::string preferences;
        std::string resource = {};
        std::optional<std::string> content = std::nullopt; // none: the resource is removed
    } cases[] = {
        {"preferences nested past the bound (400 KB)", DeeplyNestedXml(100000)},
        {"a view file that does not parse", {}, "Morv V_gui.xml", "<rootnode><panel"},
        {"a view file nested past the bound", {}, "Morv V_gui.xml", DeeplyNestedXml(100000)},
        {"no view file", {}, "Morv V_gui.xml"},
        // The macros' mapping families are the product's own parameters.
        {"no mapping file", {}, "mapping.pref.xml"},
    };
    for (const auto& entry : cases)
    {
        Brenvik::Morv::testing::TestHome home;
        const std::string preferences = home.Path() + "/config/Brenvik/Morv V/tmp/plugin.pref.xml";
        if (!entry.preferences.empty())
        {
            std::filesystem::create_directories(std::filesystem::path(preferences).parent_path());
            std::ofstream(preferences, std::ios::binary) << entry.preferences;
        }
        Brenvik::Morv::testing::BundleCopy bundle(kBundle);
        if (!entry.resource.empty() && entry.content)
            bundle.WriteResource(entry.resource, *entry.content);
        else if (!entry.resource.empty())
            bundle.RemoveResource(entry.resource);

        Brenvik::vst3host::Vst3Host host(bundle.Path());
        SetPatch(host);
        const juce::AudioBuffer<float> audio = RenderA4(host);
        EXPECT_NEAR(Frequency(audio, 0.5, 1.5), 439.87, 0.5) << entry.what;
        EXPECT_GT(audio.getMagnitude(0, static_cast<int>(0.5 * kRate), static_cast<int>(kRate)), 0.05f)
            << entry.what;
        // Compared whole, not printed: it is 400 KB.
        if (!entry.preferences.empty())
        {
            EXPECT_TRUE(Brenvik::testing::ReadWhole(preferences + ".unreadable") == entry.preferences);
        }
    }
}

// A bundle without its engine, or whose mapping file does not read, is a
// broken installation: the host says the plug-in failed, where it would
// load an instrument that plays silence or whose macros do nothing.
TEST(MorvVst3HostTest, ABundleWithoutItsEngineOrWithABrokenMappingFileIsRefused)
{
    const struct
    {
        const char* what;
        const char* binary;
        const char* mapping;
        int code;
    } cases[] = {
        {"the whole bundle", nullptr, nullptr, Brenvik::vst3host::kExitOk},
        {"no engine", "libmorvProcessor.so", nullptr, Brenvik::vst3host::kExitFailed},
        {"a mapping file cut short", nullptr, "<rootnode><block name=\"Macro\" nbblock",
         Brenvik::vst3host::kExitFailed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Brenvik::Morv::testing::TestHome home;
        Brenvik::Morv::testing::BundleCopy bundle(kBundle);
        if (c.binary != nullptr)
            bundle.RemoveBinary(c.binary);
        if (c.mapping != nullptr)
            bundle.WriteResource("mapping.pref.xml", c.mapping);
        const std::string wav = home.Path() + "/a4.wav";
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(Brenvik::vst3host::RunHost({"--plugin", bundle.Path(), "--notes", "0:69:100:0.2",
                                              "--seconds", "0.3", "--render", wav},
                                             out, err),
                  c.code)
            << err.str();
        EXPECT_EQ(std::filesystem::exists(wav), c.code == Brenvik::vst3host::kExitOk);
        if (c.code != Brenvik::vst3host::kExitOk)
        {
            EXPECT_NE(err.str().find("no audio processor class"), std::string::npos) << err.str();
        }
    }
}

// The host's own program in a process of its own, its environment this
// one's with the named variables set (or, for a null value, removed), its
// output and error in one file; the exit status and what it printed. The
// superuser writes where a folder's mode says nobody may: as root it runs
// without that power, as a user's host does.
struct HostProgramRun
{
    int status = -1;
    std::string printed;
};

HostProgramRun RunHostProgram(std::vector<std::string> args,
                              const std::vector<std::pair<std::string, const char*>>& environment,
                              const std::string& outputFile)
{
    std::vector<std::string> command;
    if (geteuid() == 0)
        command = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
    command.push_back(MORV_VST3HOST);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(
            environment.begin(), environment.end(),
            [&](const auto& named) { return text.substr(0, named.first.size() + 1) == named.first + "="; });
        if (!replaced)
            variables.emplace_back(text);
    }
    for (const auto& [name, value] : environment)
        if (value != nullptr)
            variables.push_back(name + "=" + value);
    HostProgramRun run;
    const pid_t child = Brenvik::Morv::testing::SpawnWithOutput(command, variables, outputFile);
    if (int status = 0; child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.printed = Brenvik::testing::ReadWhole(outputFile);
    return run;
}

// The root mean square of the first channel of a 32-bit float WAV file from
// from seconds on, 0 when it holds no such samples.
double WavLevel(const std::string& path, double from)
{
    const std::string bytes = Brenvik::testing::ReadWhole(path);
    const size_t format = bytes.find("fmt ");
    const size_t data = bytes.find("data");
    if (format == std::string::npos || data == std::string::npos || format + 12 > bytes.size())
        return 0.0;
    uint16_t channels = 0;
    std::memcpy(&channels, bytes.data() + format + 10, sizeof(channels));
    double sum = 0.0;
    size_t count = 0;
    for (size_t at = data + 8 + static_cast<size_t>(from * kRate) * channels * sizeof(float);
         channels > 0 && at + sizeof(float) <= bytes.size(); at += channels * sizeof(float))
    {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + at, sizeof(sample));
        sum += static_cast<double>(sample) * sample;
        ++count;
    }
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

// A home where the plug-in's folders are not there yet and cannot be made
// (read-only): the plug-in loads and plays, and only a save is refused,
// saying once what could not be made and why.
TEST(MorvVst3HostTest, AReadOnlyHomeWithoutItsFoldersLoadsAndPlaysAndASaveSaysWhy)
{
    const Brenvik::testing::TempFolder temp;
    const std::string home = temp / "home";
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(temp / "tmp");
    std::filesystem::permissions(home,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string wav = temp / "played.wav";
    const HostProgramRun run =
        RunHostProgram({"--plugin", kBundle, "--set", "Osc 1 Saw=1", "--notes", "0:69:100:1", "--render", wav,
                        "--save-user-preset", "Mine/Saw"},
                       {{"HOME", home.c_str()},
                        {"XDG_CONFIG_HOME", nullptr},
                        {"XDG_DATA_HOME", nullptr},
                        {"XDG_RUNTIME_DIR", nullptr},
                        {"TMPDIR", (temp / "tmp").c_str()}},
                       temp / "printed.txt");
    EXPECT_GT(WavLevel(wav, 0.2), 0.01) << run.printed;
    EXPECT_EQ(run.status, 1) << run.printed;
    const std::string refusal =
        "The preset cannot be saved: the folder " + home +
        "/.local/share/Brenvik/preset/Morv V/User/Mine cannot be made (Permission denied)";
    EXPECT_NE(run.printed.find(refusal), std::string::npos) << run.printed;
    EXPECT_EQ(run.printed.find(refusal), run.printed.rfind(refusal)) << run.printed;
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

// How bright audio is between two times: the mean square of its slope over
// that of the signal. A saw through an open filter is about twice as bright
// as through a filter a third open.
double Brightness(const juce::AudioBuffer<float>& audio, double from, double to)
{
    const float* left = audio.getReadPointer(0);
    double slope = 0.0;
    double level = 0.0;
    for (int k = static_cast<int>(from * kRate) + 1; k < static_cast<int>(to * kRate); ++k)
    {
        const double step = static_cast<double>(left[k]) - left[k - 1];
        slope += step * step;
        level += static_cast<double>(left[k]) * left[k];
    }
    return level > 0.0 ? slope / level : 0.0;
}

// A4 held under moves of controller 20 on the first channel at the given
// times (seconds) and values (0-127), rendered as a live host does, where
// the pick-up mode applies, at the pace of the audio: the controller, which
// hears of the moves on its own thread and follows them too, then hears of
// each one before the next, as under a live host.
juce::AudioBuffer<float> RenderA4WithController(Brenvik::vst3host::Vst3Host& host,
                                                const std::vector<std::pair<double, int>>& moves)
{
    juce::MidiMessageSequence midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0.1);
    for (const auto& [time, value] : moves)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, value), time);
    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 1.6);
    midi.updateMatchedPairs();
    Brenvik::vst3host::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.seconds = 1.8;
    settings.offline = false;
    settings.realTime = true;
    return host.Render(midi, settings);
}

// A controller learned to the filter cutoff, as the user's MIDI-learn file
// holds it after learning: the next start selects that configuration, and
// the host's controller moves (mapped to the plug-in's controller
// parameters) move the cutoff the engine plays, caught with the setting's
// default pick-up ("Scale"): a first move far below the cutoff is held until
// the controller has met it. The saved state carries the assignment into an
// instance that has no such file.
TEST(MorvVst3HostTest, ALearnedControllerMovesTheCutoffWithItsPickUpAndTravelsInTheState)
{
    Brenvik::Morv::testing::TestHome home;
    std::string cutoff;
    {
        Brenvik::vst3host::Vst3Host probe(kBundle);
        for (const Brenvik::vst3host::ParameterInfo& info : probe.Parameters())
            if (info.name == TitleOf("Filter_Freq"))
                cutoff = info.id;
    }
    ASSERT_FALSE(cutoff.empty());
    const std::filesystem::path folder = std::filesystem::path(home.Path()) / "config/Brenvik/Morv V/tmp";
    std::filesystem::create_directories(folder);
    const std::filesystem::path userFile = folder / "plugin.prefmidi.xml";
    std::ofstream(userFile)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n"
           "  <defaultmidiconfig deprecated=\"1\" name=\"\" factory=\"0\"/>\n"
           "  <defaultconfigcontrollers midicontrollername=\"Generic MIDI Controller\" config=\"Generic\"/>\n"
           "  <midiconfig name=\"Generic\" factory=\"0\">"
           "<assignment controller=\"20\" paramid=\""
        << cutoff << "\" channel=\"0\"/></midiconfig>\n</rootnode>\n";

    // Open (1.0), a move to 40 far below it, then up to 127 and back to 40.
    const std::vector<std::pair<double, int>> moves = {{0.5, 40}, {0.9, 127}, {1.0, 40}};
    std::vector<uint8_t> state;
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        SetPatch(host);
        const juce::AudioBuffer<float> audio = RenderA4WithController(host, moves);
        const double open = Brightness(audio, 0.3, 0.5);
        EXPECT_NEAR(Brightness(audio, 0.6, 0.9), open, 0.1 * open) << "the first move is not picked up";
        EXPECT_LT(Brightness(audio, 1.2, 1.5), 0.6 * open) << "the moves after the pick-up are";
        state = host.SaveState();
        // The host heard the moves: its view of the cutoff followed them.
        EXPECT_NEAR(host.GetParameter(cutoff), 40.0f / 127.0f, 0.02f);

        // As fast as the plug-in renders, the host's echoes of the moves come
        // late; they leave the later moves the engine took.
        SetPatch(host);
        juce::MidiMessageSequence midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0.1);
        for (const auto& [time, value] : moves)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, value), time);
        Brenvik::vst3host::RenderSettings settings;
        settings.sampleRate = kRate;
        settings.seconds = 1.8;
        const juce::AudioBuffer<float> fast = host.Render(midi, settings);
        EXPECT_LT(Brightness(fast, 1.2, 1.5), 0.6 * Brightness(fast, 0.3, 0.45))
            << "a fast render's later moves";
    }

    std::filesystem::remove(userFile);
    for (const bool withState : {false, true})
    {
        Brenvik::vst3host::Vst3Host host(kBundle);
        if (withState)
            host.LoadState(state);
        // The cutoff open again, where the state left it where the controller did.
        SetPatch(host);
        const juce::AudioBuffer<float> audio = RenderA4WithController(host, moves);
        const double open = Brightness(audio, 0.3, 0.5);
        if (withState)
        {
            EXPECT_NEAR(Brightness(audio, 0.6, 0.9), open, 0.1 * open);
            EXPECT_LT(Brightness(audio, 1.2, 1.5), 0.6 * open);
        }
        else
        {
            EXPECT_NEAR(Brightness(audio, 1.2, 1.5), open, 0.1 * open) << "nothing learned without the file";
        }
    }
}

} // namespace

using Brenvik::Morv::testing::AskPlugin;

// The test host asks for remote control as the stand-alone shell does; a
// client drives the running instance through the socket and each command
// shows in the plug-in's state.
TEST(MorvVst3HostTest, ARemoteClientDrivesTheRunningInstance)
{
    Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", home.Path().c_str());
    Brenvik::vst3host::Vst3Host host(kBundle);
    host.AskForRemoteControl();
    const Brenvik::vst3host::Vst3Host::RemoteControlEndpoint endpoint = host.RemoteControl();
    EXPECT_EQ(endpoint.state, Brenvik::vst3host::Vst3Host::RemoteControlEndpoint::State::kServing);
    EXPECT_TRUE(std::filesystem::exists(endpoint.text));
    Brenvik::IPC::IPCClient client("script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr, 20000,
                                   false, true);

    EXPECT_EQ(AskPlugin(client, "help").rfind("Available commands:", 0), 0u);
    EXPECT_EQ(AskPlugin(client, "set Filter_Freq 0.4n"), "\"Filter_Freq\" -> 0.400000n");
    // The edit reaches the host queued on its own thread.
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::abs(host.GetParameter(TitleOf("Filter_Freq")) - 0.4f) < 1e-6f; }))
        << host.GetParameter(TitleOf("Filter_Freq"));
    const std::string value = AskPlugin(client, "get Filter_Freq");
    EXPECT_EQ(value.substr(value.size() - 10), "(0.400000)") << value;
    // No stand-alone shell plays MIDI into this host.
    EXPECT_EQ(AskPlugin(client, "note on 0 C3 100"), "Error: midi commands only available in standalone.");

    EXPECT_EQ(AskPlugin(client, "saveas \"My Sounds\" \"Remote Saw\""), "saved");
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Path() +
                                                 "/share/Brenvik/preset/Morv V/User/My Sounds/Remote Saw"));
    EXPECT_NE(AskPlugin(client, "list").find("\"Remote Saw\" \"My Sounds\""), std::string::npos);

    EXPECT_EQ(AskPlugin(client, "set Filter_Freq 0.9n"), "\"Filter_Freq\" -> 0.900000n");
    EXPECT_EQ(AskPlugin(client, "load \"Remote Saw\" \"My Sounds\""), "");
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return AskPlugin(client, "is_loading_preset") == "false"; }));
    // The plug-in asks the host to read the loaded values again; the host
    // does so on its own thread.
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::abs(host.GetParameter(TitleOf("Filter_Freq")) - 0.4f) < 1e-6f; }))
        << host.GetParameter(TitleOf("Filter_Freq")) << " " << AskPlugin(client, "get Filter_Freq");
    EXPECT_EQ(AskPlugin(client, "get_preset"), "Remote Saw\nMy Sounds");
    EXPECT_EQ(AskPlugin(client, "save"), "");
}

// A start lists what is on disk: a preset file whose process ended before
// its row was written is listed by the next start, however soon after the
// last population it comes. Another program (a script's sqlite3 shell)
// holding the database in an exclusive transaction for the whole of an
// instance's life (its start, a save of a user preset, a state round trip,
// its end) holds none of those calls, and what was saved meanwhile is
// listed by the next start.
TEST(MorvVst3HostTest, AStartListsWhatIsOnDiskEvenAfterADatabaseHeldElsewhere)
{
    Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", home.Path().c_str());
    const std::string database = home.Path() + "/share/Brenvik/preset/db.db3";
    const auto listedByAStart = [](const std::string& name)
    {
        Brenvik::vst3host::Vst3Host instance(kBundle);
        instance.AskForRemoteControl();
        Brenvik::IPC::IPCClient client("script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr,
                                       20000, /*privileged=*/false, /*connectNow=*/true);
        std::string listed;
        const bool found = Brenvik::testing::WaitFor(
            [&]
            {
                listed = AskPlugin(client, "list_presets user");
                return listed.find("\"" + name + "\" \"Mine\"") != std::string::npos;
            });
        EXPECT_TRUE(found) << listed;
        return found;
    };
    {
        Brenvik::vst3host::Vst3Host first(kBundle);
        first.SaveUserPreset("Mine", "Lost Row");
    }
    // Its population has ended once a start lists the preset; its row then
    // goes, as if the process had ended between the file and the row.
    ASSERT_TRUE(listedByAStart("Lost Row"));
    Brenvik::testing::RunSqliteShell(database, "DELETE FROM Preset_Id WHERE name = 'Lost Row';");
    EXPECT_TRUE(listedByAStart("Lost Row"));

    {
        Brenvik::testing::SqliteShellSession other(database);
        other.Run("BEGIN EXCLUSIVE;");
        {
            Brenvik::vst3host::Vst3Host held(kBundle);
            EXPECT_TRUE(std::filesystem::is_regular_file(held.SaveUserPreset("Mine", "Saved While Held")));
            held.LoadState(held.SaveState());
        }
        // Only now is the file free again.
        other.Run("ROLLBACK;");
    }
    EXPECT_TRUE(listedByAStart("Saved While Held"));
}

// Two instances that share a temporary folder: only the one that serves the
// socket announces it; the other says the socket is taken, and serves it
// once the first one ends.
TEST(MorvVst3HostTest, ASecondInstanceSaysTheSocketIsTakenAndServesItOnceFree)
{
    using RemoteControlEndpoint = Brenvik::vst3host::Vst3Host::RemoteControlEndpoint;
    using State = RemoteControlEndpoint::State;
    Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", home.Path().c_str());
    auto first = std::make_unique<Brenvik::vst3host::Vst3Host>(kBundle);
    first->AskForRemoteControl();
    const RemoteControlEndpoint served = first->RemoteControl();
    ASSERT_EQ(served.state, State::kServing) << served.text;

    // The command line as a script meets it.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(
        Brenvik::vst3host::RunHost({"--plugin", kBundle, "--remote-control", "--seconds", "0"}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str().find("remote-control\t"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("remote-control-taken\t" + served.text + "\t"), std::string::npos) << out.str();

    Brenvik::vst3host::Vst3Host second(kBundle);
    second.AskForRemoteControl();
    const RemoteControlEndpoint taken = second.RemoteControl();
    EXPECT_EQ(taken.state, State::kTaken);
    EXPECT_EQ(taken.text, served.text);
    Brenvik::IPC::IPCClient client("script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr, 20000,
                                   false, false);
    EXPECT_EQ(AskPlugin(client, "set Filter_Freq 0.25n"), "\"Filter_Freq\" -> 0.250000n");
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::abs(first->GetParameter(TitleOf("Filter_Freq")) - 0.25f) < 1e-6f; }));

    first.reset();
    EXPECT_TRUE(Brenvik::testing::WaitFor([&] { return second.RemoteControl().state == State::kServing; }));
    EXPECT_EQ(second.RemoteControl().text, served.text);
    EXPECT_EQ(AskPlugin(client, "set Filter_Freq 0.75n"), "\"Filter_Freq\" -> 0.750000n");
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::abs(second.GetParameter(TitleOf("Filter_Freq")) - 0.75f) < 1e-6f; }));
}

// With no editor ever opened, a script loads every preset of the factory
// bank by name and steps through the list from the opening preset.
TEST(MorvVst3HostTest, ARemoteClientLoadsEveryFactoryPresetAndStepsWithNoEditor)
{
    Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", home.Path().c_str());
    const std::filesystem::path bank =
        std::filesystem::path(kBundle) / "Contents/Resources/Presets/Morv V/Factory/Factory";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bank))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 25u);

    Brenvik::vst3host::Vst3Host host(kBundle);
    host.AskForRemoteControl();
    Brenvik::IPC::IPCClient client("script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr, 20000,
                                   false, true);
    // The database lists the bank while the plug-in starts.
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&]
        {
            // One line a preset, the last without its line feed.
            const std::string listed = AskPlugin(client, "list factory_only");
            return std::count(listed.begin(), listed.end(), '\n') + 1 == static_cast<long>(names.size());
        }));

    // From the opening preset, the next and previous rows of the list.
    const auto init = std::find(names.begin(), names.end(), "Init");
    ASSERT_NE(init, names.end());
    EXPECT_EQ(AskPlugin(client, "next"), "Loaded preset: " + *(init + 1));
    EXPECT_EQ(AskPlugin(client, "prev"), "Loaded preset: Init");
    EXPECT_EQ(AskPlugin(client, "prev"), "Loaded preset: " + *(init - 1));

    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(AskPlugin(client, "load \"" + name + "\""), "");
        EXPECT_EQ(AskPlugin(client, "get_preset"), name + "\nFactory");
        EXPECT_FALSE(host.IsEditorOpen());
    }
}

// What a remote command cannot do, it says; values are given and shown in
// the parameter's own unit, as the help's example sets the cutoff in hertz.
TEST(MorvVst3HostTest, RemoteCommandsTakeMappedValuesAndSayWhatTheyCannotDo)
{
    Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir("TMPDIR", home.Path().c_str());
    const std::string text = home.Path() + "/notes.txt";
    std::ofstream(text) << "not a preset archive\n";
    const std::string empty = home.Path() + "/empty.qmrz";
    std::ofstream{empty};
    const std::string single = home.Path() + "/single.preset";

    Brenvik::vst3host::Vst3Host host(kBundle);
    host.AskForRemoteControl();
    Brenvik::IPC::IPCClient client("script", "Morv V.control", Brenvik::IPC::kIPCTypeSocket, nullptr, 20000,
                                   false, true);
    ASSERT_EQ(AskPlugin(client, "get_preset"), "Init\nFactory");
    EXPECT_EQ(AskPlugin(client, "saveto " + single), "");
    const std::pair<std::string, std::string> cases[] = {
        // The opening sound's cutoff, fully open, in hertz.
        {"get Filter_Freq", "Filter_Freq: 1373.831665(1.000000)"},
        {"set Filter_Freq 500", "\"Filter_Freq\" -> 500.000000 (0.737810n)"},
        {"set Filter_Freq 10",
         "Error: bad mapped value for param Filter_Freq: 10.\nShould be between 29.087971 and 1373.831665."},
        {"set Filter_Freq --complete 2", "Range:29.087971...1373.831665\nCurrent:500.000031"},
        // This product has one part.
        {"set _Slot1_Filter_Freq 0.5n", "Error: invalid parameter name: _Slot1_Filter_Freq"},
        {"get _Slot1_Filter_Freq", "Error: invalid parameter name: _Slot1_Filter_Freq"},
        {"save", "Error: \"Init\" is a factory preset and cannot be saved in place; use 'saveas bank name'"},
        {"saveas Factory Mine", "Error: Reserved bank name: Factory is a reserved bank name"},
        {"import " + text,
         "Error: An error occured while importing " + text + ": neither a preset nor an archive of presets"},
        {"import " + empty,
         "Error: An error occured while importing " + empty + ": neither a preset nor an archive of presets"},
        // What saveto wrote is taken back: a factory sound as the user's.
        {"import " + single, ""},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(AskPlugin(client, line), reply) << line;
    EXPECT_NEAR(host.GetParameter(TitleOf("Filter_Freq")), 0.73781f, 1e-5f);

    // A user's copy of the factory sound is the user's, in the user's bank.
    EXPECT_EQ(AskPlugin(client, "saveas Mine \"My Init\""), "saved");
    EXPECT_EQ(AskPlugin(client, "list_presets user"),
              "\"Init\" \"Imported\" \"Morv V\"\n\"My Init\" \"Mine\" \"Morv V\"");
    const std::string saved = home.Path() + "/share/Brenvik/preset/Morv V/User/Mine/My Init";
    std::ifstream file(saved, std::ios::binary);
    const std::string archive((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(archive.find(" 7 My Init 4 Mine 51 4 User "), std::string::npos) << "not the maker's";
}

namespace
{

// The user presets a running instance lists, as bank and name.
std::set<std::pair<std::string, std::string>>
ListedUserPresets(const Brenvik::Morv::testing::OtherInstance& at)
{
    std::set<std::pair<std::string, std::string>> listed;
    std::istringstream lines(at.Ask("list_presets user"));
    for (std::string line; std::getline(lines, line);)
    {
        // "name" "bank" "instrument": the names here need no escapes.
        std::vector<std::string> words;
        for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open))
        {
            const size_t close = line.find('"', open + 1);
            if (close == std::string::npos)
                break;
            words.push_back(line.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        if (words.size() == 3)
            listed.emplace(words[1], words[0]);
    }
    return listed;
}

} // namespace

// Two instances on one library, each in a process of its own (two projects
// open), saving presets into three banks and deleting those banks at once,
// 250 times each: every save is saved and every deletion of a bank there is
// done, each instance lists every preset file the disk holds, and so does
// the next start, every one in its bank.
TEST(MorvTwoInstancesTest, SavesAndBankDeletionsAtOnceLeaveEveryFileListed)
{
    using Brenvik::Morv::testing::OtherInstance;
    const Brenvik::Morv::testing::TestHome home;
    const Brenvik::testing::ScopedEnvironment tmpdir{"TMPDIR", home.Path().c_str()};
    std::vector<std::unique_ptr<OtherInstance>> instances;
    for (const char* folder : {"/first", "/second"})
        instances.push_back(std::make_unique<OtherInstance>(MORV_VST3HOST, kBundle, home.Path() + folder));
    const auto ready = [](const OtherInstance& instance)
    {
        return Brenvik::testing::WaitFor(
            [&] { return instance.Ask("list factory_only").find("\"Init\"") != std::string::npos; },
            std::chrono::seconds(120));
    };
    for (const auto& instance : instances)
        ASSERT_TRUE(ready(*instance)) << "an instance does not answer";

    const char* const banks[] = {"Alpha", "Beta", "Gamma"};
    std::vector<std::thread> scripts;
    // Each script's deletions and saves, and their answers.
    std::vector<std::vector<std::pair<std::string, std::string>>> deletions(instances.size());
    std::vector<std::vector<std::pair<std::string, std::string>>> saves(instances.size());
    for (size_t k = 0; k < instances.size(); ++k)
        scripts.emplace_back(
            [&, k]
            {
                std::mt19937 random(static_cast<uint32_t>(17 + k));
                for (int step = 0; step < 250; ++step)
                {
                    const std::string bank = banks[random() % std::size(banks)];
                    if (random() % 5 != 0)
                    {
                        const std::string line = "saveas \"" + bank + "\" \"" +
                                                 std::string(1, static_cast<char>('a' + k)) +
                                                 std::to_string(random() % 40) + "\"";
                        saves[k].emplace_back(line, instances[k]->Ask(line));
                    }
                    else
                        deletions[k].emplace_back(bank, instances[k]->Ask("deletebank \"" + bank + "\""));
                }
            });
    for (std::thread& script : scripts)
        script.join();
    // A bank the other instance deleted meanwhile is made again by the
    // save.
    for (const auto& script : saves)
        for (const auto& [line, answer] : script)
            EXPECT_EQ(answer, "saved") << line;
    // A deletion is done, whatever the other instance saved into the bank
    // after it read it (the answer names those), or there was no bank to
    // delete; the other instance holding the database is waited for.
    for (const auto& script : deletions)
        for (const auto& [bank, answer] : script)
            EXPECT_TRUE(answer == "Deleted bank " + bank ||
                        answer.rfind("Deleted bank " + bank + "; ", 0) == 0 ||
                        answer == "Error: could not delete bank " + bank + ": there is no bank of that name")
                << answer;

    std::set<std::pair<std::string, std::string>> files;
    const std::filesystem::path user = home.Path() + "/share/Brenvik/preset/Morv V/User";
    std::error_code error;
    for (const auto& bank : std::filesystem::directory_iterator(user, error))
        for (const auto& file : std::filesystem::directory_iterator(bank.path(), error))
            if (file.is_regular_file())
                files.emplace(bank.path().filename().string(), file.path().filename().string());
    ASSERT_FALSE(files.empty());
    const auto lists = [&files](const OtherInstance& instance, bool onlyThose)
    {
        std::set<std::pair<std::string, std::string>> listed;
        Brenvik::testing::WaitFor(
            [&]
            {
                listed = ListedUserPresets(instance);
                return onlyThose ? listed == files
                                 : std::includes(listed.begin(), listed.end(), files.begin(), files.end());
            },
            std::chrono::seconds(120));
        std::vector<std::pair<std::string, std::string>> missed;
        std::set_difference(files.begin(), files.end(), listed.begin(), listed.end(),
                            std::back_inserter(missed));
        return missed;
    };
    // A running instance may still list a file the other deleted just after
    // saving it: the next start drops that row.
    for (const auto& instance : instances)
        EXPECT_EQ(lists(*instance, /*onlyThose=*/false), (std::vector<std::pair<std::string, std::string>>{}))
            << "a running instance misses files";
    instances.clear();
    const OtherInstance next(MORV_VST3HOST, kBundle, home.Path() + "/next");
    ASSERT_TRUE(ready(next));
    EXPECT_EQ(lists(next, /*onlyThose=*/true), (std::vector<std::pair<std::string, std::string>>{}))
        << "the next start misses files";
    EXPECT_EQ(ListedUserPresets(next), files);
}
