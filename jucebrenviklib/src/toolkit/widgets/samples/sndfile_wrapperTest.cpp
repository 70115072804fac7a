/*
 * Tests SoundFile on files written by the fixtures: the late binding of the library, the split
 * into channels, the duration limit and the refusals. The first test starts without the library
 * and adds it midway; the others use the SoundFileTest fixture, which holds the link for them.
 * Because the bound functions are kept for the whole process, the first test proves nothing once
 * another has opened a file.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/sndfile_wrapper.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleFiles.h"
#include "jucebrenviklib/src/toolkit/widgets/fixtures/SampleLibraryLink.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using fixture::SampleLibraryLink;

// Runs in a process of its own: the library must not be bound yet.
TEST(SoundFileUnboundTest, MissingLibraryThrowsUntilTheLinkExists)
{
    SampleLibraryLink link(false);
    // The sample exists before the first Open, so the throw is due to the library and not to a
    // missing file.
    const std::string path =
        fixture::WriteRamp(link.Folder() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 100);
    SoundFile file;
    try
    {
        file.Open(path.c_str());
        FAIL() << "no library, no throw";
    }
    catch (const std::runtime_error& error)
    {
        // This is not the "unable to load" text of SndFileFunctions: the folder search fails
        // before that point.
        EXPECT_STREQ(error.what(), "ERROR : unable to find libsndfile-2 folder");
    }
    link.Link();
    // The same object works in the same process, because the failed attempt left the static in
    // Functions() unbuilt.
    EXPECT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.GetInfo().frames, 100);
}

// GoogleTest makes a new fixture object for each test, so mLink is set up before the body runs and
// torn down after it.
class SoundFileTest : public ::testing::Test
{
protected:
    SampleLibraryLink mLink;
    const ::Brenvik::testing::TempFolder& Folder() const { return mLink.Folder(); }
};

// tolerance is the largest difference accepted per sample. Float files must match exactly; 1/16384
// is two steps of 16-bit audio (1/32768 each), and 1/1000000 is about eight steps of 24-bit audio.
struct FormatCase
{
    const char* name;
    int format;
    int channels;
    float tolerance;
};

TEST_F(SoundFileTest, ReadsWavAiffAndFlacIntoOneVectorPerChannel)
{
    const FormatCase cases[] = {
        {"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0.0f},
        {"s.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1.0f / 16384},
        {"s.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 1.0f / 1000000},
        {"s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1.0f / 16384},
        {"m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 1.0f / 1000000},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 1000 frames: one full block of 512 and a short one.
        const std::string path = fixture::WriteRamp(Folder() / c.name, c.format, 44100, c.channels, 1000);
        SoundFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_EQ(file.GetInfo().channels, c.channels);
        std::vector<float> left;
        // The old value shows both rules: stereo must clear it, giving 1000 and not 1001 entries,
        // while mono must leave it alone, giving 1.
        std::vector<float> right{7.0f};
        ASSERT_TRUE(file.ReadAllFrames(left, right, 0));
        ASSERT_EQ(left.size(), 1000u);
        EXPECT_EQ(right.size(), c.channels == 2 ? 1000u : 1u);
        // The first and last frames, and the two on either side of the block boundary at 512.
        for (size_t k : {size_t{0}, size_t{511}, size_t{512}, size_t{999}})
        {
            EXPECT_NEAR(left[k], fixture::RampValue(k, 0), c.tolerance) << k;
            if (c.channels == 2)
            {
                EXPECT_NEAR(right[k], fixture::RampValue(k, 1), c.tolerance) << k;
            }
        }
    }
}

TEST_F(SoundFileTest, DurationLimitCapsTheFramesRead)
{
    const std::string path =
        fixture::WriteRamp(Folder() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 4800);
    SoundFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    std::vector<float> left;
    std::vector<float> right;
    // 10 ms at 48000 Hz is 480 of the 4800 frames, and a read cut short by the limit still counts
    // as complete.
    EXPECT_TRUE(file.ReadAllFrames(left, right, 10));
    EXPECT_EQ(left.size(), 480u);
    EXPECT_EQ(right.size(), 480u);
    // A limit of "no limit" must not overflow into a small one.
    EXPECT_EQ(file.LimitedFrames(UINT64_MAX), 4800);
}

TEST_F(SoundFileTest, ThreeChannelsAreRefusedAndLeaveTheVectors)
{
    const std::string path =
        fixture::WriteRamp(Folder() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 3, 100);
    SoundFile file;
    // Open accepts any channel count the library does; the refusal comes from ReadAllFrames.
    ASSERT_TRUE(file.Open(path.c_str()));
    std::vector<float> left;
    std::vector<float> right;
    EXPECT_FALSE(file.ReadAllFrames(left, right, 0));
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
}

TEST_F(SoundFileTest, EmptyPathOpensNothingAndKeepsTheInfo)
{
    const std::string path =
        fixture::WriteRamp(Folder() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 300);
    SoundFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    // Closes the first file and reports success with nothing open, while the 300 frames and the
    // rate of that file stay readable.
    EXPECT_TRUE(file.Open(""));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetInfo().frames, 300);
    EXPECT_EQ(file.GetInfo().samplerate, 22050);
}

TEST_F(SoundFileTest, MissingFilesAndFifosFailWithALoggedReason)
{
    ::Brenvik::testing::LogCapture log({"audio_engine"});
    SoundFile file;
    // A missing path already fails in IsRegularFile, before the library is asked, so the test
    // checks only that some text is there, not its words.
    EXPECT_FALSE(file.Open((Folder() / "missing.wav").c_str()));
    const std::string reason = file.GetLastErrorText();
    EXPECT_FALSE(reason.empty());
    // Counted before the FIFO is tried, since that failure logs the same prefix and would make it
    // two.
    EXPECT_EQ(log.Matching("[Open] libsndfile error: ").size(), 1u);

    // Opening a FIFO would block the editor until a writer comes.
    const std::string fifo = Folder() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(fifo.c_str()));
    EXPECT_EQ(log.Matching("not a regular file: " + fifo).size(), 1u);
}

TEST_F(SoundFileTest, HostileFilesAreRefusedInBoundedMemory)
{
    for (const fixture::HostileCase& c : fixture::kHostileCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = fixture::WriteHostile(Folder(), c);
        SoundFile file;
        std::vector<float> left;
        std::vector<float> right;
        // Either step may refuse the file; the read runs only if the open succeeded.
        const bool refused = !file.Open(path.c_str()) || !file.ReadAllFrames(left, right, 0);
        EXPECT_TRUE(refused);
        // Never sized by what the header claims.
        EXPECT_LE(left.capacity(), 2u * fixture::kHostileFrames);
        // Capacity shows the memory reserved, which size would hide. The factor 2 leaves room for
        // push_back growing a vector by doubling.
        EXPECT_LE(right.capacity(), 2u * fixture::kHostileFrames);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
