// The built bundle in a host on the VST 3 SDK's hosting classes, sent what
// hosts send at the edges: the first block after an activation, blocks longer
// than the engines take at once, calls without samples, offsets before the
// block, values and tempos that are no numbers, a refused set-up, learned
// controllers handed to the audio side alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstmidilearn.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/testing/WaitFor.h"
#include "morv/test/SdkHost.h"
#include "morv/test/TestHome.h"

namespace Brenvik::Morv::testing
{
namespace
{

namespace Vst = Steinberg::Vst;
using Steinberg::int32;

constexpr int32 kMaxBlock = 65536;
constexpr int64_t kSecond = 48000;
// The engine block at 48 kHz.
constexpr int64_t kEngineBlock = 48;

double Decibels(const std::vector<float>& samples, int64_t from, int64_t to)
{
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    const double rms = std::sqrt(sum / static_cast<double>(to - from));
    return rms > 0.0 ? 20.0 * std::log10(rms) : -999.0;
}

int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return static_cast<int64_t>(i);
    return static_cast<int64_t>(n);
}

std::array<Vst::TChar, 128> Utf16(const std::string& text)
{
    std::array<Vst::TChar, 128> units{};
    for (size_t k = 0; k < text.size() && k + 1 < units.size(); ++k)
        units[k] = static_cast<Vst::TChar>(text[k]);
    return units;
}

std::string Text(const Vst::String128& units)
{
    std::string text;
    for (size_t k = 0; k < 128 && units[k] != 0; ++k)
        text.push_back(static_cast<char>(units[k]));
    return text;
}

// What a test's host adds to each block of a render.
using Fill = std::function<void(HostedInstance& instance, int64_t at, int32 samples, BlockChanges& changes,
                                BlockEvents& events, Vst::ProcessContext& context)>;

class MorvHostEdgesTest : public ::testing::Test
{
protected:
    // An instance set up at 48 kHz whose renders repeat: no drift.
    std::unique_ptr<HostedInstance> Started(int32 mode = Vst::kRealtime)
    {
        auto instance = std::make_unique<HostedInstance>(mModule);
        EXPECT_TRUE(instance->IsReady());
        if (!instance->IsReady())
            return nullptr;
        EXPECT_EQ(instance->Start(kMaxBlock, mode), Steinberg::kResultOk);
        return instance;
    }
    // Renders total samples with instance, in blocks of block after a first
    // of first; the first block also takes the drift off.
    static std::vector<float> Render(HostedInstance& instance, int32 first, int32 block, int64_t total,
                                     const Fill& fill)
    {
        return instance.Render(first, block, total,
                               [&](int64_t at, int32 samples, BlockChanges& changes, BlockEvents& events,
                                   Vst::ProcessContext& context)
                               {
                                   if (at == 0)
                                   {
                                       changes.Point(instance.Id("Condition"), 0, 1.0);
                                       for (const char* title :
                                            {"Pitch Drift Amount", "Pulse Width Drift Amount",
                                             "Cutoff Drift Amount", "Resonance Drift Amount",
                                             "Envelope Drift Amount", "Modulation Drift Amount"})
                                           changes.Point(instance.Id(title), 0, 0.0);
                                   }
                                   if (fill)
                                       fill(instance, at, samples, changes, events, context);
                               });
    }
    // The same with a fresh instance.
    std::vector<float> Play(int32 first, int32 block, int64_t total, const Fill& fill)
    {
        std::unique_ptr<HostedInstance> instance = Started();
        return instance != nullptr ? Render(*instance, first, block, total, fill) : std::vector<float>{};
    }

    // What instance saves once stopped, set on an instance made after it is
    // gone; null when that one cannot start.
    std::unique_ptr<HostedInstance> Reloaded(std::unique_ptr<HostedInstance> instance)
    {
        Steinberg::MemoryStream state;
        instance->Stop();
        EXPECT_EQ(instance->component->getState(&state), Steinberg::kResultOk);
        instance.reset();
        state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        auto reloaded = std::make_unique<HostedInstance>(mModule);
        EXPECT_TRUE(reloaded->IsReady());
        if (!reloaded->IsReady())
            return nullptr;
        EXPECT_EQ(reloaded->component->setState(&state), Steinberg::kResultOk);
        return reloaded;
    }

    // The id a host lists for title, read from an instance gone before the
    // test makes its own.
    Vst::ParamID ListedId(const std::string& title)
    {
        HostedInstance probe(mModule);
        EXPECT_TRUE(probe.IsReady());
        return probe.IsReady() ? probe.Id(title) : 0;
    }
    // Controller number of the first channel on target, as learning leaves
    // it in the user's MIDI-learn file, for the instances made after.
    void Learn(int number, Vst::ParamID target)
    {
        const std::filesystem::path folder =
            std::filesystem::path(mHome.Path()) / "config/Brenvik/Morv V/tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "plugin.prefmidi.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n"
               "  <defaultmidiconfig deprecated=\"1\" name=\"\" factory=\"0\"/>\n"
               "  <defaultconfigcontrollers midicontrollername=\"Generic MIDI Controller\" "
               "config=\"Generic\"/>\n"
               "  <midiconfig name=\"Generic\" factory=\"0\"><assignment controller=\""
            << number << "\" paramid=\"" << target << "\" channel=\"0\"/></midiconfig>\n</rootnode>\n";
    }

    TestHome mHome;
    LoadedModule mModule{MORV_BUNDLE_MODULE};
};

// A point at frame 2000 of the first block after the activation acts where
// it falls, as in every later block: a filter move, and a pitch bend (a MIDI
// controller the host sends as a parameter).
TEST_F(MorvHostEdgesTest, TheFirstBlockAfterAnActivationTimesItsPoints)
{
    const struct
    {
        const char* what;
        int16_t pitch;
        std::vector<std::pair<int32, double>> points;
    } cases[] = {{"Filter Cutoff", 69, {{1999, 1.0}, {2000, 0.2}}}, {"Pitch Bend", 60, {{2000, 1.0}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto play = [&](bool moved)
        {
            return Play(4096, 4096, 8192,
                        [&](HostedInstance& instance, int64_t at, int32, BlockChanges& changes,
                            BlockEvents& events, Vst::ProcessContext&)
                        {
                            if (at != 0)
                                return;
                            events.Note(/*on=*/true, c.pitch, 0.8f, 0);
                            const Vst::ParamID id = std::string(c.what) == "Pitch Bend"
                                                        ? instance.MidiControllerId(Vst::kPitchBend)
                                                        : instance.Id(c.what);
                            for (const auto& [offset, value] : c.points)
                                if (moved)
                                    changes.Point(id, offset, value);
                        });
        };
        const int64_t changed = FirstDifference(play(false), play(true));
        EXPECT_LE(std::abs(changed - 2000), 2 * kEngineBlock) << "the output changes from frame " << changed;
    }
}

// Two points of one parameter in one block of 16384 are joined by the line a
// host in blocks of 4096 draws with its own points: the same levels, no
// stairs where the engine host cuts the long block.
TEST_F(MorvHostEdgesTest, ARampInALongBlockIsTheLineOfShortBlocks)
{
    constexpr int64_t kRamp = 16384;
    const auto line = [](int64_t frame)
    {
        return frame <= 2000    ? 0.2
               : frame >= 14000 ? 1.0
                                : 0.2 + 0.8 * static_cast<double>(frame - 2000) / 12000.0;
    };
    std::vector<double> levels[2];
    for (const int32 block : {16384, 4096})
    {
        const std::vector<float> heard =
            Play(block, block, 2 * kRamp + 8192,
                 [&](HostedInstance& instance, int64_t at, int32 samples, BlockChanges& changes,
                     BlockEvents& events, Vst::ProcessContext&)
                 {
                     const Vst::ParamID cutoff = instance.Id("Filter Cutoff");
                     if (at == 0)
                     {
                         events.Note(/*on=*/true, 69, 0.8f, 0);
                         changes.Point(cutoff, 0, 0.2);
                     }
                     const int64_t ramp = at - kRamp;
                     if (ramp < 0 || ramp >= kRamp)
                         return;
                     if (ramp > 0)
                         changes.Point(cutoff, 0, line(ramp));
                     else
                         changes.Point(cutoff, 2000, 0.2);
                     if (ramp + samples > 14000)
                         changes.Point(cutoff, static_cast<int32>(14000 - ramp), 1.0);
                     else
                         changes.Point(cutoff, samples - 1, line(ramp + samples - 1));
                 });
        ASSERT_EQ(heard.size(), static_cast<size_t>(2 * kRamp + 8192));
        for (int64_t at = kRamp; at + 512 <= static_cast<int64_t>(heard.size()); at += 512)
            levels[block == 4096 ? 1 : 0].push_back(Decibels(heard, at, at + 512));
    }
    ASSERT_EQ(levels[0].size(), levels[1].size());
    // The ramp rises by some 33 dB.
    EXPECT_GT(levels[1].back() - levels[1].front(), 20.0);
    for (size_t k = 0; k < levels[0].size(); ++k)
        EXPECT_NEAR(levels[0][k], levels[1][k], 0.5) << "at frame " << 512 * k << " of the ramp's block";
}

// A note-off in a call without samples, or at an offset before the block,
// ends its note; a note-on there starts one: each plays at the start of the
// next engine block.
TEST_F(MorvHostEdgesTest, NotesOfCallsWithoutSamplesAndBeforeTheBlockPlay)
{
    const struct
    {
        bool on;
        bool withoutSamples;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.on ? "note-on" : "note-off");
        SCOPED_TRACE(c.withoutSamples ? "in a call without samples" : "at offset -5");
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        Render(
            *instance, 512, 512, kSecond / 4,
            [&](HostedInstance&, int64_t at, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
            {
                if (at == 0 && !c.on)
                    events.Note(/*on=*/true, 69, 0.8f, 0);
            });
        std::vector<float> ignored;
        const BlockFill event = [&](int64_t, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
        { events.Note(c.on, 69, c.on ? 0.8f : 0.0f, c.withoutSamples ? 0 : -5); };
        ASSERT_EQ(instance->Block(c.withoutSamples ? 0 : 512, ignored, event), Steinberg::kResultOk);
        const std::vector<float> after = instance->Render(512, 512, kSecond, {});
        const double level = Decibels(after, kSecond - kSecond / 10, kSecond);
        if (c.on)
            EXPECT_GT(level, -40.0) << "the note never sounds";
        else
            EXPECT_LT(level, -90.0) << "the note hangs";
    }
}

// A note-on's velocity and a pressure that are no numbers are held in range
// before they become MIDI bytes: an infinite velocity plays as the loudest.
TEST_F(MorvHostEdgesTest, VelocitiesAndPressuresThatAreNoNumbersAreHeldInRange)
{
    const auto play = [&](float velocity, float pressure)
    {
        return Play(
            512, 512, kSecond / 2,
            [&](HostedInstance&, int64_t at, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
            {
                if (at != 0)
                    return;
                events.Note(/*on=*/true, 69, velocity, 0);
                events.Pressure(69, pressure, 10);
            });
    };
    const double loudest = Decibels(play(1.0f, 0.0f), kSecond / 10, kSecond / 2);
    EXPECT_DOUBLE_EQ(Decibels(play(std::numeric_limits<float>::infinity(), 0.0f), kSecond / 10, kSecond / 2),
                     loudest);
    EXPECT_DOUBLE_EQ(Decibels(play(1.0f, std::nanf("")), kSecond / 10, kSecond / 2), loudest);
    const std::vector<float> unheard = play(std::nanf(""), 0.0f);
    EXPECT_LT(Decibels(unheard, 0, kSecond / 2), -90.0);
}

// A point that is no number through process never reaches the controller or
// a saved state, and one out of range arrives held in it: the value stays
// finite, and a state saved afterwards reloads it.
TEST_F(MorvHostEdgesTest, PointsThatAreNoNumbersNeverReachTheControllerOrAState)
{
    const double kDefault = -1.0;
    const struct
    {
        double point;
        double held;
    } cases[] = {
        {std::nan(""), kDefault}, {-1.0, 0.0}, {2.0, 1.0}, {-std::numeric_limits<double>::infinity(), 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        const Vst::ParamID volume = instance->Id("Synth Volume");
        const Vst::ParamID marker = instance->Id("Master Volume");
        const double before = instance->controller->getParamNormalized(volume);
        // The marker's point comes after the tested one: once the
        // controller shows it, it has taken what the tested one brought.
        Render(
            *instance, 512, 512, 2048,
            [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
            {
                if (at == 0)
                    changes.Point(volume, 100, c.point);
                if (at == 512)
                    changes.Point(marker, 0, 0.25);
            });
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&] { return std::fabs(instance->controller->getParamNormalized(marker) - 0.25) < 1e-6; }))
            << "the controller never took the host's values";
        const double held = instance->controller->getParamNormalized(volume);
        EXPECT_DOUBLE_EQ(held, c.held == kDefault ? before : c.held);
        const std::unique_ptr<HostedInstance> reloaded = Reloaded(std::move(instance));
        ASSERT_NE(reloaded, nullptr);
        EXPECT_TRUE(Brenvik::testing::WaitFor(
            [&] { return reloaded->controller->getParamNormalized(volume) == held; }))
            << "reloaded at " << reloaded->controller->getParamNormalized(volume);
    }
}

// Texts that are no numbers are refused by every parameter, a list's
// included (a typed "nan" switches no toggle off); numbers past a
// parameter's range are held in it: no text gives a value outside [0, 1].
TEST_F(MorvHostEdgesTest, TextsThatAreNoNumbersAreRefusedOrHeldInRange)
{
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    size_t outside = 0;
    size_t taken = 0;
    std::string first;
    std::string firstTaken;
    for (const char* text : {"nan", "inf", "-inf", "-1e308", "1e308"})
    {
        const bool noNumber = std::string(text).find("e308") == std::string::npos;
        std::array<Vst::TChar, 128> units = Utf16(text);
        for (const Vst::ParameterInfo& parameter : instance.parameters)
        {
            Vst::ParamValue value = 0.5;
            if (instance.controller->getParamValueByString(parameter.id, units.data(), value) !=
                Steinberg::kResultOk)
                continue;
            if (noNumber && taken++ == 0)
                firstTaken = std::string(text) + " for " + Text(parameter.title);
            if (!(value >= 0.0 && value <= 1.0) && outside++ == 0)
                first = std::string(text) + " for " + Text(parameter.title) + ": " + std::to_string(value);
        }
    }
    EXPECT_EQ(taken, 0u) << "the first: " << firstTaken;
    EXPECT_EQ(outside, 0u) << "the first: " << first;
}

// Every text a parameter shows finds a value that shows the same text, over
// a grid of each parameter's travel: what a host's generic editor shows can
// be typed back. Each parameter takes every fifth point of a grid of 1001,
// from a first point of its own, so that the parameters alike (the three
// slots' effects, the four functions) share out the whole grid.
TEST_F(MorvHostEdgesTest, EveryTextFindsAValueThatShowsIt)
{
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    constexpr int kGrid = 1000;
    constexpr int kStride = 5;
    size_t astray = 0;
    size_t parameters = 0;
    std::string first;
    for (size_t index = 0; index < instance.parameters.size(); ++index)
    {
        const Vst::ParameterInfo& parameter = instance.parameters[index];
        bool counted = false;
        for (int step = static_cast<int>(index % kStride); step <= kGrid; step += kStride)
        {
            const double normalized = static_cast<double>(step) / kGrid;
            Vst::String128 text{};
            ASSERT_EQ(instance.controller->getParamStringByValue(parameter.id, normalized, text),
                      Steinberg::kResultOk);
            Vst::ParamValue found = -1.0;
            Vst::String128 again{};
            if (instance.controller->getParamValueByString(parameter.id, text, found) ==
                    Steinberg::kResultOk &&
                instance.controller->getParamStringByValue(parameter.id, found, again) ==
                    Steinberg::kResultOk &&
                Text(again) == Text(text))
                continue;
            if (!counted)
                ++parameters;
            counted = true;
            if (astray++ == 0)
                first = Text(parameter.title) + " at " + std::to_string(normalized) + " shows \"" +
                        Text(text) + "\" and finds " + std::to_string(found) + ", \"" + Text(again) + "\"";
        }
    }
    EXPECT_EQ(astray, 0u) << "of " << parameters << " parameters; the first: " << first;
}

// Every step of every list shows a text of its own, which finds it again.
TEST_F(MorvHostEdgesTest, EveryListStepIsFoundByItsText)
{
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    size_t lists = 0;
    for (const Vst::ParameterInfo& parameter : instance.parameters)
    {
        if (parameter.stepCount <= 0)
            continue;
        ++lists;
        for (int32 step = 0; step <= parameter.stepCount; ++step)
        {
            const double normalized = static_cast<double>(step) / parameter.stepCount;
            Vst::String128 text{};
            ASSERT_EQ(instance.controller->getParamStringByValue(parameter.id, normalized, text),
                      Steinberg::kResultOk);
            Vst::ParamValue found = -1.0;
            EXPECT_TRUE(instance.controller->getParamValueByString(parameter.id, text, found) ==
                            Steinberg::kResultOk &&
                        std::lround(found * parameter.stepCount) == step)
                << Text(parameter.title) << " step " << step << " \"" << Text(text) << "\" finds step "
                << found * parameter.stepCount;
        }
    }
    EXPECT_GT(lists, 500u);
}

// One block whose tempo is no number leaves synced times as they were: no
// sample that is no number, and a second later the synced delay and the
// synced LFO sound as without it.
TEST_F(MorvHostEdgesTest, ATempoThatIsNoNumberBreaksNoSyncedTime)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, double>> values;
    } sounds[] = {{"synced delay",
                   {{"Effects On", 1.0},
                    {"FX 1 Type", 2.0 / 9.0},
                    {"FX 1 Delay Tempo Sync", 1.0},
                    {"FX 1 Delay Mix", 1.0},
                    {"FX 1 Mix", 1.0}}},
                  {"synced LFO", {{"LFO Tempo Sync", 1.0}, {"LFO to Volume", 1.0}, {"LFO Depth", 1.0}}}};
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE(sound.what);
        const auto play = [&](double tempo)
        {
            return Play(512, 512, 2 * kSecond,
                        [&](HostedInstance& instance, int64_t at, int32 samples, BlockChanges& changes,
                            BlockEvents& events, Vst::ProcessContext& context)
                        {
                            if (at == 0)
                            {
                                for (const auto& [title, value] : sound.values)
                                    changes.Point(instance.Id(title), 0, value);
                                events.Note(/*on=*/true, 69, 0.8f, 0);
                            }
                            if (at <= kSecond / 2 && kSecond / 2 < at + samples)
                                context.tempo = tempo;
                        });
        };
        const std::vector<float> steady = play(120.0);
        const double expected = Decibels(steady, 3 * kSecond / 2, 2 * kSecond);
        ASSERT_GT(expected, -60.0);
        for (const double tempo : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300})
        {
            SCOPED_TRACE(tempo);
            const std::vector<float> heard = play(tempo);
            EXPECT_TRUE(
                std::all_of(heard.begin(), heard.end(), [](float sample) { return std::isfinite(sample); }));
            EXPECT_NEAR(Decibels(heard, 3 * kSecond / 2, 2 * kSecond), expected, 0.1);
        }
    }
}

// The tail a host reads follows what its automation played at once, even in
// an offline render that runs ahead of the controller.
TEST_F(MorvHostEdgesTest, TheTailFollowsWhatTheAutomationPlayed)
{
    const struct
    {
        const char* title;
        double value;
        std::vector<std::pair<const char*, double>> sound;
    } cases[] = {
        {"Env 2 Release", 0.9, {}},
        {"FX 1 Reverb Freeze", 1.0, {{"Effects On", 1.0}, {"FX 1 Type", 1.0 / 9.0}, {"FX 1 Mix", 1.0}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        std::unique_ptr<HostedInstance> instance = Started(Vst::kOffline);
        ASSERT_NE(instance, nullptr);
        Render(
            *instance, 512, 512, 4096,
            [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
            {
                for (const auto& [title, value] : c.sound)
                    if (at == 0)
                        changes.Point(instance->Id(title), 0, value);
            });
        const Vst::ParamID id = instance->Id(c.title);
        // Caught up with the sound's own values first.
        for (const auto& [title, value] : c.sound)
        {
            const Vst::ParamID set = instance->Id(title);
            const double wanted = value;
            ASSERT_TRUE(Brenvik::testing::WaitFor(
                [&] { return std::fabs(instance->controller->getParamNormalized(set) - wanted) < 1e-6; }))
                << title;
        }
        const Steinberg::uint32 before = instance->processor->getTailSamples();
        std::vector<float> ignored;
        instance->Block(512, ignored,
                        [&](int64_t, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
                        { changes.Point(id, 0, c.value); });
        const Steinberg::uint32 played = instance->processor->getTailSamples();
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&] { return std::fabs(instance->controller->getParamNormalized(id) - c.value) < 1e-6; }));
        const Steinberg::uint32 settled = instance->processor->getTailSamples();
        EXPECT_NE(settled, before);
        EXPECT_EQ(played, settled);
    }
}

// After a set-up at a rate the engine refuses, activating still answers (the
// editor tells why nothing plays), blocks are silent, and no latency or tail
// is claimed until a rate is accepted.
TEST_F(MorvHostEdgesTest, ARefusedSetUpPlaysNothingAndClaimsNoDelay)
{
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    EXPECT_EQ(instance.Start(512, Vst::kRealtime, 22050.0), Steinberg::kResultFalse);
    const std::vector<float> heard =
        instance.Render(512, 512, 8192,
                        [](int64_t at, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
                        {
                            if (at == 0)
                                events.Note(/*on=*/true, 69, 0.8f, 0);
                        });
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float sample) { return sample == 0.0f; }));
    EXPECT_EQ(instance.processor->getLatencySamples(), 0u);
    EXPECT_EQ(instance.processor->getTailSamples(), Vst::kNoTail);

    instance.Stop();
    EXPECT_EQ(instance.Start(512, Vst::kRealtime, 48000.0), Steinberg::kResultOk);
    EXPECT_EQ(instance.processor->getLatencySamples(), static_cast<Steinberg::uint32>(kEngineBlock));
    EXPECT_GT(instance.processor->getTailSamples(), 0u);
}

// A host that hands a learned controller to the audio side alone, as Ardour
// does (it lists none of the controller parameters, so it never writes them
// to the edit controller): the controller moves the cutoff the engine plays,
// and the knob and the saved state follow it. Outside learning the plug-in
// answers the host's live MIDI learn with no.
TEST_F(MorvHostEdgesTest, ALearnedControllerTheHostHandsTheAudioSideAloneMovesTheKnob)
{
    const Vst::ParamID cutoff = ListedId("Filter Cutoff");
    Learn(74, cutoff);

    // A held note, then the controller from the top, where the cutoff stands
    // (picked up at once), down to 40; the same note alone to compare with.
    constexpr int64_t kMove = 48 * 512;
    const auto play = [&](HostedInstance& instance, bool moved)
    {
        const Vst::ParamID controller = instance.MidiControllerId(74);
        return Render(instance, 512, 512, 2 * kMove,
                      [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents& events,
                          Vst::ProcessContext&)
                      {
                          if (at == 0)
                              events.Note(/*on=*/true, 57, 0.8f, 0);
                          if (moved && at == kMove)
                              changes.Point(controller, 0, 1.0);
                          if (moved && at == kMove + 512)
                              changes.Point(controller, 0, 40.0 / 127.0);
                      });
    };
    std::vector<float> alone;
    {
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        alone = play(*instance, false);
    }
    std::unique_ptr<HostedInstance> instance = Started();
    ASSERT_NE(instance, nullptr);
    ASSERT_DOUBLE_EQ(instance->controller->getParamNormalized(cutoff), 1.0);
    const std::vector<float> heard = play(*instance, true);
    EXPECT_LT(Decibels(heard, 3 * kMove / 2, 2 * kMove), Decibels(alone, 3 * kMove / 2, 2 * kMove) - 6.0);
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::fabs(instance->controller->getParamNormalized(cutoff) - 40.0 / 127.0) < 0.01; }))
        << "the knob stayed at " << instance->controller->getParamNormalized(cutoff);

    {
        Steinberg::FUnknownPtr<Vst::IMidiLearn> learn(instance->controller);
        ASSERT_TRUE(learn);
        EXPECT_EQ(learn->onLiveMIDIControllerInput(0, 0, 20), Steinberg::kResultFalse);
    }
    const std::unique_ptr<HostedInstance> reloaded = Reloaded(std::move(instance));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(Brenvik::testing::WaitFor(
        [&] { return std::fabs(reloaded->controller->getParamNormalized(cutoff) - 40.0 / 127.0) < 0.01; }))
        << "reloaded at " << reloaded->controller->getParamNormalized(cutoff);
}

// Ardour plays its own value of every parameter through the blocks when it
// loads a session, and writes it to the edit controller only when it next
// reads its controls (with no editor open, when it saves): that late copy
// is no edit, and the learned controller's later move stays in the knob and
// the saved state. A new value of the host's still takes the parameter over.
TEST_F(MorvHostEdgesTest, TheHostsLateCopyOfAValueItPlayedBeforeALearnedMoveLeavesTheMove)
{
    const Vst::ParamID cutoff = ListedId("Filter Cutoff");
    Learn(74, cutoff);
    const auto shows = [](HostedInstance& shown, Vst::ParamID id, double expected)
    {
        return Brenvik::testing::WaitFor(
            [&] { return std::fabs(shown.controller->getParamNormalized(id) - expected) < 0.01; });
    };
    // The host's 1.0 played, then the controller from the top (picked up at
    // once) down to 40.
    const auto moved = [&]
    {
        std::unique_ptr<HostedInstance> instance = Started();
        if (instance == nullptr)
            return instance;
        const Vst::ParamID controller = instance->MidiControllerId(74);
        Render(
            *instance, 512, 512, 8 * 512,
            [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
            {
                if (at == 0)
                    changes.Point(cutoff, 0, 1.0);
                if (at == 4 * 512)
                    changes.Point(controller, 0, 1.0);
                if (at == 5 * 512)
                    changes.Point(controller, 0, 40.0 / 127.0);
            });
        EXPECT_TRUE(shows(*instance, cutoff, 40.0 / 127.0))
            << "the knob stayed at " << instance->controller->getParamNormalized(cutoff);
        return instance;
    };

    std::unique_ptr<HostedInstance> instance = moved();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->controller->setParamNormalized(cutoff, 1.0), Steinberg::kResultOk);
    EXPECT_NEAR(instance->controller->getParamNormalized(cutoff), 40.0 / 127.0, 0.01)
        << "the host's late copy";
    const std::unique_ptr<HostedInstance> reloaded = Reloaded(std::move(instance));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(shows(*reloaded, cutoff, 40.0 / 127.0))
        << "the state holds " << reloaded->controller->getParamNormalized(cutoff);

    instance = moved();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->controller->setParamNormalized(cutoff, 0.6), Steinberg::kResultOk);
    EXPECT_NEAR(instance->controller->getParamNormalized(cutoff), 0.6, 1e-6) << "a new host value";
}

// A host that writes a learned parameter itself takes it over from the
// controller: the controller's proxy then holds a mark of its own, which the
// host never reads. The host reads the proxy as a new instance shows it, and
// every parameter within [0, 1].
TEST_F(MorvHostEdgesTest, TheHostReadsNoMarkOfALearnedControllerItTookOver)
{
    const Vst::ParamID cutoff = ListedId("Filter Cutoff");
    Learn(74, cutoff);
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    const Vst::ParamID proxy = instance.MidiControllerId(74);
    const auto info =
        std::find_if(instance.parameters.begin(), instance.parameters.end(),
                     [&](const Vst::ParameterInfo& parameter) { return parameter.id == proxy; });
    ASSERT_NE(info, instance.parameters.end());
    // From the top, where the cutoff stands: picked up at once.
    for (const double value : {1.0, 0.6})
        ASSERT_EQ(instance.controller->setParamNormalized(proxy, value), Steinberg::kResultOk);
    EXPECT_NEAR(instance.controller->getParamNormalized(cutoff), 0.6, 1e-6)
        << "the controller moves the cutoff";
    EXPECT_NEAR(instance.controller->getParamNormalized(proxy), 0.6, 1e-6);

    ASSERT_EQ(instance.controller->setParamNormalized(cutoff, 0.25), Steinberg::kResultOk);
    EXPECT_NEAR(instance.controller->getParamNormalized(cutoff), 0.25, 1e-6);
    EXPECT_EQ(instance.controller->getParamNormalized(proxy), info->defaultNormalizedValue);
    for (const Vst::ParameterInfo& parameter : instance.parameters)
    {
        const double value = instance.controller->getParamNormalized(parameter.id);
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << Text(parameter.title) << " reads " << value;
    }
    // The controller moves the cutoff again once it passes where it stands.
    for (const double value : {0.25, 0.8})
        ASSERT_EQ(instance.controller->setParamNormalized(proxy, value), Steinberg::kResultOk);
    EXPECT_NEAR(instance.controller->getParamNormalized(cutoff), 0.8, 1e-6);
}

// Values outside [0, 1], and values that are no numbers, change nothing in
// every kind of parameter (a knob, a list, a MIDI controller's); all but
// -1.0 and NaN are refused.
TEST_F(MorvHostEdgesTest, HostWritesOutsideTheRangeChangeNothing)
{
    HostedInstance instance(mModule);
    ASSERT_TRUE(instance.IsReady());
    const std::pair<const char*, Vst::ParamID> parameters[] = {
        {"Filter Cutoff", instance.Id("Filter Cutoff")},
        {"Synth Volume", instance.Id("Synth Volume")},
        {"FX 1 Type", instance.Id("FX 1 Type")},
        {"Modulation Wheel", instance.MidiControllerId(Vst::kCtrlModWheel)}};
    for (const auto& [title, id] : parameters)
    {
        const double before = instance.controller->getParamNormalized(id);
        for (const double value :
             {std::nan(""), -1.0, -0.5, 1.0000001, std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()})
        {
            // The learned proxies' own -1.0 mark and NaN are taken and ignored.
            const Steinberg::tresult expected =
                std::isnan(value) || value == -1.0 ? Steinberg::kResultOk : Steinberg::kResultFalse;
            EXPECT_EQ(instance.controller->setParamNormalized(id, value), expected)
                << title << " took " << value;
            EXPECT_EQ(instance.controller->getParamNormalized(id), before) << title << " after " << value;
        }
    }
}

// A note-off that carries its note-on's id ends that note, whatever pitch it
// carries, in a block or in a call without samples; one without an id, or
// with an id the host never started, ends the note of its pitch.
TEST_F(MorvHostEdgesTest, ANoteOffByIdEndsTheNoteOfThatId)
{
    struct Note
    {
        bool on;
        int16_t pitch;
        int32 id;
    };
    const struct
    {
        const char* what;
        std::vector<Note> notes;
        std::vector<Note> offs;
        bool withoutSamples;
    } cases[] = {
        {"another pitch", {{true, 69, 7}}, {{false, 70, 7}}, false},
        {"another pitch, without samples", {{true, 69, 7}}, {{false, 70, 7}}, true},
        {"the pitch of another note",
         {{true, 60, 1}, {true, 64, 2}},
         {{false, 60, 2}, {false, 60, -1}},
         false},
        {"an id never started", {{true, 69, 7}}, {{false, 69, 99}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        const std::vector<float> held = Render(
            *instance, 512, 512, kSecond / 4,
            [&](HostedInstance&, int64_t at, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
            {
                if (at == 0)
                    for (const Note& note : c.notes)
                        events.Note(note.on, note.pitch, 0.8f, 0, note.id);
            });
        ASSERT_GT(Decibels(held, kSecond / 8, kSecond / 4), -40.0) << "the notes never sound";
        std::vector<float> ignored;
        ASSERT_EQ(
            instance->Block(c.withoutSamples ? 0 : 512, ignored,
                            [&](int64_t, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
                            {
                                for (const Note& off : c.offs)
                                    events.Note(off.on, off.pitch, 0.0f, 0, off.id);
                            }),
            Steinberg::kResultOk);
        const std::vector<float> after = instance->Render(512, 512, kSecond, {});
        EXPECT_LT(Decibels(after, kSecond - kSecond / 10, kSecond), -90.0) << "a note hangs";
    }
}

// A polyphonic pressure that carries its note-on's id presses that note,
// whatever pitch it carries; one without an id, or with an id the host never
// started, presses the note of its pitch. Pressure here turns the volume
// down.
TEST_F(MorvHostEdgesTest, APressureByIdPressesTheNoteOfThatId)
{
    const auto play = [&](std::optional<std::pair<int16_t, int32>> pressure)
    {
        return Play(512, 512, kSecond / 2,
                    [&](HostedInstance& instance, int64_t at, int32, BlockChanges& changes,
                        BlockEvents& events, Vst::ProcessContext&)
                    {
                        if (at == 0)
                        {
                            changes.Point(instance.Id("Pressure to Volume"), 0, 0.0);
                            events.Note(/*on=*/true, 69, 0.8f, 0, 7);
                        }
                        if (at == kSecond / 8 / 512 * 512 && pressure)
                            events.Pressure(pressure->first, 1.0f, 0, pressure->second);
                    });
    };
    const double unpressed = Decibels(play(std::nullopt), kSecond / 4, kSecond / 2);
    ASSERT_GT(unpressed, -40.0) << "the note never sounds";
    const struct
    {
        const char* what;
        int16_t pitch;
        int32 id;
        bool pressed;
    } cases[] = {
        {"its id, another pitch", 70, 7, true},
        {"no id, its pitch", 69, -1, true},
        {"no id, another pitch", 70, -1, false},
        {"an id never started, another pitch", 70, 99, false},
    };
    for (const auto& c : cases)
    {
        const double level = Decibels(play(std::pair{c.pitch, c.id}), kSecond / 4, kSecond / 2);
        if (c.pressed)
            EXPECT_LT(level, unpressed - 6.0) << c.what;
        else
            EXPECT_NEAR(level, unpressed, 1.0) << c.what;
    }
}

// A state saved, set and saved again gives the same bytes from the first
// round trip, after the host moved a macro and values through its blocks: a
// host that compares them sees no change just from loading its project.
TEST_F(MorvHostEdgesTest, AStateSetAndSavedAgainKeepsItsBytes)
{
    const auto save = [](HostedInstance& instance)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(instance.component->getState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    };
    for (const uint32_t seed : {1u, 2u})
    {
        SCOPED_TRACE(seed);
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        const Vst::ParamID macro = instance->Id("Macro 1");
        std::vector<Vst::ParamID> movable;
        for (const Vst::ParameterInfo& parameter : instance->parameters)
            if ((parameter.flags & Vst::ParameterInfo::kCanAutomate) != 0 &&
                (parameter.flags & Vst::ParameterInfo::kIsProgramChange) == 0 && parameter.id != macro)
                movable.push_back(parameter.id);
        uint32_t random = seed;
        const auto next = [&random]
        {
            random = random * 1664525u + 1013904223u;
            return random >> 8;
        };
        const auto value = [&] { return static_cast<double>(next() % 1001) / 1000.0; };
        std::vector<std::pair<Vst::ParamID, double>> moved;
        for (int k = 0; k < 40; ++k)
            moved.emplace_back(movable[next() % movable.size()], value());
        // The macro moves first; the marker's point comes after the others:
        // once the controller shows it, it has taken them.
        const Vst::ParamID marker = instance->Id("Master Volume");
        const double macroValue = value();
        Render(
            *instance, 512, 512, 9 * 512,
            [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
            {
                if (at == 0)
                    changes.Point(macro, 0, macroValue);
                for (size_t k = static_cast<size_t>(at / 512); k < moved.size(); k += 8)
                    changes.Point(moved[k].first, 0, moved[k].second);
                if (at == 8 * 512)
                    changes.Point(marker, 0, 0.25);
            });
        for (const auto& [id, wanted] : {std::pair{marker, 0.25}, std::pair{macro, macroValue}})
        {
            const Vst::ParamID shown = id;
            const double expected = wanted;
            ASSERT_TRUE(Brenvik::testing::WaitFor(
                [&] { return std::fabs(instance->controller->getParamNormalized(shown) - expected) < 1e-6; }))
                << (shown == macro ? "the macro" : "the marker") << " never shows the host's value";
        }

        std::string saved = save(*instance);
        for (int trip = 1; trip <= 3; ++trip)
        {
            Steinberg::MemoryStream stream;
            stream.write(saved.data(), static_cast<Steinberg::int32>(saved.size()), nullptr);
            stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            ASSERT_EQ(instance->component->setState(&stream), Steinberg::kResultOk);
            const std::string again = save(*instance);
            const auto [at, ignored] = std::mismatch(saved.begin(), saved.end(), again.begin(), again.end());
            const auto from = static_cast<size_t>(std::max<ptrdiff_t>(at - saved.begin() - 40, 0));
            const auto shown = [from](std::string text)
            {
                text = text.substr(std::min(from, text.size()), 80);
                std::replace(text.begin(), text.end(), '\0', '0');
                return text;
            };
            EXPECT_TRUE(again == saved)
                << "round trip " << trip << ": "
                << static_cast<int64_t>(again.size()) - static_cast<int64_t>(saved.size())
                << " bytes more; \"" << shown(saved) << "\" became \"" << shown(again)
                << "\" (zero bytes as 0)";
            saved = again;
        }
    }
}

// A host that keeps the controls in their plain units and hands each back as
// it reopens a project, as Ardour does, gets back the values it read: no
// bottom of a curve comes back as -0, neither to the host nor in the state
// it saves then.
TEST_F(MorvHostEdgesTest, ValuesHandedBackThroughTheirPlainUnitsComeBackAsTheyWere)
{
    std::unique_ptr<HostedInstance> instance = Started();
    ASSERT_NE(instance, nullptr);
    std::vector<std::pair<Vst::ParamID, double>> handed;
    for (const Vst::ParameterInfo& parameter : instance->parameters)
    {
        if ((parameter.flags & Vst::ParameterInfo::kCanAutomate) == 0 ||
            (parameter.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            continue;
        Vst::IEditController& controller = *instance->controller;
        const double read = controller.getParamNormalized(parameter.id);
        const double back = controller.plainParamToNormalized(
            parameter.id, controller.normalizedParamToPlain(parameter.id, read));
        if (read == 0.0)
            EXPECT_FALSE(std::signbit(back)) << Text(parameter.title) << " comes back as -0";
        handed.emplace_back(parameter.id, back);
    }
    for (const auto& [id, value] : handed)
        instance->controller->setParamNormalized(id, value);
    instance->Render(512, 512, 4 * 512,
                     [&](int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
                     {
                         if (at == 0)
                             for (const auto& [id, value] : handed)
                                 changes.Point(id, 0, value);
                     });
    Steinberg::MemoryStream stream;
    ASSERT_EQ(instance->component->getState(&stream), Steinberg::kResultOk);
    const std::string saved(stream.getData(), static_cast<size_t>(stream.getSize()));
    EXPECT_EQ(saved.find(" -0 "), std::string::npos) << "a value saved as -0";
}

// The output's silence flags say which channels are silent, every sample 0,
// whatever flags the host left in the buffers: a host that skips silent
// buffers hears every block that carries sound.
TEST_F(MorvHostEdgesTest, SilenceFlagsMarkOnlySilentChannels)
{
    for (const Steinberg::uint64 left : {Steinberg::uint64{0x3}, Steinberg::uint64{0}})
    {
        SCOPED_TRACE(left);
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        instance->silenceFlagsLeft = left;
        size_t soundingFlagged = 0;
        size_t silentUnflagged = 0;
        size_t sounding = 0;
        size_t silent = 0;
        constexpr int64_t kNoteOn = 40 * 512;
        constexpr int64_t kNoteOff = kNoteOn + 56 * 512;
        for (int64_t at = 0; at < 4 * kSecond; at += 512)
        {
            std::vector<float> ignored;
            ASSERT_EQ(
                instance->Block(512, ignored,
                                [&](int64_t, int32, BlockChanges&, BlockEvents& events, Vst::ProcessContext&)
                                {
                                    if (at == kNoteOn)
                                        events.Note(/*on=*/true, 69, 0.8f, 0);
                                    if (at == kNoteOff)
                                        events.Note(/*on=*/false, 69, 0.0f, 0);
                                }),
                Steinberg::kResultOk);
            for (int channel = 0; channel < 2; ++channel)
            {
                const std::vector<float>& samples = instance->Channel(channel);
                const bool quiet = std::all_of(samples.begin(), samples.begin() + 512,
                                               [](float sample) { return sample == 0.0f; });
                const bool flagged = (instance->silenceFlags >> channel & 1u) != 0;
                (quiet ? silent : sounding) += 1;
                soundingFlagged += !quiet && flagged;
                silentUnflagged += quiet && !flagged;
            }
        }
        EXPECT_GT(sounding, 0u);
        EXPECT_GT(silent, 0u);
        EXPECT_EQ(soundingFlagged, 0u) << "of " << sounding << " sounding channel blocks";
        EXPECT_EQ(silentUnflagged, 0u) << "of " << silent << " silent channel blocks";
    }
}

// A macro the host moves through its blocks, driving a knob or none, leaves
// the controller showing what the host plays after it: the macro's own ramp
// to its end, the knob it drives, and another parameter moved in the same
// blocks. A host that automates a macro sees live knobs and saves the values
// it played.
TEST_F(MorvHostEdgesTest, AfterAMacroMovesTheControllerShowsTheHostsLaterValues)
{
    for (const bool mapped : {false, true})
    {
        SCOPED_TRACE(mapped ? "Macro 1 on the resonance" : "Macro 1 on nothing");
        std::unique_ptr<HostedInstance> instance = Started();
        ASSERT_NE(instance, nullptr);
        const Vst::ParamID macro = instance->Id("Macro 1");
        const Vst::ParamID cutoff = instance->Id("Filter Cutoff");
        const Vst::ParamID resonance = instance->Id("Filter Resonance");
        if (mapped)
        {
            // The macro's first mapping holds the id of the parameter it
            // drives, as a state keeps it.
            Steinberg::MemoryStream stream;
            ASSERT_EQ(instance->component->getState(&stream), Steinberg::kResultOk);
            std::string state(stream.getData(), static_cast<size_t>(stream.getSize()));
            const std::string holder = " 14 Macro1_Mapped0 4 ";
            const size_t at = state.find(holder);
            ASSERT_NE(at, std::string::npos);
            const auto target = static_cast<int32_t>(resonance);
            state.replace(at + holder.size(), sizeof(target), reinterpret_cast<const char*>(&target),
                          sizeof(target));
            Steinberg::MemoryStream edited;
            edited.write(state.data(), static_cast<int32>(state.size()), nullptr);
            edited.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
            ASSERT_EQ(instance->component->setState(&edited), Steinberg::kResultOk);
        }
        // Each block a step of the macro's ramp, the cutoff after it in the
        // first and the last.
        constexpr int kBlocks = 4;
        const auto step = [](int64_t block) { return 0.1 * static_cast<double>(block + 1); };
        Render(
            *instance, 512, 512, kBlocks * 512,
            [&](HostedInstance&, int64_t at, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
            {
                changes.Point(macro, 0, step(at / 512));
                if (at == 0 || at == (kBlocks - 1) * 512)
                    changes.Point(cutoff, 0, at == 0 ? 0.5 : 0.3);
            });
        const double last = step(kBlocks - 1);
        std::vector<std::pair<Vst::ParamID, double>> shown = {{macro, last}, {cutoff, 0.3}};
        if (mapped)
            shown.emplace_back(resonance, last);
        for (const auto& [id, wanted] : shown)
        {
            const Vst::ParamID parameter = id;
            const double expected = wanted;
            EXPECT_TRUE(Brenvik::testing::WaitFor(
                [&]
                { return std::fabs(instance->controller->getParamNormalized(parameter) - expected) < 1e-6; }))
                << (parameter == macro    ? "the macro"
                    : parameter == cutoff ? "the cutoff"
                                          : "the resonance")
                << " shows " << instance->controller->getParamNormalized(parameter) << ", not " << expected;
        }
    }
}

// A knob the player turns while the host automates another through its
// blocks leaves that other live: the controller shows what each block played
// of it, and its automation's last value when that ends during the turn; a
// saved state holds that one. The knob is a learned controller's, which the
// host writes to the controller: each move is the controller's own edit of
// the resonance, made between the blocks, before the drain takes what they
// played.
TEST_F(MorvHostEdgesTest, AKnobTurnedWhileTheHostAutomatesAnotherLeavesThatOneLive)
{
    const Vst::ParamID resonance = ListedId("Filter Resonance");
    Learn(71, resonance);
    std::unique_ptr<HostedInstance> instance = Started();
    ASSERT_NE(instance, nullptr);
    const Vst::ParamID cutoff = instance->Id("Filter Cutoff");
    const Vst::ParamID knob = instance->MidiControllerId(71);
    const auto shows = [](HostedInstance& shown, Vst::ParamID id, double expected)
    {
        return Brenvik::testing::WaitFor(
            [&] { return std::fabs(shown.controller->getParamNormalized(id) - expected) < 1e-6; });
    };
    // The cutoff's ramp ends at the eighth block of the turn's twelve; the
    // knob starts where the resonance stands, which picks it up at once.
    constexpr int kRamp = 8;
    constexpr int kTurn = 12;
    const auto ramp = [](int block) { return 0.2 + 0.05 * std::min(block, kRamp - 1); };
    const double from = instance->controller->getParamNormalized(resonance);
    const double direction = from < 0.5 ? 1.0 : -1.0;
    double turned = from;
    bool followed = true;
    std::vector<float> ignored;
    for (int block = 0; block < kTurn; ++block)
    {
        SCOPED_TRACE(block);
        ASSERT_EQ(
            instance->Block(512, ignored,
                            [&](int64_t, int32, BlockChanges& changes, BlockEvents&, Vst::ProcessContext&)
                            {
                                if (block < kRamp)
                                    changes.Point(cutoff, 0, ramp(block));
                            }),
            Steinberg::kResultOk);
        turned = from + direction * 0.02 * block;
        ASSERT_EQ(instance->controller->setParamNormalized(knob, turned), Steinberg::kResultOk);
        EXPECT_NEAR(instance->controller->getParamNormalized(resonance), turned, 1e-6) << "the knob";
        // Once it lagged, the rest of the turn is not waited for.
        if (followed && !shows(*instance, cutoff, ramp(block)))
        {
            followed = false;
            ADD_FAILURE() << "the cutoff shows " << instance->controller->getParamNormalized(cutoff)
                          << ", not the block's " << ramp(block);
        }
    }
    EXPECT_TRUE(shows(*instance, cutoff, ramp(kRamp)))
        << "the cutoff stays at " << instance->controller->getParamNormalized(cutoff) << ", not "
        << ramp(kRamp);

    const std::unique_ptr<HostedInstance> reloaded = Reloaded(std::move(instance));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(shows(*reloaded, cutoff, ramp(kRamp)))
        << "the state holds " << reloaded->controller->getParamNormalized(cutoff);
    EXPECT_NEAR(reloaded->controller->getParamNormalized(resonance), turned, 1e-6);
}

} // namespace
} // namespace Brenvik::Morv::testing
