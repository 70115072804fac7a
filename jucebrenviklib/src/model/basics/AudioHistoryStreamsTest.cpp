#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Registered before the streams' first use, so it runs after every static
// that use makes has gone: what a timer on the message thread does while a
// process that never released its instances exits.
void PublishAtExit()
{
    const auto stream = std::make_shared<AudioHistoryBuffer>();
    const uint64_t handle = AudioHistoryStreams::Publish(stream);
    std::fprintf(stderr, "%s\n",
                 AudioHistoryStreams::Find(handle) == stream ? "found at exit" : "lost at exit");
}

[[noreturn]] void ExitAfterAStreamWasPublished()
{
    std::atexit(&PublishAtExit);
    static const auto stream = std::make_shared<AudioHistoryBuffer>();
    AudioHistoryStreams::Publish(stream);
    std::exit(0);
}

TEST(AudioHistoryStreamsTest, StreamsArePublishedAndFoundDuringTheProcessExit)
{
    // A process of its own, where the streams were never used before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitAfterAStreamWasPublished(), ::testing::ExitedWithCode(0), "found at exit");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
