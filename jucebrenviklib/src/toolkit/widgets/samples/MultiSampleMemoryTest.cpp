/*
 * Drives both memories the way a host would, by changing bound parameters, and checks four
 * results: the slot's record, the listeners' calls, the emitted signal strings and the log. The
 * rig numbers parameters from 1 and the memory numbers slots from 0, so a path set on parameter 1
 * lands in slot 0. Most tests first load a good sample or path, then change one thing and check
 * both what moved and what stayed.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/MultiSampleMemory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleMemoryRig.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using XmlFixtures::ErrorOf;

// Records what it is told.
struct MemoryRecordingListener : MultiSampleMemory::Listener
{
    // Keeps the slots in call order, so a test can check both how often and for which slot the
    // listener was called.
    void OnSampleChanged(int64_t slot) override { changes.push_back(slot); }
    void OnMemoryDeleted() override { ++deletions; }
    std::vector<int64_t> changes;
    int deletions = 0;
};

class SampleMemoryTest : public ::testing::Test, public fixture::SampleMemoryRig
{
};

TEST_F(SampleMemoryTest, SlotsAreTheNumberedTitlesInOrder)
{
    // "gain" between the two titles does not break the numbering: the walk passes over it still
    // expecting number 2.
    EXPECT_EQ(
        Create<MultiSampleMemory>("multi_sample_memory",
                                  Slots({{"S1", "sample-path-1"}, {"Gain", "gain"}, {"S2", "sample-path-2"}}))
            ->GetSlotCount(),
        2u);
    // With the titles reversed, sample-path-2 goes by while number 1 is awaited, and nothing after
    // it matches number 2.
    const auto skipped = Create<MultiSampleMemory>("multi_sample_memory",
                                                   Slots({{"S2", "sample-path-2"}, {"S1", "sample-path-1"}}));
    ASSERT_EQ(skipped->GetSlotCount(), 1u);
    // The one slot is "sample-path-1": S2's changes load nothing.
    SetPath(*skipped, 2, Ramp("a.wav", 1, 100));
    EXPECT_TRUE(skipped->IsSlotEmpty(0));
    SetPath(*skipped, 1, Ramp("a.wav", 1, 100));
    EXPECT_FALSE(skipped->IsSlotEmpty(0));

    EXPECT_NE(ErrorOf(
                  [&] {
                      Create<MultiSampleMemory>("multi_sample_memory", Slots({{"S1", "gain"}}));
                  })
                  .find("MultiSampleMemory : multi_sample_memory must declare at least one sample with a "
                        "multiple_params titled sample-path-N."),
              std::string::npos);
    EXPECT_NE(ErrorOf(
                  [&] {
                      // The title is right but the parameter is not a data one, so the element
                      // reads well and the constructor throws.
                      Create<MultiSampleMemory>("multi_sample_memory", Slots({{"Gain", "sample-path-1"}}));
                  })
                  .find("MultiSampleMemory : sample path parameters should all be data."),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Create<SwappableSampleMemory>("swappable_sample_memory", kTwoSlots); })
                  .find("selected-slot"),
              std::string::npos);
    // The duration is held unsigned, so a negative text has to be refused when the element is
    // read.
    EXPECT_NE(
        ErrorOf([&] { Create<MultiSampleMemory>("multi_sample_memory", kTwoSlots, "max-duration=\"-1\""); }),
        "");
}

TEST_F(SampleMemoryTest, PathChangesFillAndEmptyTheSlotAndTellItsListeners)
{
    auto memory = Create<MultiSampleMemory>("multi_sample_memory", kTwoSlots);
    MemoryRecordingListener first;
    MemoryRecordingListener every;
    MemoryRecordingListener second;
    // The assignment inside the call sets listenSlot and passes the same value on, keeping the two
    // in step as NotifySlot requires.
    memory->AddListener(&first, first.listenSlot = 0);
    memory->AddListener(&every, every.listenSlot = -1);
    memory->AddListener(&second, second.listenSlot = 1);
    // Set by hand because AddListener leaves the field alone, and the destructor tells only
    // listeners that point to it.
    for (MemoryRecordingListener* listener : {&first, &every, &second})
        listener->memory = memory.get();

    const std::string mono = Ramp("mono.wav", 1, 4800);
    SetPath(*memory, 1, mono);
    const SampleBuffer* sample = memory->GetSample(0);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->nbChannels, 1);
    EXPECT_EQ(sample->nbFrames, 4800);
    EXPECT_EQ(sample->sampleRate, 48000.0f);
    EXPECT_EQ(sample->left.size(), 4800u);
    EXPECT_TRUE(sample->right.empty());
    EXPECT_EQ(memory->GetSamplePath(0), mono);
    // Each entry reads slot:filled, so this is slot 0 holding a sample.
    EXPECT_EQ(emitted, (std::vector<std::string>{"0:1"}));
    EXPECT_EQ(first.changes, (std::vector<int64_t>{0}));
    EXPECT_EQ(every.changes, (std::vector<int64_t>{0}));
    EXPECT_TRUE(second.changes.empty());

    SetPath(*memory, 1, "");
    EXPECT_TRUE(memory->IsSlotEmpty(0));
    EXPECT_EQ(first.changes.size(), 2u);
    // The stored path is already empty, so no listener is called, yet the signal goes out again:
    // hence the second "0:0" below.
    SetPath(*memory, 1, "");
    EXPECT_EQ(first.changes.size(), 2u);
    EXPECT_EQ(emitted, (std::vector<std::string>{"0:1", "0:0", "0:0"}));

    // Stereo in slot 1; out of range answers nothing.
    SetPath(*memory, 2, Ramp("stereo.wav", 2, 1000));
    EXPECT_EQ(memory->GetSample(1)->right.size(), 1000u);
    EXPECT_EQ(second.changes, (std::vector<int64_t>{1}));
    EXPECT_EQ(memory->GetSample(2), nullptr);
    EXPECT_FALSE(memory->IsSlotEmpty(2));
    EXPECT_EQ(memory->GetSamplePath(-1), "");

    // The memory tells its listeners when it goes, once each.
    memory.reset();
    // The every-slot listener sits in both slots' sets, so a count of 1 shows that clearing its
    // pointer stopped a second call.
    for (MemoryRecordingListener* listener : {&first, &every, &second})
    {
        EXPECT_EQ(listener->deletions, 1);
        EXPECT_EQ(listener->memory, nullptr);
    }
}

TEST_F(SampleMemoryTest, MaxDurationBoundsWhatIsKept)
{
    auto memory = Create<MultiSampleMemory>("multi_sample_memory", kTwoSlots, "max-duration=\"250\"");
    // One second at 44100 Hz, cut to 250 ms: 44100 * 0.25 = 11025 frames in each channel.
    SetPath(*memory, 1, Ramp("long.wav", 2, 44100, 44100));
    EXPECT_EQ(memory->GetSample(0)->nbFrames, 11025);
    EXPECT_EQ(memory->GetSample(0)->right.size(), 11025u);
}

TEST_F(SampleMemoryTest, BadFilesKeepTheSlotAndSayWhy)
{
    ::Brenvik::testing::LogCapture log({"audio_engine"});
    auto memory = Create<MultiSampleMemory>("multi_sample_memory", kTwoSlots);
    // The sample that must survive each refused file; its 4800 frames are checked after every
    // case.
    SetPath(*memory, 1, Ramp("good.wav", 1, 4800));
    MemoryRecordingListener listener;
    memory->AddListener(&listener, listener.listenSlot = 0);
    emitted.clear();

    const std::string missing = link.Folder() / "missing.wav";
    // A folder where the file was: refused before the decoder sees it.
    const std::string folder = link.Folder() / "folder.wav";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    struct Case
    {
        std::string path;
        std::string message;
    };
    // Each message comes from a different check in ReadSampleFile. The short file has 40 frames,
    // less than the 48 that make 1 ms at 48000 Hz.
    std::vector<Case> cases{
        {missing, "An error occured when trying to load the sample " + missing +
                      ". The file may be missing or is not a valid audio file."},
        {folder, "An error occured when trying to load the sample " + folder +
                     ". The file may be missing or is not a valid audio file."},
        {Ramp("quad.wav", 4, 4800), "has 4 channels: only mono and stereo samples are supported."},
        {Ramp("short.wav", 1, 40), " length is less than 1ms."},
    };
    // Only the shared beginning is compared, because a damaged file may be refused on opening or
    // while its frames are read, and the two texts end differently.
    for (const fixture::HostileCase& hostile : fixture::kHostileCases)
        cases.push_back({fixture::WriteHostile(link.Folder(), hostile),
                         "An error occured when trying to load the sample "});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so the count of 1 below means this file was logged exactly once.
        log.Clear();
        SetPath(*memory, 1, c.path);
        EXPECT_EQ(log.Matching(c.message).size(), 1u);
        ASSERT_FALSE(memory->IsSlotEmpty(0));
        EXPECT_EQ(memory->GetSample(0)->nbFrames, 4800);
        // The signal follows a refused load too, and says 1 because the earlier sample is still
        // there.
        EXPECT_EQ(emitted.back(), "0:1");
    }
    EXPECT_TRUE(listener.changes.empty());
    // The listener is declared after the memory and so is destroyed before it; without this call
    // the memory's destructor would read a dead object.
    memory->RemoveListener(&listener, 0);
}

TEST_F(SampleMemoryTest, SwappableMemoryLoadsOnlyTheSelectedSlot)
{
    auto memory = Create<SwappableSampleMemory>("swappable_sample_memory", Slots({{"S1", "sample-path-1"},
                                                                                  {"S2", "sample-path-2"},
                                                                                  {"S3", "sample-path-3"},
                                                                                  {"Sel", "selected-slot"}}));
    MemoryRecordingListener third;
    memory->AddListener(&third, third.listenSlot = 2);
    // Slot 0 is current from the start, so this path is decoded at once, while the one for slot 2
    // is only stored and reported as "2:0".
    SetPath(*memory, 1, Ramp("one.wav", 1, 480));
    SetPath(*memory, 3, Ramp("three.wav", 2, 960));
    EXPECT_FALSE(memory->IsSlotEmpty(0));
    EXPECT_TRUE(memory->IsSlotEmpty(2));
    EXPECT_EQ(memory->GetSample(2), nullptr);
    EXPECT_EQ(emitted, (std::vector<std::string>{"0:1", "2:0"}));

    emitted.clear();
    // Parameter 5 is the selector, and 0.9 takes it to index 2. Slot 0 is emptied and slot 2 is
    // decoded from the path stored earlier.
    generator.ChangeFromHost(5, 0.9f);
    EXPECT_EQ(memory->GetCurrentSlot(), 2);
    EXPECT_TRUE(memory->IsSlotEmpty(0));
    ASSERT_NE(memory->GetSample(2), nullptr);
    EXPECT_EQ(memory->GetSample(2)->nbFrames, 960);
    EXPECT_EQ(third.changes, (std::vector<int64_t>{2}));
    // Moving the selector tells listeners but sends no HasSampleInSlot, for the slot left or for
    // the one entered.
    EXPECT_TRUE(emitted.empty());

    // Slot 1 is not current: its path is only kept.
    SetPath(*memory, 2, Ramp("two.wav", 1, 480));
    EXPECT_TRUE(memory->IsSlotEmpty(1));
    EXPECT_EQ(memory->GetSamplePath(1), link.Folder() / "two.wav");
    EXPECT_EQ(emitted, (std::vector<std::string>{"1:0"}));
    memory->RemoveListener(&third, 2);
}

// A continuous "selected-slot" selects by its plain value, truncated.
TEST_F(SampleMemoryTest, AContinuousSelectorTakesItsPlainValue)
{
    // Gain reads 0 to 2 over its travel.
    generator.params[4].plainMin = 0.0f;
    generator.params[4].plainMax = 2.0f;
    auto memory =
        Create<SwappableSampleMemory>("swappable_sample_memory", Slots({{"S1", "sample-path-1"},
                                                                        {"S2", "sample-path-2"},
                                                                        {"S3", "sample-path-3"},
                                                                        {"Gain", "selected-slot"}}));
    // Plain values are twice the host value: 0.5 gives 1.0 and slot 1, 0.74 gives 1.48 and slot 1,
    // 0.2 gives 0.4 and slot 0, 0.99 gives 1.98 and still slot 1, as nothing is rounded up.
    const struct
    {
        float value;
        int64_t slot;
    } moves[] = {{0.5f, 1}, {1.0f, 2}, {0.74f, 1}, {0.2f, 0}, {0.99f, 1}};
    for (const auto& move : moves)
    {
        generator.ChangeFromHost(4, move.value);
        EXPECT_EQ(memory->GetCurrentSlot(), move.slot) << move.value;
    }
    // Over -1 to 2, a plain value just below 0 truncates to slot 0, and
    // one of -1 or less selects nothing.
    generator.params[4].plainMin = -1.0f;
    generator.params[4].plainMax = 2.0f;
    // Over a span of 3 starting at -1, 0.9 gives 1.7 and slot 1, while 0.2 gives -0.4, which
    // truncates to slot 0.
    generator.ChangeFromHost(4, 0.9f);
    ASSERT_EQ(memory->GetCurrentSlot(), 1);
    generator.ChangeFromHost(4, 0.2f);
    EXPECT_EQ(memory->GetCurrentSlot(), 0);
    // Back to slot 1 first, so that the refused value of -1 can be told from a selection of slot
    // 0.
    generator.ChangeFromHost(4, 0.9f);
    generator.ChangeFromHost(4, 0.0f);
    EXPECT_EQ(memory->GetCurrentSlot(), 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
