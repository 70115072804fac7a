// The engine host bridge's log lines, read back as a log reader meets them:
// text, category, level, and the place "file:line [function] " they begin
// with (the lines that name a place of their own, and the timings, without
// it), through the direct and the audio thread's queued paths.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/log/RealtimeLog.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixerTestRig.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/LoadedEngine.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;

// Puts a backslash before each character that has a meaning in a regex, so that literal text
// matches itself: "a.b" becomes "a\.b". In the replacement, $& stands for the matched character.
std::string Escaped(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The text as the line must read: after the place it was written at, or,
// with an empty file, alone.
std::string Positioned(const std::string& file, const std::string& function, const std::string& text)
{
    // file and function are escaped here, but text goes in as a pattern, so callers escape its
    // literal parts themselves. For "PlugInHandler.cpp", "Log" and "ready" the result matches
    // "PlugInHandler.cpp:12 [Log] ready", with any line number in place of 12.
    return Escaped(file) + R"(:[0-9]+ \[)" + Escaped(function) + R"(\] )" + text;
}

// Adds nothing to IPlugInsOwner; it exists so that Init has an owner to point to.
struct LogLinesOwner : IPlugInsOwner
{
};

// A slot manager over one descriptor of the given engine library.
struct LogLinesManager
{
    // The manager is declared last and so is destroyed first, while the descriptors and the owner
    // whose addresses it was given still exist.
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    LogLinesOwner owner;
    std::unique_ptr<PlugInsManager> manager;

    // Construction alone runs the whole loading sequence, so a case that just declares a
    // LogLinesManager already produces the loading, missing-library and slot timing lines.
    explicit LogLinesManager(const std::string& path = MORV_FAKE_ENGINE_PATH)
    {
        descriptors.AddDescriptor(path, "Main", /*isMain=*/true);
        manager = std::make_unique<PlugInsManager>(&descriptors);
        manager->Init(&owner, nullptr);
        manager->LoadPlugInsFactories();
    }
};

// Runs a table of cases, each of which provokes one log line. The line is found by its key, split
// into its parts, and compared with the expected category, level and full text.
TEST(EngineHostLogLinesTest, LinesHaveTheirTextCategoryLevelAndPlace)
{
    struct Case
    {
        // Names the case in failure messages, since all cases share one test.
        const char* what;
        std::function<void()> write;
        std::string key; // a piece only the line holds
        std::string category;
        std::string level;
        std::string text; // a pattern of the whole text
    };
    const std::string engine = MORV_FAKE_ENGINE_PATH;
    const std::string mixer = "PlugInsMixer.cpp";
    const std::string setUp = "ProcessDataManagerSetUp.cpp";
    const std::string handler = "PlugInHandler.cpp";
    // An instrument of the table that no descriptors know.
    constexpr int32_t kStranger = 104;
    // The tear-down case needs an instrument that has a name but no descriptors; if the tables
    // change so that 104 no longer fits, the test stops here instead of failing obscurely later.
    ASSERT_EQ(ParameterDescriptors::FindDescriptors(kStranger), nullptr);
    const std::string strangerName = JuceBrenvikLib::GetInstrumentName(kStranger, /*withVersion=*/false);
    ASSERT_FALSE(strangerName.empty());

    // Sends one block of the given length through a newly built mixer. The rate is set first,
    // which also provokes the "set sample rate" line that one case looks for.
    const auto play = [](int32_t samples, bool withNote)
    {
        testing::MixerRig rig(4, /*fillSlots=*/true, 1);
        rig.mixer->SetSampleRate(96, 48000.0f);
        testing::HostBlock host;
        // Velocity 0.8 is what the host note case expects to read as 101: 0.8 * 127 is 101.6, cut
        // to a whole number.
        if (withNote)
            host.events.AddNote(/*on=*/true, 60, 0.8f, 4);
        EngineTransitionState ts;
        rig.mixer->Process(host.Block(samples), ts);
    };
    // Makes the fake engine log through its handler. The cases expect kind 1 as a warning, 2 as an
    // error and 5 as a notice. A failed ASSERT leaves just this lambda; the case then also fails
    // for want of its line.
    const auto throughHandler = [](const char* text, int32_t kind)
    {
        testing::FakeEngineLibrary fake;
        testing::LoadedEngine loaded(fake.Path());
        ASSERT_TRUE(loaded.handler->Initialize(false));
        fake.LogThroughHandler(text, kind);
    };

    // Building the table logs nothing: the lambdas run later, one by one, inside the loop's
    // capture. They refer to the locals above, which outlive them.
    const std::vector<Case> cases = {
        {"library loading", [] { LogLinesManager manager; }, "Loading PlugIn ", "process", "notice",
         Positioned("PlugInsManager.cpp", "LoadPlugInsFactories",
                    Escaped("Loading PlugIn " + engine + "..."))},
        {"missing library", [] { LogLinesManager manager("/nonexistent/libnothing.so"); },
         "unable to find lib", "process", "error",
         Positioned("PlugInsManager.cpp", "LoadPlugInsFactories",
                    "unable to find lib: /nonexistent/libnothing\\.so")},
        {"engine cache",
         []
         {
             LogLinesManager manager;
             manager.manager->SetCacheCapacity(2);
             manager.manager->InitEngineCache();
         },
         "Initializing audio engine cache", "init", "notice",
         Positioned("PlugInsManagerCache.cpp", "InitEngineCache",
                    "Initializing audio engine cache\\.\\.\\.")},
        {"slot installation timing, the timing's own form", [] { LogLinesManager manager; },
         "PutProcessorInstanceInSlot", "timing", "notice", "PutProcessorInstanceInSlot Morv V : [0-9]+ ms"},
        {"sample rate", [&] { play(96, false); }, "set sample rate", "init", "notice",
         Positioned(mixer, "SetSampleRate", "PlugInsMixer : set sample rate to 48000")},
        {"oversized block, queued by the audio thread", [&] { play(4097, false); },
         "buffer period is too high", "process", "error",
         Positioned(mixer, "Process", "PlugInsMixer : the requested buffer period is too high : 4097")},
        {"host note, queued", [&] { play(96, true); }, " send note ON ", "midi", "notice",
         // Written in the conversion's lambda.
         Positioned(setUp, "operator()", "SteinbergToBrenvikMIDIPacket[0-9]+ send note ON 60 vel 101")},
        {"channel filter, queued", [&] { play(96, true); }, "Note on channel", "midi", "info",
         Positioned(setUp, "SetUpMidi", "Note on channel 0 - selected channel = 0")},
        {"the engine's warning", [&] { throughHandler("voice overflow", 1); }, "voice overflow", "external",
         "warning", Positioned(handler, "Log", "voice overflow")},
        {"the engine's error", [&] { throughHandler("Param name too long", 2); }, "Param name too long",
         "external", "error", Positioned(handler, "Log", "Param name too long")},
        {"the engine's other lines", [&] { throughHandler("ready", 5); }, "ready", "external", "notice",
         Positioned(handler, "Log", "ready")},
        {"tear-down of an unknown instrument, queued",
         [&]
         {
             // The handler is built directly with the stranger's id, without loading a library,
             // because the id is all that the expected message depends on.
             testing::ProcessDataRig rig(7113);
             PlugInHandler stranger("Fake", kStranger, rig.factories.processorFactory, nullptr);
             rig.manager->TearDownBrenvikProcessData(rig.pd, rig.vst, 0, stranger, /*withOutputs=*/true);
         },
         "Wrong InstrumentId", "process", "error",
         Positioned("ProcessDataManagerTearDown.cpp", "TearDownBrenvikProcessData",
                    Escaped("Wrong InstrumentId in TearDownBrenvikProcessData: " + strangerName))},
        {"a place of its own is not written twice",
         []
         {
             // Initialize is left out here, unlike in throughHandler, because the line under test
             // is the complaint about a handler that is not initialized. Its text carries a place
             // at the end, so a second one in front would break the full match.
             testing::FakeEngineLibrary fake;
             testing::LoadedEngine loaded(fake.Path());
             ParamDescriptor descriptor;
             Processor::ParamChange change;
             loaded.handler->CreateParameterPacket(descriptor, change, 0.5f);
         },
         "not initialized", "internal", "error",
         " The Pluginhandler is not initialized PlugInHandler:270 \\[CreateParameterPacket\\] "},
    };
    for (const Case& entry : cases)
    {
        // A new capture for each case, opened before anything is written, keeps lines of earlier
        // cases out. The debug level lets the info line of the channel filter case through.
        LogCapture capture(
            {"process", "init", "timing", "midi", "external", "internal", "description", "parameters"},
            kLogDebug);
        entry.write();
        // Lines from the audio thread wait in a queue; without this step, between writing and
        // matching, the queued cases would find nothing.
        DrainRealtimeLog();
        std::vector<LogCapture::Entry> found;
        for (const std::string& line : capture.Matching(entry.key))
            found.push_back(LogCapture::Split(line));
        EXPECT_FALSE(found.empty()) << entry.what;
        // EXPECT lets the remaining cases run after a failure, so the empty result has to be
        // skipped before found[0] is read.
        if (found.empty())
            continue;
        // Just the first line holding the key is checked; later ones with the same key are
        // ignored, which is why a key should be a piece that no other line holds.
        EXPECT_EQ(found[0].category, entry.category) << entry.what;
        EXPECT_EQ(found[0].level, entry.level) << entry.what;
        // regex_match has to cover the whole text, so an unexpected prefix or tail fails as well
        // as a wrong word.
        EXPECT_TRUE(std::regex_match(found[0].text, std::regex(entry.text)))
            << entry.what << ": " << found[0].text << "\n  wanted " << entry.text;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
